// Listing the connected printers, the presence test and the claim test.
#include "usb_link_fixture.h"

namespace usbtest {
namespace {

// One product ID together with the model name that the link must report for it.
struct ModelCase {
    std::uint16_t pid;
    const char *name;
};

// Lets gtest print a parameter by its model name instead of as raw bytes.
void PrintTo(const ModelCase &c, std::ostream *os)
{
    *os << c.name;
}

// Every supported model, as the printers identify themselves on USB.
const ModelCase kModels[] = {
    {0x0032, "QZP749DN"},  {0x0159, "QZP7494DN"}, {0x005D, "QZP7497DN"},  {0x0114, "QZP7499DN"},
    {0x0160, "QZP7492DN"}, {0x0161, "QZP7496DN"}, {0x0162, "QZP7498DN"},  {0x0163, "QZP7493DN"},
    {0x0164, "QZP7495DN"}, {0x0165, "QZP7490DN"}, {0x011E, "QZP749PC7"},  {0x001B, "QZP749PC9"},
    {0x0169, "QZP844DN"},  {0x005E, "QZP8477DN"}, {0x0120, "QZP8479DN"}, {0x0166, "QZP847DN-M"},
    {0x0167, "QZP847DN-P"}, {0x0042, "QZP847DN"},
};

// Builds the expected map from kModels, so kModels and modelTable must match entry for entry. A
// model added to only one of them fails here. The name used by the tool's UnknownModel case must
// stay absent from the table.
TEST(ModelTable, HoldsExactlyTheSupportedModels)
{
    usb_communicate link;
    QMap<std::uint16_t, QString> expected;
    for (const ModelCase &m : kModels)
        expected.insert(m.pid, m.name);
    EXPECT_EQ(link.modelTable, expected);
    EXPECT_FALSE(link.modelTable.values().contains("QZP7491DN"));
}

// A default-constructed link holds no device identity and no libusb state. The tests that call
// aim() or initDevice() start from this state.
TEST(UsbLinkFields, StartEmpty)
{
    usb_communicate link;
    EXPECT_EQ(link.VID, 0);
    EXPECT_EQ(link.PID, 0);
    EXPECT_EQ(link.interfaceNumber, 0);
    EXPECT_EQ(link.writeEndpoint, 0);
    EXPECT_EQ(link.readEndpoint, 0);
    EXPECT_EQ(link.dev_handle, nullptr);
    EXPECT_EQ(link.usbContext, nullptr);
    EXPECT_EQ(link.deviceList, nullptr);
}

// Runs once per kModels entry, with a fresh fixture and an empty bus each time.
class ListedModel : public UsbLinkTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ListedModel, AppearsUnderItsName)
{
    // DeviceDescription::printer with only a product ID uses its default vendor.
    bus.plug(DeviceDescription::printer(GetParam().pid));
    // The listing reports model names, not IDs, with one entry per device.
    EXPECT_EQ(link.getConnectedDevices(), QStringList{GetParam().name});
}

// gtest test names may hold only letters, digits and underscores, so "QZP847DN-M" becomes
// "QZP847DN_M".
INSTANTIATE_TEST_SUITE_P(EveryModel, ListedModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

using Listing = UsbLinkTest;

// The listing must release its own libusb state even when it finds nothing.
TEST_F(Listing, EmptyBusGivesEmptyList)
{
    EXPECT_TRUE(link.getConnectedDevices().isEmpty());
    EXPECT_TRUE(linkClosed());
}

// Three rejected cases: the right vendor with a product missing from the table, a table product
// under another vendor, and an unrelated device. Plugging a matching printer afterwards shows that
// only it is listed, so the empty result was not a listing that fails outright.
TEST_F(Listing, SkipsForeignVendorsAndUnknownProducts)
{
    bus.plug(DeviceDescription::printer(0x0091));              // our vendor, no such model
    bus.plug(DeviceDescription::printer(kQZP7494DN, 0x04B8));  // a model's ID, other vendor
    bus.plug(foreignDevice());
    EXPECT_TRUE(link.getConnectedDevices().isEmpty());
    bus.plug(DeviceDescription::printer(kQZP7494DN));
    EXPECT_EQ(link.getConnectedDevices(), QStringList{"QZP7494DN"});
}

// Listing does not remove duplicates: each device gives its own entry.
TEST_F(Listing, TwoPrintersOfOneModelAreListedTwice)
{
    bus.plug(DeviceDescription::printer(kQZP847DN));
    bus.plug(DeviceDescription::printer(kQZP847DN));
    EXPECT_EQ(link.getConnectedDevices(), (QStringList{"QZP847DN", "QZP847DN"}));
}

// The list is in libusb's enumeration order; only its contents matter here.
QStringList sorted(QStringList list)
{
    // Sorts the by-value copy in place and returns it.
    list.sort();
    return list;
}

// plug returns an ID that unplug and replug take later. The middle check has a single entry, so it
// needs no sorting.
TEST_F(Listing, FollowsPlugAndUnplug)
{
    const int first = bus.plug(DeviceDescription::printer(kQZP7494DN));
    bus.plug(DeviceDescription::printer(kQZP847DN));
    EXPECT_EQ(sorted(link.getConnectedDevices()), (QStringList{"QZP7494DN", "QZP847DN"}));
    bus.unplug(first);
    EXPECT_EQ(link.getConnectedDevices(), QStringList{"QZP847DN"});
    bus.replug(first);
    EXPECT_EQ(sorted(link.getConnectedDevices()), (QStringList{"QZP7494DN", "QZP847DN"}));
}

// checkUSBDevice compares vendor and product ID; nothing is opened.
struct PresenceCase {
    const char *name;
    // Plugged in this order before the check.
    std::vector<DeviceDescription> devices;
    std::uint16_t vid;
    std::uint16_t pid;
    // What checkUSBDevice must return for the aimed vid and pid.
    bool expected;
};

void PrintTo(const PresenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class Presence : public UsbLinkTest, public ::testing::WithParamInterface<PresenceCase> {};

// Beyond the result, the presence test must leave the link closed and must not open any handle on
// any printer.
TEST_P(Presence, ComparesVendorAndProduct)
{
    for (const DeviceDescription &d : GetParam().devices)
        bus.plug(d);
    // aim takes the product ID first and the vendor second.
    aim(GetParam().pid, GetParam().vid);
    EXPECT_EQ(link.checkUSBDevice(), GetParam().expected);
    EXPECT_TRUE(linkClosed());
    for (int id : bus.printers())
        EXPECT_EQ(bus.usbfs(id).openHandles(), 0) << "presence test opened the device";
}

// AnyVendorProductPair shows the check is not limited to the model table: the plugged foreign
// device answers to 0x046D:0xC077, and that counts as present.
INSTANTIATE_TEST_SUITE_P(
    Cases, Presence,
    ::testing::Values(PresenceCase{"EmptyBus", {}, kVendor, kQZP7494DN, false},
                      PresenceCase{"SameModel", {DeviceDescription::printer(kQZP7494DN)}, kVendor, kQZP7494DN, true},
                      PresenceCase{"OtherModel", {DeviceDescription::printer(kQZP847DN)}, kVendor, kQZP7494DN, false},
                      PresenceCase{"OtherVendor", {DeviceDescription::printer(kQZP7494DN, 0x04B8)}, kVendor, kQZP7494DN,
                                   false},
                      PresenceCase{"AmongOthers",
                                   {foreignDevice(), DeviceDescription::printer(kQZP847DN), DeviceDescription::printer(kQZP7494DN)},
                                   kVendor, kQZP847DN, true},
                      PresenceCase{"AnyVendorProductPair", {foreignDevice()}, 0x046D, 0xC077, true}),
    [](const ::testing::TestParamInfo<PresenceCase> &info) { return std::string(info.param.name); });

// checkUsbSlot: 1 claimable, 0 there but not claimable, -1 no device.
struct SlotCase {
    const char *name;
    // The aimed product is always kQZP7494DN, set by aim in the test body.
    std::vector<DeviceDescription> devices;   // the printer aimed at is the one with kQZP7494DN
    // Applied only to the first plugged device.
    UsbBehaviour behaviour;            // of the first device
    // 1 claimable, 0 present but not claimable, -1 absent.
    int expected;
};

void PrintTo(const SlotCase &c, std::ostream *os)
{
    *os << c.name;
}

// The interface is marked busy, so claiming it fails.
UsbBehaviour busy()
{
    UsbBehaviour b;
    b.interfaceBusy = true;
    return b;
}

// usblp is bound to the interface.
UsbBehaviour withDriver()
{
    UsbBehaviour b;
    b.kernelDriver = "usblp";
    return b;
}

class Slot : public UsbLinkTest, public ::testing::WithParamInterface<SlotCase> {};

// The slot check must undo everything it did. It waits with eventually until no handle is open,
// leaves nothing claimed, and never detaches a bound kernel driver, unlike initDevice. A bound
// driver therefore gives 0 instead of being detached.
TEST_P(Slot, TellsWhetherTheInterfaceCanBeClaimed)
{
    std::vector<int> ids;
    for (const DeviceDescription &d : GetParam().devices)
        ids.push_back(bus.plug(d));
    // The EmptyBus case has no device to configure.
    if (!ids.empty())
        bus.setBehaviour(ids.front(), GetParam().behaviour);
    aim(kQZP7494DN);
    EXPECT_EQ(link.checkUsbSlot(), GetParam().expected);
    EXPECT_TRUE(linkClosed());
    for (int id : ids) {
        EXPECT_TRUE(eventually([&] { return bus.usbfs(id).openHandles() == 0; })) << "left open";
        EXPECT_TRUE(bus.usbfs(id).claimedInterfaces().empty()) << "left claimed";
        EXPECT_TRUE(bus.usbfs(id).detachedInterfaces().empty()) << "the kernel driver was touched";
    }
}

// Per its case name, NoPrinterInterface is a device present under the aimed ID but without a
// printer interface, which gives 0, not -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Slot,
    ::testing::Values(SlotCase{"Free", {DeviceDescription::printer(kQZP7494DN)}, {}, 1},
                      SlotCase{"HeldByAnotherProgram", {DeviceDescription::printer(kQZP7494DN)}, busy(), 0},
                      SlotCase{"KernelDriverBound", {DeviceDescription::printer(kQZP7494DN)}, withDriver(), 0},
                      SlotCase{"NoPrinterInterface", {printerWithLayout("ff:01,81")}, {}, 0},
                      SlotCase{"OtherPrinterOnly", {DeviceDescription::printer(kQZP847DN)}, {}, -1},
                      SlotCase{"EmptyBus", {}, {}, -1}),
    [](const ::testing::TestParamInfo<SlotCase> &info) { return std::string(info.param.name); });

// The logged count covers every device on the bus, the foreign one included, so two devices give
// 2. contains compares whole lines, so the expected text must match exactly, down to the double
// space.
TEST_F(Listing, SlotTestLogsTheDeviceCountWhenThePrinterIsMissing)
{
    bus.plug(foreignDevice());
    bus.plug(DeviceDescription::printer(kQZP847DN));
    aim(kQZP7494DN);
    EXPECT_EQ(link.checkUsbSlot(), -1);
    EXPECT_TRUE(log.contains("checkUsbSlot usb devices count is 2 but  dev_handle is null")) << log.lines().join('\n').toStdString();
}

// While this same link holds the interface, checkUsbSlot reports 0. It must not close or disturb
// the open handle: afterwards the link still sends, reads and releases normally.
TEST_F(Listing, SlotTestLeavesAnOpenLinkAlone)
{
    bus.plug(DeviceDescription::printer(kQZP7494DN));
    aim(kQZP7494DN);
    ASSERT_EQ(link.initDevice(), 0);
    EXPECT_EQ(link.checkUsbSlot(), 0);   // held by this very link
    EXPECT_NE(link.dev_handle, nullptr);
    // bus.model(1) is the first plugged device, so the reply is set on the only printer here.
    bus.model(1).setDefault("Status?", "0001,00");
    ASSERT_EQ(send("Status?"), 0);
    std::string answer;
    // "0001,00" is seven bytes, so the read returns 7.
    EXPECT_EQ(read(answer), 7);
    EXPECT_EQ(link.releaseDevice(), 0);
}

}  // namespace
}  // namespace usbtest
