// A fresh emulated USB bus for each test, a link aimed at a printer on it,
// and what the link logs.  The test process runs under the umockdev preload.
#pragma once

#include "eventually.h"
#include "log_capture.h"
#include "printer_model.h"
#include "usb_bus.h"
#include "usb_communicate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace usbtest {

using printersim::usb::DeviceDescription;
using printersim::usb::UsbBehaviour;

constexpr std::uint16_t kVendor = 0x0EFD;
constexpr std::uint16_t kQZP7494DN = 0x0159;
constexpr std::uint16_t kQZP847DN = 0x0042;

// The 12 raw bytes of an address answer: address, mask and gateway.
inline std::string addressAnswer()
{
    const unsigned char raw[12] = {192, 168, 7, 20, 255, 255, 255, 0, 192, 168, 7, 1};
    return std::string(reinterpret_cast<const char *>(raw), sizeof raw);
}

// A printer model of another make on the same bus (mouse, keyboard...).
inline DeviceDescription foreignDevice()
{
    DeviceDescription device = DeviceDescription::printer(0xC077, 0x046D);
    device.configurations.front().interfaces.front().altSettings.front().interfaceClass = 3;
    return device;
}

// A printer whose layout is written as in usb_layout.h.
DeviceDescription printerWithLayout(const std::string &layout, std::uint16_t pid = kQZP7494DN);

// True once `condition` holds, checked for up to two seconds: the emulated
// kernel side learns of a closed handle on its own thread.
inline bool eventually(const std::function<bool()> &condition)
{
    return testutil::eventually(condition, 2000);
}

class UsbLinkTest : public ::testing::Test {
protected:
    // Sets what a caller sets before initDevice(): the IDs and the endpoint
    // values its printer model starts with.
    void aim(std::uint16_t pid, std::uint16_t vid = kVendor);
    bool linkClosed() const { return !link.dev_handle && !link.usbContext && !link.deviceList; }

    int send(const std::string &command);
    // One read with the given capacity; the answer bytes (or nothing) in `answer`.
    int read(std::string &answer, std::uint32_t capacity = 512);

    printersim::usb::EmulatedUsbBus bus;
    LogCapture log;
    usb_communicate link;   // after the bus: gone before it
};

}  // namespace usbtest
