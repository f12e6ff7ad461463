// An emulated USB bus: a private umockdev testbed in which printers are
// plugged in and pulled out.  Real libusb in this process (and in programs
// started from it, which inherit UMOCKDEV_DIR) enumerates and opens them.
//
// The process must run under the umockdev preload (see preload.h).  One bus
// per process at a time: creating it points the process at its testbed.
//
// A printer's requests are served on the testbed's worker thread, where the
// PrinterModel and its hooks run too; a hook must not call the bus (to pull
// a printer out in the middle of an exchange use unplugAfterWrite).
#pragma once

#include "usb_layout.h"
#include "usbfs_printer.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace printersim {
class PrinterModel;
}

namespace printersim::usb {

class EmulatedUsbBus {
public:
    EmulatedUsbBus();
    ~EmulatedUsbBus();
    EmulatedUsbBus(const EmulatedUsbBus &) = delete;
    EmulatedUsbBus &operator=(const EmulatedUsbBus &) = delete;

    // Plugs a printer in and returns its number (1, 2, ...), which stays
    // the same across unplug and replug.  Without a model it gets a new one.
    int plug(const DeviceDescription &device, std::shared_ptr<PrinterModel> model = nullptr);
    // Pulls it out: gone from the bus, open handles fail with "no device",
    // transfers in flight end with an error.
    void unplug(int id);
    // Plugs it in again under a new device number, with the same model and
    // behaviour.
    void replug(int id);

    bool isPlugged(int id) const;
    std::vector<int> printers() const;
    const DeviceDescription &device(int id) const;
    PrinterModel &model(int id) const;
    std::shared_ptr<PrinterModel> sharedModel(int id) const;
    // Kept across replugs.
    void setBehaviour(int id, const UsbBehaviour &behaviour);
    UsbBehaviour behaviour(int id) const;
    // The current incarnation's usbfs side, for inspection.
    UsbfsPrinter &usbfs(int id) const;

    std::string rootDir() const { return root_; }
    std::string deviceNode(int id) const;   // "/dev/bus/usb/001/002"

    // Waits until printers that pulled themselves out are off the bus.
    void settle();

private:
    struct Entry;
    Entry &entry(int id) const;
    void attach(int id, Entry &e, const UsbBehaviour &behaviour);
    void janitorLoop();

    UMockdevTestbed *testbed_;
    std::string root_;
    mutable std::mutex mu_;
    std::map<int, std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<UsbfsPrinter>> retired_;  // pulled out; still answer "no device"
    std::vector<std::string> attachedNodes_;
    int nextId_ = 1;
    int nextDevnum_ = 2;   // 1 is the root hub's

    // Printers that pulled themselves out are taken off the bus here,
    // away from the testbed's worker thread, which only queues them under
    // queueMu_ (never mu_).
    std::thread janitor_;
    std::mutex queueMu_;
    std::condition_variable janitorWake_;
    std::deque<int> selfUnplugged_;   // the front one stays until it is done
    bool stopping_ = false;
};

}  // namespace printersim::usb
