// What a USB host other than our link asks of the emulated printer (the
// CUPS usb backend, say): its strings, the printer class's IEEE 1284 device
// ID, its configuration.  Raw libusb against the emulated bus.
#include "printer_identity.h"
#include "usb_link_fixture.h"

#include <libusb.h>

#include <memory>
#include <set>

namespace usbtest {
namespace {

// A libusb context and one open handle on the printer with `pid`.
class RawHandle {
public:
    explicit RawHandle(std::uint16_t pid, std::uint16_t vid = kVendor)
    {
        if (libusb_init(&context_) == 0)
            handle_ = libusb_open_device_with_vid_pid(context_, vid, pid);
    }
    ~RawHandle()
    {
        if (handle_)
            libusb_close(handle_);
        if (context_)
            libusb_exit(context_);
    }
    RawHandle(const RawHandle &) = delete;
    RawHandle &operator=(const RawHandle &) = delete;

    libusb_device_handle *get() const { return handle_; }
    libusb_context *context() const { return context_; }

    std::string string(std::uint8_t index) const
    {
        unsigned char text[256];
        const int n = libusb_get_string_descriptor_ascii(handle_, index, text, sizeof text);
        return n < 0 ? "<error " + std::to_string(n) + ">" : std::string(reinterpret_cast<char *>(text), n);
    }
    libusb_device_descriptor descriptor() const
    {
        libusb_device_descriptor d{};
        libusb_get_device_descriptor(libusb_get_device(handle_), &d);
        return d;
    }
    // The class request GET_DEVICE_ID for an interface; the raw answer, or
    // the libusb error as "<error N>".
    std::string deviceId(int iface, std::uint16_t length = 1024) const
    {
        std::string buffer(length, '\0');
        const int n = libusb_control_transfer(
            handle_, LIBUSB_REQUEST_TYPE_CLASS | LIBUSB_ENDPOINT_IN | LIBUSB_RECIPIENT_INTERFACE, 0, 0,
            static_cast<std::uint16_t>(iface << 8), reinterpret_cast<unsigned char *>(&buffer[0]), length, 1000);
        return n < 0 ? "<error " + std::to_string(n) + ">" : buffer.substr(0, static_cast<std::size_t>(n));
    }
    // GET_CONFIGURATION, as the CUPS backend asks it (libusb's own
    // libusb_get_configuration reads sysfs instead).
    int configuration() const
    {
        unsigned char value = 0;
        const int n = libusb_control_transfer(handle_, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_CONFIGURATION, 0, 0,
                                              &value, 1, 1000);
        return n == 1 ? value : -1;
    }

private:
    libusb_context *context_ = nullptr;
    libusb_device_handle *handle_ = nullptr;
};

// The device ID as the printer class sends it: length first, big-endian,
// counting its own two bytes.
std::string withLength(const std::string &id)
{
    const std::size_t n = id.size() + 2;
    return std::string{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} + id;
}

class Identity : public ::testing::Test {
protected:
    printersim::usb::EmulatedUsbBus bus;
};

TEST_F(Identity, EachModelNamesItselfInItsStringsAndItsDeviceId)
{
    struct Case { std::uint16_t pid; const char *model; const char *id; };
    const Case cases[] = {
        {kQZP7494DN, "QZP7494DN", "MFG:MORV;MDL:QZP7494DN;CMD:ZQL;CLS:PRINTER;DES:MORV QZP749 Series;"},
        {kQZP847DN, "QZP847DN", "MFG:MORV;MDL:QZP847DN;CMD:ZQL;CLS:PRINTER;DES:MORV QZP847 Series;"},
        {0x0169, "QZP844DN", "MFG:MORV;MDL:QZP844DN;CMD:ZQL;CLS:PRINTER;DES:MORV QZP847 Series;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        bus.plug(DeviceDescription::printer(c.pid));
        RawHandle h(c.pid);
        ASSERT_NE(h.get(), nullptr);
        const libusb_device_descriptor d = h.descriptor();
        EXPECT_EQ(h.string(d.iManufacturer), "MORV");
        EXPECT_EQ(h.string(d.iProduct), c.model);
        EXPECT_EQ(h.string(d.iSerialNumber).rfind("SIM", 0), 0u) << h.string(d.iSerialNumber);
        EXPECT_EQ(h.deviceId(0), withLength(c.id));
        EXPECT_EQ(printersim::usb::ieee1284DeviceId(c.model), c.id);
    }
}

TEST_F(Identity, TwoPrintersOfOneModelHaveSerialNumbersOfTheirOwn)
{
    bus.plug(DeviceDescription::printer(kQZP847DN));
    bus.plug(DeviceDescription::printer(kQZP847DN));
    libusb_context *context = nullptr;
    ASSERT_EQ(libusb_init(&context), 0);
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(context, &list);
    std::set<std::string> serials;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        libusb_get_device_descriptor(list[i], &d);
        libusb_device_handle *handle = nullptr;
        ASSERT_EQ(libusb_open(list[i], &handle), 0);
        unsigned char text[64];
        const int len = libusb_get_string_descriptor_ascii(handle, d.iSerialNumber, text, sizeof text);
        if (len > 0)
            serials.insert(std::string(reinterpret_cast<char *>(text), len));
        libusb_close(handle);
    }
    libusb_free_device_list(list, 1);
    libusb_exit(context);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(serials.size(), 2u);
}

TEST_F(Identity, RequestsTheDeviceDoesNotKnowStall)
{
    bus.plug(DeviceDescription::printer(kQZP7494DN));
    bus.plug(foreignDevice());
    RawHandle h(kQZP7494DN);
    ASSERT_NE(h.get(), nullptr);
    const std::string stall = "<error " + std::to_string(LIBUSB_ERROR_PIPE) + ">";
    EXPECT_EQ(h.deviceId(3), stall) << "no interface 3";
    EXPECT_EQ(h.string(7), stall) << "no string 7";
    unsigned char byte = 0;
    EXPECT_EQ(libusb_control_transfer(h.get(), LIBUSB_REQUEST_TYPE_VENDOR | LIBUSB_ENDPOINT_IN, 0x42, 0, 0, &byte, 1,
                                      1000),
              LIBUSB_ERROR_PIPE);
    // A host that asks for fewer bytes gets the start of the answer.
    EXPECT_EQ(h.deviceId(0, 6), withLength(printersim::usb::ieee1284DeviceId("QZP7494DN")).substr(0, 6));

    // A device of another make names nothing and has no device ID.
    RawHandle other(0xC077, 0x046D);
    ASSERT_NE(other.get(), nullptr);
    EXPECT_EQ(other.descriptor().iManufacturer, 0);
    EXPECT_EQ(other.descriptor().iSerialNumber, 0);
    EXPECT_EQ(other.deviceId(0), stall);
}

TEST_F(Identity, ConfigurationChangesOnlyWhileNoInterfaceIsInUse)
{
    // Two configurations; the kernel chose the first.
    bus.plug(printerWithLayout("07:01,81;07:01,81"));
    RawHandle h(kQZP7494DN);
    RawHandle other(kQZP7494DN);
    ASSERT_NE(h.get(), nullptr);
    ASSERT_NE(other.get(), nullptr);
    EXPECT_EQ(h.configuration(), 1);
    EXPECT_EQ(libusb_set_configuration(h.get(), 1), 0) << "the current one";
    EXPECT_EQ(libusb_set_configuration(h.get(), 3), LIBUSB_ERROR_NOT_FOUND);

    ASSERT_EQ(libusb_claim_interface(other.get(), 0), 0);
    EXPECT_EQ(libusb_set_configuration(h.get(), 2), LIBUSB_ERROR_BUSY);
    EXPECT_EQ(h.configuration(), 1);
    ASSERT_EQ(libusb_release_interface(other.get(), 0), 0);

    EXPECT_EQ(libusb_set_configuration(h.get(), 2), 0);
    EXPECT_EQ(other.configuration(), 2);
}

TEST_F(Identity, ReleasingTheInterfaceEndsTheTransfersWaitingOnIt)
{
    // The CUPS backend releases the interface while its read thread still
    // waits for an answer: the kernel ends that transfer, and the thread
    // returns before the backend closes libusb under it.
    bus.plug(DeviceDescription::printer(kQZP7494DN));
    RawHandle h(kQZP7494DN);
    ASSERT_NE(h.get(), nullptr);
    ASSERT_EQ(libusb_claim_interface(h.get(), 0), 0);
    unsigned char buffer[64];
    int done = 0;
    libusb_transfer *read = libusb_alloc_transfer(0);
    libusb_fill_bulk_transfer(
        read, h.get(), 0x81, buffer, sizeof buffer,
        [](libusb_transfer *t) { *static_cast<int *>(t->user_data) = 1; }, &done, 0);
    ASSERT_EQ(libusb_submit_transfer(read), 0);
    timeval slice{0, 50000};
    libusb_handle_events_timeout_completed(h.context(), &slice, &done);
    EXPECT_EQ(done, 0) << "the printer has nothing to say";

    ASSERT_EQ(libusb_release_interface(h.get(), 0), 0);
    for (int i = 0; i < 40 && !done; ++i)
        libusb_handle_events_timeout_completed(h.context(), &slice, &done);
    EXPECT_EQ(done, 1);
    // libusb tells a transfer that the kernel killed (not libusb itself) as
    // completed, with nothing read.
    EXPECT_EQ(read->status, LIBUSB_TRANSFER_COMPLETED);
    EXPECT_EQ(read->actual_length, 0);
    libusb_free_transfer(read);
}

}  // namespace
}  // namespace usbtest
