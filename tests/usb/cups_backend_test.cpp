// CUPS's own usb backend on the emulated bus: it finds the emulated
// printers through libusb and names them from what they answer (strings,
// IEEE 1284 device ID), as it does real ones.
#include "process_runner.h"

#include <gtest/gtest.h>

namespace usbtest {
namespace {

constexpr const char *kCupsUsbBackend = "/usr/lib/cups/backend/usb";

TEST(CupsUsbBackend, ListsTheEmulatedPrintersByMakeModelAndSerialNumber)
{
    const ProcessResult r = runProcess({MORV_USBSIM_RUN, "--printer", "QZP7494DN", "--printer", "QZP847DN", "--",
                                        kCupsUsbBackend});
    EXPECT_EQ(r.status, 0) << r.err;
    // Listed last plugged first, as libusb enumerates them.
    EXPECT_EQ(r.out,
              "direct usb://MORV/QZP847DN?serial=SIM00420002 \"MORV QZP847DN\" \"MORV QZP847DN\" "
              "\"MFG:MORV;MDL:QZP847DN;CMD:ZQL;CLS:PRINTER;DES:MORV QZP847 Series;\" \"\"\n"
              "direct usb://MORV/QZP7494DN?serial=SIM01590001 \"MORV QZP7494DN\" \"MORV QZP7494DN\" "
              "\"MFG:MORV;MDL:QZP7494DN;CMD:ZQL;CLS:PRINTER;DES:MORV QZP749 Series;\" \"\"\n");
    EXPECT_EQ(r.err.find("Failed to set configuration"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace usbtest
