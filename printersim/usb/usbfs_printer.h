// The kernel side of one plugged-in emulated printer: answers the usbfs
// requests that libusb makes on /dev/bus/usb/BBB/DDD (capabilities, kernel
// driver, claim and release, configuration, URB submit, reap and discard),
// answers the control requests of endpoint 0 as a USB printer does
// (descriptors, configuration, the printer class's device ID and port
// status: usbfs_control.cpp) and carries the
// bulk transfers to and from a PrinterModel.  A host's OUT bytes go to
// PrinterModel::receive(); an IN transfer completes when the model has
// output and takes at most the transfer's length of it.
//
// The requests arrive on the testbed's worker thread; a test thread may
// change the behaviour or pull the printer out at the same time.
#pragma once

#include "usb_layout.h"

#include <umockdev.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace printersim {
class PrinterModel;
}

namespace printersim::usb {

// What the emulated printer does besides answering commands.
struct UsbBehaviour {
    std::string kernelDriver;                           // bound driver ("usblp"); "" none
    bool detachRefused = false;                         // detaching that driver fails
    bool interfaceBusy = false;                         // another program holds the interfaces
    std::size_t acceptLimit = static_cast<std::size_t>(-1);  // a write takes at most this much
    bool writesHang = false;                            // writes never complete
    bool unplugAfterWrite = false;                      // pulled out right after the next write
};

// A submitted transfer (usbfs_urb.h).
struct UsbfsUrb;

class UsbfsPrinter {
public:
    // `onSelfUnplug` is called (on the worker thread) when the printer
    // disconnects itself (UsbBehaviour::unplugAfterWrite).
    UsbfsPrinter(DeviceDescription device, std::shared_ptr<PrinterModel> model, std::function<void()> onSelfUnplug = {});
    ~UsbfsPrinter();
    UsbfsPrinter(const UsbfsPrinter &) = delete;
    UsbfsPrinter &operator=(const UsbfsPrinter &) = delete;

    UMockdevIoctlBase *handler() const { return handler_; }
    const DeviceDescription &device() const { return device_; }
    PrinterModel &model() const { return *model_; }

    void setBehaviour(const UsbBehaviour &behaviour);
    UsbBehaviour behaviour() const;

    // Pulled out: transfers in flight end with an error, every request
    // after that fails with ENODEV.
    void disconnect();
    bool connected() const;

    // Inspection for tests.
    std::set<int> claimedInterfaces();   // by any open handle
    std::set<int> detachedInterfaces() const;  // kernel driver detached from
    int openHandles();
    int readsWaiting() const;   // IN transfers submitted and not yet completed
    // How many times any handle asked to claim an interface (granted or not).
    int claimRequests() const { return claimRequests_; }

private:
    using Urb = UsbfsUrb;
    using UrbPtr = std::unique_ptr<Urb, void (*)(Urb *)>;

    static gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self);
    static void onConnected(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self);
    void track(UMockdevIoctlClient *client);
    void forgetClosedHandles();

    void handle(UMockdevIoctlClient *client);
    void dispatch(UMockdevIoctlClient *client);
    void capabilities(UMockdevIoctlClient *client);
    void claim(UMockdevIoctlClient *client, bool release);
    void getDriver(UMockdevIoctlClient *client);
    void driverControl(UMockdevIoctlClient *client);
    void setConfiguration(UMockdevIoctlClient *client);
    void submit(UMockdevIoctlClient *client);
    // Completes a transfer on endpoint 0 (usbfs_control.cpp).
    void control(Urb &u);
    void discard(UMockdevIoctlClient *client);
    void reap(UMockdevIoctlClient *client);

    bool heldByOther(UMockdevIoctlClient *client, int iface) const;
    bool driverBound(int iface) const;
    void serveAnswers();
    UrbPtr takeFinished(UMockdevIoctlClient *client);
    void disconnectLocked();

    const DeviceDescription device_;
    const std::shared_ptr<PrinterModel> model_;
    const std::function<void()> onSelfUnplug_;
    UMockdevIoctlBase *handler_;

    mutable std::recursive_mutex mu_;
    UsbBehaviour behaviour_;
    bool connected_ = true;
    int activeConfiguration_;   // bConfigurationValue; 0 unconfigured
    std::atomic<int> claimRequests_{0};
    bool pulledOutItself_ = false;
    std::set<int> detached_;
    // Open handles (each holds a reference) and the interfaces they claimed.
    std::map<UMockdevIoctlClient *, std::set<int>> claims_;
    std::deque<UrbPtr> urbs_;   // in submission order
};

}  // namespace printersim::usb
