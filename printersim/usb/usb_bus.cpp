/*
 * Runs a private umockdev testbed as a USB bus, where each printer is an Entry holding its
 * description, its shared PrinterModel and a UsbfsPrinter whose ioctl handler serves its device
 * node. plug and replug go through attach, which writes the sysfs record and builds a fresh usbfs
 * side. unplug, and the janitor thread for printers that pulled themselves out, take devices off
 * again. mu_ guards the entries and testbed calls, while queueMu_ guards only the queue that the
 * usbfs callback fills and the janitor drains.
 */
#include "usb_bus.h"

#include "printer_model.h"
#include "preload.h"
#include "stale_testbeds.h"

#include <glib/gstdio.h>
#include <umockdev.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace printersim::usb {

// port equals the printer's number, so its devpath "/devices/usb1/1-<port>" stays the same across
// replugs; each attach rewrites node and syspath.
struct EmulatedUsbBus::Entry {
    DeviceDescription device;
    std::shared_ptr<PrinterModel> model;
    std::unique_ptr<UsbfsPrinter> usbfs;   // the current or, while unplugged, the last incarnation
    bool plugged = false;
    int port = 0;
    std::string syspath;
    std::string node;
};

namespace {

std::string hex(const std::vector<std::uint8_t> &bytes)
{
    std::string out;
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// digits is a minimum width: with 1, 0x0EFD gives "efd" for the PRODUCT line; with 4 it gives
// "0efd".
std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// The sysfs and udev view of a device in the testbed's text format: the
// device and one node per interface of its active configuration.
std::string sysfsRecord(const DeviceDescription &device, const std::string &devpath, const std::string &node, int devnum)
{
    const bool configured = !device.configurations.empty();
    const std::size_t interfaces = configured ? device.configurations.front().interfaces.size() : 0;
    std::ostringstream out;
    // For node "/dev/bus/usb/001/002", the N: line takes "bus/usb/001/002" and DEVNUM takes the
    // last three characters, "002".
    out << "P: " << devpath << "\n"
        << "N: " << node.substr(5) << "\n"
        << "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
        << "E: DEVNAME=" << node << "\n"
        << "E: BUSNUM=001\nE: DEVNUM=" << node.substr(node.size() - 3) << "\n"
        << "E: PRODUCT=" << hex(device.vendorId, 1) << "/" << hex(device.productId, 1) << "/100\n"
        << "A: busnum=1\nA: devnum=" << devnum << "\n"
        << "A: idVendor=" << hex(device.vendorId, 4) << "\nA: idProduct=" << hex(device.productId, 4) << "\n"
        << "A: bcdDevice=0100\nA: speed=480\nA: maxchild=0\n"
        << "A: bConfigurationValue=" << (configured ? "1" : "") << "\n"
        << "A: bNumConfigurations=" << device.configurations.size() << "\n"
        << "A: bNumInterfaces=" << interfaces << "\n";
    for (const auto &[name, value] : {std::pair{"manufacturer", &device.manufacturer},
                                      std::pair{"product", &device.product},
                                      std::pair{"serial", &device.serialNumber}}) {
        if (!value->empty())
            out << "A: " << name << "=" << *value << "\n";
    }
    out
        << "H: descriptors=" << hex(descriptorBytes(device)) << "\n\n";
    // For devpath "/devices/usb1/1-3" the interface records are "1-3:1.<number>", each describing
    // only its first alternate setting.
    const std::string name = devpath.substr(devpath.rfind('/') + 1);
    for (std::size_t i = 0; i < interfaces; ++i) {
        const InterfaceDescription &iface = device.configurations.front().interfaces[i];
        if (iface.altSettings.empty())
            continue;
        const AltSettingDescription &setting = iface.altSettings.front();
        const int number = interfaceNumber(device.configurations.front(), i);
        out << "P: " << devpath << "/" << name << ":1." << number << "\n"
            << "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
            << "E: INTERFACE=" << int(setting.interfaceClass) << "/" << int(setting.interfaceSubClass) << "/"
            << int(setting.interfaceProtocol) << "\n"
            << "A: bInterfaceNumber=" << hex(number, 2) << "\nA: bAlternateSetting= 0\n"
            << "A: bInterfaceClass=" << hex(setting.interfaceClass, 2) << "\n"
            << "A: bInterfaceSubClass=" << hex(setting.interfaceSubClass, 2) << "\n"
            << "A: bInterfaceProtocol=" << hex(setting.interfaceProtocol, 2) << "\n"
            << "A: bNumEndpoints=" << hex(static_cast<unsigned>(setting.endpoints.size()), 2) << "\n\n";
    }
    return out.str();
}

// The testbed removes a device's own link from /sys/bus/usb/devices but not
// those of its interfaces ("1-1:1.0"); they would stand in the way when the
// device comes back.
void removeInterfaceLinks(const std::string &root, const std::string &syspath)
{
    // For "/sys/devices/usb1/1-3" the prefix is "1-3:", which matches "1-3:1.0" but not "1-30".
    const std::string prefix = syspath.substr(syspath.rfind('/') + 1) + ":";
    const std::string dir = root + "/sys/bus/usb/devices";
    GDir *listing = g_dir_open(dir.c_str(), 0, nullptr);
    if (!listing)
        return;
    while (const gchar *name = g_dir_read_name(listing)) {
        if (g_str_has_prefix(name, prefix.c_str()))
            g_unlink((dir + "/" + name).c_str());
    }
    g_dir_close(listing);
}

[[noreturn]] void fail(const std::string &what, GError *error)
{
    // Takes ownership of error and frees it before throwing; a null error gives "unknown error".
    const std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error(what + ": " + why);
}

}  // namespace

EmulatedUsbBus::EmulatedUsbBus()
{
    if (!preloadActive())
        throw std::runtime_error("the emulated USB bus needs the umockdev preload (LD_PRELOAD)");
    // Roots of killed buses are swept before this bus's own root exists; the new root is then
    // marked with this process's ID, so a later bus can sweep it.
    sweepStaleTestbeds();
    testbed_ = umockdev_testbed_new();
    gchar *root = umockdev_testbed_get_root_dir(testbed_);
    root_ = root;
    g_free(root);
    markTestbedOwner(root_);
    // libusb decides once per process whether sysfs is there, by this
    // directory; it must exist even while the bus is empty.
    g_mkdir_with_parents((root_ + "/sys/bus/usb/devices").c_str(), 0755);
    janitor_ = std::thread([this] { janitorLoop(); });
}

EmulatedUsbBus::~EmulatedUsbBus()
{
    {
        // The janitor is stopped and joined before any entry is destroyed, so it never reaches a
        // freed Entry.
        std::lock_guard<std::mutex> queue(queueMu_);
        stopping_ = true;
    }
    janitorWake_.notify_all();
    janitor_.join();
    // attachedNodes_ holds every node ever attached, replugs included. Every handler is detached
    // before the UsbfsPrinter objects, current and retired, are destroyed and the testbed is
    // released.
    for (const std::string &node : attachedNodes_) {
        GError *error = nullptr;
        if (!umockdev_testbed_detach_ioctl(testbed_, node.c_str(), &error))
            g_clear_error(&error);
    }
    entries_.clear();
    retired_.clear();
    g_object_unref(testbed_);
}

EmulatedUsbBus::Entry &EmulatedUsbBus::entry(int id) const
{
    // Callers hold mu_. References into an Entry stay valid because entries are only erased when
    // the bus is destroyed.
    const auto it = entries_.find(id);
    if (it == entries_.end())
        throw std::out_of_range("no emulated printer " + std::to_string(id));
    return *it->second;
}

int EmulatedUsbBus::plug(const DeviceDescription &device, std::shared_ptr<PrinterModel> model)
{
    std::lock_guard<std::mutex> lock(mu_);
    // Numbers are never reused; if attach throws, the number is spent and no entry is stored.
    const int id = nextId_++;
    auto e = std::make_unique<Entry>();
    e->device = device;
    // Every printer that names itself has a serial number of its own, so
    // that two of one model are told apart (in CUPS device URIs, say).
    if (e->device.serialNumber.empty() && !e->device.product.empty()) {
        char serial[16];
        // For product ID 0x0159 and printer 3 the serial is "SIM01590003".
        std::snprintf(serial, sizeof serial, "SIM%04X%04d", e->device.productId, id);
        e->device.serialNumber = serial;
    }
    e->model = model ? std::move(model) : std::make_shared<PrinterModel>();
    e->port = id;
    attach(id, *e, UsbBehaviour{});
    entries_[id] = std::move(e);
    return id;
}

// Puts the printer on the bus under a new device number, as a real replug
// does, with a fresh usbfs side that behaves like the last one.
void EmulatedUsbBus::attach(int id, Entry &e, const UsbBehaviour &behaviour)
{
    // Each attach takes a new device number: devnum 2 gives "1002", and dropping its first digit
    // gives node "/dev/bus/usb/001/002".
    const int devnum = nextDevnum_++;
    const std::string devpath = "/devices/usb1/1-" + std::to_string(e.port);
    const std::string node = "/dev/bus/usb/001/" + std::to_string(1000 + devnum).substr(1);
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, sysfsRecord(e.device, devpath, node, devnum).c_str(), &error))
        fail("cannot add emulated printer", error);

    // The callback takes only queueMu_, never mu_, and leaves the removal to the janitor.
    auto usbfs = std::make_unique<UsbfsPrinter>(e.device, e.model, [this, id]() {
        std::lock_guard<std::mutex> queue(queueMu_);
        selfUnplugged_.push_back(id);
        janitorWake_.notify_all();
    });
    usbfs->setBehaviour(behaviour);
    if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), usbfs->handler(), &error))
        fail("cannot attach emulated printer", error);
    attachedNodes_.push_back(node);
    // The previous incarnation moves to retired_ instead of being destroyed, so handles open on
    // the old node keep getting "no device" and references from usbfs() stay valid.
    if (e.usbfs)
        retired_.push_back(std::move(e.usbfs));
    e.usbfs = std::move(usbfs);
    e.syspath = "/sys" + devpath;
    e.node = node;
    e.plugged = true;
}

void EmulatedUsbBus::unplug(int id)
{
    std::lock_guard<std::mutex> lock(mu_);
    Entry &e = entry(id);
    if (!e.plugged)
        return;
    // disconnect comes first so transfers in flight end with an error; a second unplug does
    // nothing.
    e.usbfs->disconnect();
    umockdev_testbed_remove_device(testbed_, e.syspath.c_str());
    removeInterfaceLinks(root_, e.syspath);
    e.plugged = false;
}

void EmulatedUsbBus::replug(int id)
{
    std::lock_guard<std::mutex> lock(mu_);
    Entry &e = entry(id);
    if (e.plugged)
        return;
    // The behaviour is read from the last incarnation, which is how it survives the replug.
    attach(id, e, e.usbfs->behaviour());
}

void EmulatedUsbBus::janitorLoop()
{
    for (;;) {
        int id;
        {
            std::unique_lock<std::mutex> queue(queueMu_);
            janitorWake_.wait(queue, [this] { return stopping_ || !selfUnplugged_.empty(); });
            if (stopping_)
                return;
            // The front stays queued until its removal is done, so settle cannot return in
            // between.
            id = selfUnplugged_.front();
        }
        {
            // queueMu_ is released before mu_ is taken, so the worker's callback never waits
            // behind a holder of mu_.
            std::lock_guard<std::mutex> lock(mu_);
            Entry &e = entry(id);
            // Skipped when unplug already ran or a replug has meanwhile put a connected usbfs side
            // in place.
            if (e.plugged && !e.usbfs->connected()) {
                umockdev_testbed_remove_device(testbed_, e.syspath.c_str());
                removeInterfaceLinks(root_, e.syspath);
                e.plugged = false;
            }
        }
        {
            std::lock_guard<std::mutex> queue(queueMu_);
            selfUnplugged_.pop_front();
        }
        janitorWake_.notify_all();
    }
}

void EmulatedUsbBus::settle()
{
    std::unique_lock<std::mutex> queue(queueMu_);
    // Also returns once the bus is stopping, even with printers still queued.
    janitorWake_.wait(queue, [this] { return stopping_ || selfUnplugged_.empty(); });
}

bool EmulatedUsbBus::isPlugged(int id) const
{
    std::lock_guard<std::mutex> lock(mu_);
    return entry(id).plugged;
}

std::vector<int> EmulatedUsbBus::printers() const
{
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<int> ids;
    for (const auto &e : entries_)
        ids.push_back(e.first);
    return ids;
}

const DeviceDescription &EmulatedUsbBus::device(int id) const
{
    std::lock_guard<std::mutex> lock(mu_);
    return entry(id).device;
}

PrinterModel &EmulatedUsbBus::model(int id) const
{
    // The reference outlives the lock because the Entry keeps the shared_ptr for the bus's
    // lifetime.
    return *sharedModel(id);
}

std::shared_ptr<PrinterModel> EmulatedUsbBus::sharedModel(int id) const
{
    std::lock_guard<std::mutex> lock(mu_);
    return entry(id).model;
}

void EmulatedUsbBus::setBehaviour(int id, const UsbBehaviour &behaviour)
{
    std::lock_guard<std::mutex> lock(mu_);
    entry(id).usbfs->setBehaviour(behaviour);
}

UsbBehaviour EmulatedUsbBus::behaviour(int id) const
{
    std::lock_guard<std::mutex> lock(mu_);
    return entry(id).usbfs->behaviour();
}

UsbfsPrinter &EmulatedUsbBus::usbfs(int id) const
{
    std::lock_guard<std::mutex> lock(mu_);
    return *entry(id).usbfs;
}

std::string EmulatedUsbBus::deviceNode(int id) const
{
    std::lock_guard<std::mutex> lock(mu_);
    return entry(id).node;
}

}  // namespace printersim::usb
