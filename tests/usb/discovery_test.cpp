// Finding the printer interface and its endpoints when the link opens.
#include "usb_link_fixture.h"

namespace usbtest {
namespace {

// Each case pairs a layout with the interface and endpoints initDevice must settle on, and with
// the lines that must appear in the link's log; an empty list checks no log lines.
struct LayoutCase {
    const char *name;
    const char *layout;          // as in usb_layout.h
    int interfaceNumber;         // expected after initDevice
    std::uint8_t writeEndpoint;
    std::uint8_t readEndpoint;
    std::vector<const char *> logged;
};

// GoogleTest calls this to print a parameter in failure messages, so a failing case shows its name
// instead of a dump of the struct's bytes.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class Discovery : public UsbLinkTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Discovery, TakesTheFirstPrinterSettingAndItsLastEndpointOfEachDirection)
{
    const LayoutCase &c = GetParam();
    // In OutThenTwoIns, "07:03,83,82" has one OUT endpoint (0x03) and two IN endpoints; both IN
    // endpoints are logged as "read ep 131" and "read ep 130", and readEndpoint ends as 0x82, the
    // last one seen.
    const int id = bus.plug(printerWithLayout(c.layout));
    aim(kQZP7494DN);
    // A value the layout can never give, so a result of 9 would show that discovery kept the
    // caller's number instead of finding its own.
    link.interfaceNumber = 9;    // whatever the caller's model said
    ASSERT_EQ(link.initDevice(), 0) << log.lines().join('\n').toStdString();
    EXPECT_EQ(link.interfaceNumber, c.interfaceNumber);
    EXPECT_EQ(link.writeEndpoint, c.writeEndpoint);
    EXPECT_EQ(link.readEndpoint, c.readEndpoint);
    for (const char *line : c.logged)
        EXPECT_TRUE(log.contains(line)) << line << " not in\n" << log.lines().join('\n').toStdString();
    // Exactly one interface must be claimed, the one discovery chose; a leftover claim on another
    // interface fails here.
    EXPECT_EQ(bus.usbfs(id).claimedInterfaces(), std::set<int>{c.interfaceNumber});
    EXPECT_EQ(link.releaseDevice(), 0);
}

// In InterfacesOutOfNumberOrder the class-7 setting is listed first but carries number 2, so
// interfaceNumber must be 2, not its position; SettingWithoutEndpointsKeepsTheCallersValues
// expects 0x01 and 0x81 because a setting with no endpoints changes neither endpoint.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Discovery,
    ::testing::Values(
        LayoutCase{"OutThenTwoIns", "07:03,83,82", 0, 0x03, 0x82,
                   {"write ep 3", "read ep 131", "read ep 130", "interface number 0", "rrrrr===0"}},
        LayoutCase{"PrinterInterfaceSecond", "ff:01,81|07:02,84", 1, 0x02, 0x84, {"interface number 1"}},
        LayoutCase{"PrinterSettingSecondInItsInterface", "ff:01,81+07:05,85", 0, 0x05, 0x85, {}},
        LayoutCase{"FirstOfTwoPrinterInterfaces", "07:06,86|07:07,87", 0, 0x06, 0x86, {}},
        LayoutCase{"PrinterOnlyInSecondConfiguration", "ff:01,81;07:06,86", 0, 0x06, 0x86, {}},
        LayoutCase{"InterfacesOutOfNumberOrder", "2=07:03,84|0=ff:01,81", 2, 0x03, 0x84, {"interface number 2"}},
        LayoutCase{"InBeforeOut", "07:88,08", 0, 0x08, 0x88, {"read ep 136", "write ep 8"}},
        LayoutCase{"SettingWithoutEndpointsKeepsTheCallersValues", "07", 0, 0x01, 0x81, {}}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

using Opening = UsbLinkTest;

TEST_F(Opening, PrintsTheIdentityLineBeforeAndAfterDiscovery)
{
    bus.plug(printerWithLayout("ff:01,81|07:02,84"));
    aim(kQZP7494DN);
    link.interfaceNumber = 5;
    ::testing::internal::CaptureStdout();
    const int result = link.initDevice();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0);
    // The line is printed twice: first with the caller's 5, then with 1 after discovery; VID
    // 0x0EFD and PID 0x0159 appear in hex without leading zeros.
    EXPECT_EQ(out, " initDevice VID is:  EFD ,PID is:  159 interfaceNumber is 5\n"
                   " initDevice VID is:  EFD ,PID is:  159 interfaceNumber is 1\n");
}

// A device without any setting of class 7 has nothing to claim: the link
// cleans up and reports the interface failure.
TEST_F(Opening, DeviceWithoutPrinterInterfaceIsRefused)
{
    // The first configuration offers classes ff and 08 and the second only 03, so no configuration
    // has a class-7 setting.
    const int id = bus.plug(printerWithLayout("ff:01,81|08:02,82;03:03,83"));
    aim(kQZP7494DN);
    EXPECT_EQ(link.initDevice(), usb_communicate::kInterfaceFailed);
    EXPECT_TRUE(linkClosed());
    EXPECT_EQ(link.interfaceNumber, 0);
    EXPECT_TRUE(bus.usbfs(id).claimedInterfaces().empty());
    // The handle's close reaches the emulated printer asynchronously, so the open-handle count is
    // polled rather than checked once.
    EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 0; }));
}

}  // namespace
}  // namespace usbtest
