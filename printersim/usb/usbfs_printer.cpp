// Handles, interface claims and kernel driver requests of the emulated
// printer; the transfers are in usbfs_transfers.cpp.
#include "usbfs_printer.h"

#include "printer_model.h"
#include "usbfs_urb.h"

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace printersim::usb {

namespace {

// One URB per transfer, whatever its length.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;

}  // namespace

UsbfsPrinter::UsbfsPrinter(DeviceDescription device, std::shared_ptr<PrinterModel> model, std::function<void()> onSelfUnplug)
    : device_(std::move(device)), model_(std::move(model)), onSelfUnplug_(std::move(onSelfUnplug)),
      handler_(umockdev_ioctl_base_new()),
      // Plugged in, the kernel has chosen the first configuration.
      activeConfiguration_(device_.configurations.empty() ? 0 : 1)
{
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(onIoctl), this);
    g_signal_connect(handler_, "client-connected", G_CALLBACK(onConnected), this);
}

UsbfsPrinter::~UsbfsPrinter()
{
    g_signal_handlers_disconnect_by_data(handler_, this);
    urbs_.clear();
    for (const auto &entry : claims_)
        g_object_unref(entry.first);
    g_object_unref(handler_);
}

void UsbfsPrinter::setBehaviour(const UsbBehaviour &behaviour)
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    // Binding a driver anew undoes earlier detaches.
    if (behaviour.kernelDriver != behaviour_.kernelDriver)
        detached_.clear();
    behaviour_ = behaviour;
}

UsbBehaviour UsbfsPrinter::behaviour() const
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    return behaviour_;
}

void UsbfsPrinter::disconnect()
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    disconnectLocked();
}

void UsbfsPrinter::disconnectLocked()
{
    connected_ = false;
    for (UrbPtr &u : urbs_) {
        if (!u->finished)
            u->finish(-ESHUTDOWN, 0);
    }
}

bool UsbfsPrinter::connected() const
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    return connected_;
}

std::set<int> UsbfsPrinter::claimedInterfaces()
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    forgetClosedHandles();
    std::set<int> all;
    for (const auto &entry : claims_)
        all.insert(entry.second.begin(), entry.second.end());
    return all;
}

std::set<int> UsbfsPrinter::detachedInterfaces() const
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    return detached_;
}

int UsbfsPrinter::openHandles()
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    forgetClosedHandles();
    return static_cast<int>(claims_.size());
}

int UsbfsPrinter::readsWaiting() const
{
    std::lock_guard<std::recursive_mutex> lock(mu_);
    return static_cast<int>(
        std::count_if(urbs_.begin(), urbs_.end(), [](const UrbPtr &u) { return u->in() && !u->finished; }));
}

gboolean UsbfsPrinter::onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
{
    static_cast<UsbfsPrinter *>(self)->handle(client);
    return TRUE;
}

void UsbfsPrinter::onConnected(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
{
    auto *printer = static_cast<UsbfsPrinter *>(self);
    std::lock_guard<std::recursive_mutex> lock(printer->mu_);
    printer->track(client);
}

void UsbfsPrinter::track(UMockdevIoctlClient *client)
{
    if (claims_.count(client))
        return;
    g_object_ref(client);
    claims_[client];
}

// A closed handle gives up its interfaces and its transfers, as the kernel
// does when the file is closed.  The testbed tells of the close only through
// the client's "connected" state, so it is looked at whenever it matters.
void UsbfsPrinter::forgetClosedHandles()
{
    for (auto it = claims_.begin(); it != claims_.end();) {
        UMockdevIoctlClient *client = it->first;
        if (umockdev_ioctl_client_get_connected(client)) {
            ++it;
            continue;
        }
        urbs_.erase(std::remove_if(urbs_.begin(), urbs_.end(),
                                   [client](const UrbPtr &u) { return u->client == client; }),
                    urbs_.end());
        it = claims_.erase(it);
        g_object_unref(client);
    }
}

void UsbfsPrinter::handle(UMockdevIoctlClient *client)
{
    bool pulledOut = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mu_);
        forgetClosedHandles();
        track(client);
        dispatch(client);
        pulledOut = std::exchange(pulledOutItself_, false);
    }
    // Told without the lock: the listener takes locks of its own.
    if (pulledOut && onSelfUnplug_)
        onSelfUnplug_();
}

void UsbfsPrinter::dispatch(UMockdevIoctlClient *client)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    // Transfers already in flight can still be reaped after the printer was
    // pulled out; everything else fails, as with the kernel.
    const bool stillAllowed = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY ||
                              request == USBDEVFS_DISCARDURB;
    if (!connected_ && !stillAllowed) {
        complete(client, -1, ENODEV);
        return;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: capabilities(client); break;
    case USBDEVFS_CLAIMINTERFACE: claim(client, false); break;
    case USBDEVFS_RELEASEINTERFACE: claim(client, true); break;
    case USBDEVFS_GETDRIVER: getDriver(client); break;
    case USBDEVFS_IOCTL: driverControl(client); break;
    case USBDEVFS_SETCONFIGURATION: setConfiguration(client); break;
    case USBDEVFS_SUBMITURB: submit(client); break;
    case USBDEVFS_DISCARDURB: discard(client); break;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: reap(client); break;
    default: complete(client, -1, ENOTTY); break;
    }
}

void UsbfsPrinter::capabilities(UMockdevIoctlClient *client)
{
    UMockdevIoctlData *caps = resolveArg(client, sizeof(std::uint32_t));
    if (!caps) {
        complete(client, -1, EFAULT);
        return;
    }
    std::memcpy(caps->data, &kCapabilities, sizeof kCapabilities);
    complete(client, 0);
    g_object_unref(caps);
}

bool UsbfsPrinter::heldByOther(UMockdevIoctlClient *client, int iface) const
{
    if (behaviour_.interfaceBusy)
        return true;
    for (const auto &entry : claims_) {
        if (entry.first != client && entry.second.count(iface))
            return true;
    }
    return false;
}

bool UsbfsPrinter::driverBound(int iface) const
{
    return !behaviour_.kernelDriver.empty() && !detached_.count(iface);
}

void UsbfsPrinter::claim(UMockdevIoctlClient *client, bool release)
{
    UMockdevIoctlData *arg = resolveArg(client, sizeof(unsigned int));
    if (!arg) {
        complete(client, -1, EFAULT);
        return;
    }
    const int iface = static_cast<int>(*reinterpret_cast<unsigned int *>(arg->data));
    g_object_unref(arg);
    std::set<int> &mine = claims_[client];
    if (release) {
        const bool wasClaimed = mine.erase(iface) > 0;
        // As the kernel does, the handle's transfers on the interface end
        // (killed, still to be reaped): a thread waiting for one returns.
        for (UrbPtr &u : urbs_) {
            if (wasClaimed && u->client == client && !u->finished && interfaceOfEndpoint(device_, u->endpoint) == iface)
                u->finish(-ENOENT, 0);
        }
        complete(client, wasClaimed ? 0 : -1, wasClaimed ? 0 : EINVAL);
        return;
    }
    ++claimRequests_;
    if (!hasInterface(device_, iface))
        complete(client, -1, ENOENT);
    else if (mine.count(iface))
        complete(client, 0);
    else if (heldByOther(client, iface) || driverBound(iface))
        complete(client, -1, EBUSY);
    else {
        mine.insert(iface);
        complete(client, 0);
    }
}

void UsbfsPrinter::getDriver(UMockdevIoctlClient *client)
{
    UMockdevIoctlData *arg = resolveArg(client, sizeof(usbdevfs_getdriver));
    if (!arg) {
        complete(client, -1, EFAULT);
        return;
    }
    auto *request = reinterpret_cast<usbdevfs_getdriver *>(arg->data);
    const int iface = static_cast<int>(request->interface);
    std::string driver;
    for (const auto &entry : claims_) {
        if (entry.second.count(iface))
            driver = "usbfs";
    }
    if (driver.empty() && driverBound(iface))
        driver = behaviour_.kernelDriver;
    if (!hasInterface(device_, iface) || driver.empty()) {
        complete(client, -1, ENODATA);
    } else {
        std::memset(request->driver, 0, sizeof request->driver);
        driver.copy(request->driver, sizeof request->driver - 1);
        complete(client, 0);
    }
    g_object_unref(arg);
}

// Choosing a configuration, as the kernel allows it: not while any
// interface is claimed or bound to a driver.  The emulated printer keeps the
// interfaces of its first configuration whichever value is chosen, and its
// sysfs record goes on showing the configuration it was plugged in with;
// GET_CONFIGURATION on endpoint 0 tells the chosen one.
void UsbfsPrinter::setConfiguration(UMockdevIoctlClient *client)
{
    UMockdevIoctlData *arg = resolveArg(client, sizeof(int));
    if (!arg) {
        complete(client, -1, EFAULT);
        return;
    }
    const int value = *reinterpret_cast<int *>(arg->data);
    g_object_unref(arg);
    const int configurations = static_cast<int>(device_.configurations.size());
    bool inUse = false;
    for (const auto &entry : claims_)
        inUse = inUse || !entry.second.empty();
    for (std::size_t i = 0; configurations > 0 && i < device_.configurations.front().interfaces.size(); ++i)
        inUse = inUse || driverBound(interfaceNumber(device_.configurations.front(), i));
    if (value > configurations || value < -1)
        complete(client, -1, EINVAL);
    else if (inUse && value != activeConfiguration_)
        complete(client, -1, EBUSY);
    else {
        activeConfiguration_ = value < 0 ? 0 : value;
        complete(client, 0);
    }
}

// USBDEVFS_IOCTL carries the driver requests: DISCONNECT detaches the kernel
// driver from an interface, CONNECT binds it again.
void UsbfsPrinter::driverControl(UMockdevIoctlClient *client)
{
    UMockdevIoctlData *arg = resolveArg(client, sizeof(usbdevfs_ioctl));
    if (!arg) {
        complete(client, -1, EFAULT);
        return;
    }
    const auto *request = reinterpret_cast<const usbdevfs_ioctl *>(arg->data);
    const int iface = request->ifno;
    const int code = request->ioctl_code;
    g_object_unref(arg);
    if (!hasInterface(device_, iface)) {
        complete(client, -1, EINVAL);
    } else if (code == static_cast<int>(USBDEVFS_DISCONNECT)) {
        if (!driverBound(iface))
            complete(client, -1, ENODATA);
        else if (behaviour_.detachRefused)
            complete(client, -1, EPERM);
        else {
            detached_.insert(iface);
            complete(client, 0);
        }
    } else if (code == static_cast<int>(USBDEVFS_CONNECT)) {
        detached_.erase(iface);
        complete(client, 0);
    } else {
        complete(client, -1, ENOTTY);
    }
}

}  // namespace printersim::usb
