/*
 * Helpers shared by the USB link tests. They build a printer description from a layout string,
 * point the fixture's link at a vendor and product with fixed interface and endpoints, and send or
 * read text through it.
 */
#include "usb_link_fixture.h"

namespace usbtest {

DeviceDescription printerWithLayout(const std::string &layout, std::uint16_t pid)
{
    DeviceDescription device = DeviceDescription::printer(pid);
    const auto configs = printersim::usb::parseLayout(layout);
    // A layout that fails to parse records a test failure, but the device keeps the default
    // configurations of DeviceDescription::printer.
    EXPECT_TRUE(configs) << layout;
    if (configs)
        device.configurations = *configs;
    return device;
}

void UsbLinkTest::aim(std::uint16_t pid, std::uint16_t vid)
{
    link.VID = vid;
    link.PID = pid;
    // Interface 0 with OUT endpoint 0x01 and IN endpoint 0x81; the high bit marks the IN direction
    // in USB.
    link.interfaceNumber = 0;
    link.writeEndpoint = 0x01;
    link.readEndpoint = 0x81;
}

int UsbLinkTest::send(const std::string &command)
{
    std::vector<unsigned char> bytes(command.begin(), command.end());
    // The command is sent without a terminating zero.
    return link.sendCmd(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

int UsbLinkTest::read(std::string &answer, std::uint32_t capacity)
{
    // The extra zero byte beyond capacity stays unused by the read.
    std::vector<unsigned char> buffer(capacity + 1, 0);
    const int n = link.readCmdBulk(buffer.data(), capacity);
    answer.clear();
    // answer stays empty on zero, negative or kReadFailed results; n is returned unchanged.
    if (n > 0 && n != usb_communicate::kReadFailed)
        answer.assign(reinterpret_cast<const char *>(buffer.data()), static_cast<std::size_t>(n));
    return n;
}

}  // namespace usbtest
