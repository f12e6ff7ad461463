// Opening the printer, the failing paths of opening, and releasing it.
#include "usb_link_fixture.h"

namespace usbtest {
namespace {

// Every failing path of initDevice leaves the link closed: no handle, no
// context, no device list, and a later releaseDevice() does nothing.
struct FailedOpenCase {
    const char *name;
    // Plugged in order; the last one is the printer whose behaviour is set.
    std::vector<DeviceDescription> devices;
    // Applied only to the last plugged device.
    UsbBehaviour behaviour;        // of the printer, the last device
    int expected;
    // When set, a whole log line that must appear.
    const char *logged;            // nullptr: no particular line
};

void PrintTo(const FailedOpenCase &c, std::ostream *os)
{
    *os << c.name;
}

// Binds usblp; refused also makes detaching it fail.
UsbBehaviour driver(bool refused)
{
    UsbBehaviour b;
    b.kernelDriver = "usblp";
    b.detachRefused = refused;
    return b;
}

UsbBehaviour heldElsewhere()
{
    UsbBehaviour b;
    b.interfaceBusy = true;
    return b;
}

class FailedOpen : public UsbLinkTest, public ::testing::WithParamInterface<FailedOpenCase> {};

// Each failed open must leave the link fully closed and the bus untouched. A later release then
// logs nothing and returns 0, and sendCmd without a handle returns kWriteFailed.
TEST_P(FailedOpen, LeavesTheLinkClosed)
{
    const FailedOpenCase &c = GetParam();
    int last = 0;
    for (const DeviceDescription &d : c.devices)
        last = bus.plug(d);
    // last stays 0 when nothing was plugged, and the guard treats that as no device to configure.
    if (last)
        bus.setBehaviour(last, c.behaviour);
    aim(kQZP7494DN);
    EXPECT_EQ(link.initDevice(), c.expected);
    EXPECT_TRUE(linkClosed());
    if (c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << c.logged << " not in\n" << log.lines().join('\n').toStdString();
    }
    for (int id : bus.printers()) {
        EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 0; })) << "device left open";
        EXPECT_TRUE(bus.usbfs(id).claimedInterfaces().empty());
    }

    // Clears the log so the next check sees only what releaseDevice itself logs.
    log.clear();
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    EXPECT_EQ(link.sendCmd(nullptr, 0), usb_communicate::kWriteFailed);
}

// NoDevicesAtAll and NoPrinterInterface set no log line, so only the result and the closed state
// are checked for them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedOpen,
    ::testing::Values(
        FailedOpenCase{"NoDevicesAtAll", {}, {}, 252, nullptr},
        FailedOpenCase{"OnlyOtherDevices", {foreignDevice(), DeviceDescription::printer(kQZP847DN)}, {}, 252,
                       "find device error"},
        FailedOpenCase{"InterfaceHeldByAnotherProgram", {DeviceDescription::printer(kQZP7494DN)}, heldElsewhere(), 255,
                       "initDevice Cannot Claim Interface"},
        FailedOpenCase{"KernelDriverWillNotDetach", {DeviceDescription::printer(kQZP7494DN)}, driver(true), 255,
                       "GET_DEVICE_ERROR"},
        FailedOpenCase{"NoPrinterInterface", {printerWithLayout("ff:01,81")}, {}, 255, nullptr}),
    [](const ::testing::TestParamInfo<FailedOpenCase> &info) { return std::string(info.param.name); });

using Opening = UsbLinkTest;

// A successful open keeps the handle and the context, frees the device list, claims interface 0,
// and logs nothing about a kernel driver when none is bound.
TEST_F(Opening, ClaimsThePrinterInterface)
{
    const int id = bus.plug(DeviceDescription::printer(kQZP7494DN));
    aim(kQZP7494DN);
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_NE(link.dev_handle, nullptr);
    EXPECT_NE(link.usbContext, nullptr);
    EXPECT_EQ(link.deviceList, nullptr);   // freed once the device is open
    EXPECT_EQ(bus.usbfs(id).claimedInterfaces(), std::set<int>{0});
    EXPECT_FALSE(log.contains("kernel driver is active"));
}

// The bound driver is detached from interface 0 before the claim. The detached set still holds 0
// after release.
TEST_F(Opening, DetachesABoundKernelDriverAndClaims)
{
    const int id = bus.plug(DeviceDescription::printer(kQZP7494DN));
    bus.setBehaviour(id, driver(false));
    aim(kQZP7494DN);
    ASSERT_EQ(link.initDevice(), 0) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains("kernel driver is active"));
    EXPECT_EQ(bus.usbfs(id).detachedInterfaces(), std::set<int>{0});
    EXPECT_EQ(bus.usbfs(id).claimedInterfaces(), std::set<int>{0});
    EXPECT_EQ(link.releaseDevice(), 0);
    // The link never binds the driver again.
    EXPECT_EQ(bus.usbfs(id).detachedInterfaces(), std::set<int>{0});
}

// initDevice enumerates the bus again instead of reusing the earlier listing, so a printer removed
// in between is reported as missing.
TEST_F(Opening, PrinterUnpluggedBetweenListingAndOpeningIsNotFound)
{
    bus.plug(foreignDevice());
    const int id = bus.plug(DeviceDescription::printer(kQZP7494DN));
    ASSERT_EQ(link.getConnectedDevices(), QStringList{"QZP7494DN"});
    bus.unplug(id);
    aim(kQZP7494DN);
    EXPECT_EQ(link.initDevice(), usb_communicate::kNoDevice);
    EXPECT_TRUE(log.contains("find device error"));
    EXPECT_TRUE(linkClosed());
}

// The held first printer has a different product ID, so aiming at the second never touches it.
TEST_F(Opening, SecondOfTwoPrintersCanBeOpenedWhileTheFirstIsHeld)
{
    const int first = bus.plug(DeviceDescription::printer(kQZP7494DN));
    const int second = bus.plug(DeviceDescription::printer(kQZP847DN));
    bus.setBehaviour(first, heldElsewhere());
    aim(kQZP847DN);
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_EQ(bus.usbfs(second).claimedInterfaces(), std::set<int>{0});
    EXPECT_TRUE(bus.usbfs(first).claimedInterfaces().empty());
}

// A second initDevice on an open link still returns 0 and leaves exactly one handle open, not two.
// The single releaseDevice then closes it.
TEST_F(Opening, AgainOnAnOpenLinkFinishesTheFirstOpening)
{
    const int id = bus.plug(DeviceDescription::printer(kQZP7494DN));
    aim(kQZP7494DN);
    ASSERT_EQ(link.initDevice(), 0);
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 1; }));
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 0; }));
}

using Releasing = UsbLinkTest;

// Releasing a link that was never opened returns 0 and logs nothing.
TEST_F(Releasing, NeverOpenedLinkDoesNothing)
{
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(linkClosed());
}

// The first release logs, gives back the interface and closes the handle. The second finds nothing
// to do and stays silent.
TEST_F(Releasing, GivesTheInterfaceBackAndClosesOnce)
{
    const int id = bus.plug(DeviceDescription::printer(kQZP7494DN));
    aim(kQZP7494DN);
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_TRUE(log.contains("releaseDevice dev_handle is not NULL"));
    EXPECT_TRUE(linkClosed());
    EXPECT_TRUE(bus.usbfs(id).claimedInterfaces().empty());
    EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 0; }));

    log.clear();
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// Two link objects in one process compete for one printer: the second is refused while the first
// holds the interface and succeeds once it is released.
TEST_F(Releasing, AfterTheReleaseAnotherLinkCanClaim)
{
    bus.plug(DeviceDescription::printer(kQZP7494DN));
    aim(kQZP7494DN);
    ASSERT_EQ(link.initDevice(), 0);
    usb_communicate other;
    other.VID = kVendor;
    other.PID = kQZP7494DN;
    EXPECT_EQ(other.initDevice(), usb_communicate::kInterfaceFailed);   // held by `link`
    EXPECT_EQ(link.releaseDevice(), 0);
    EXPECT_EQ(other.initDevice(), 0);
    EXPECT_EQ(other.releaseDevice(), 0);
}

// Even when releasing the interface fails because the device is gone, the link still ends closed,
// so a further release returns 0.
TEST_F(Releasing, PrinterPulledOutWhileOpenFailsTheReleaseButClosesTheLink)
{
    const int id = bus.plug(DeviceDescription::printer(kQZP7494DN));
    aim(kQZP7494DN);
    ASSERT_EQ(link.initDevice(), 0);
    bus.unplug(id);
    EXPECT_EQ(link.releaseDevice(), usb_communicate::kInterfaceFailed);
    EXPECT_TRUE(log.contains("Cannot Release Interface"));
    EXPECT_TRUE(linkClosed());
    EXPECT_EQ(link.releaseDevice(), 0);
}

// Letting an open link go out of scope must give back the interface and close the handle.
TEST_F(Releasing, DestroyingAnOpenLinkReleasesIt)
{
    const int id = bus.plug(DeviceDescription::printer(kQZP7494DN));
    {
        usb_communicate scoped;
        scoped.VID = kVendor;
        scoped.PID = kQZP7494DN;
        ASSERT_EQ(scoped.initDevice(), 0);
    }
    EXPECT_TRUE(bus.usbfs(id).claimedInterfaces().empty());
    EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 0; }));
}

}  // namespace
}  // namespace usbtest
