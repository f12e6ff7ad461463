// Bulk and interrupt transfers of the emulated printer: URB submit, discard
// and reap, with the host's OUT bytes going to the printer model and its
// answers completing the IN transfers.
#include "usbfs_printer.h"

#include "printer_model.h"
#include "usbfs_urb.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace printersim::usb {

namespace {

// libusb polls the device node, which always reads as ready: a reap that
// finds nothing waits this long so that a waiting host does not spin.
constexpr gulong kIdleReapMicros = 2000;

}  // namespace

void UsbfsPrinter::submit(UMockdevIoctlClient *client)
{
    UrbPtr u(new Urb, &Urb::destroy);
    u->client = client;
    u->urb = resolveArg(client, sizeof(usbdevfs_urb));
    if (!u->urb) {
        complete(client, -1, EFAULT);
        return;
    }
    const usbdevfs_urb *raw = u->raw();
    u->endpoint = raw->endpoint;
    const bool isControl = raw->type == USBDEVFS_URB_TYPE_CONTROL;
    const int iface = isControl ? -1 : interfaceOfEndpoint(device_, u->endpoint);
    if ((!isControl && iface < 0) || raw->buffer_length < 0) {
        complete(client, -1, ENOENT);
        return;
    }
    if (!isControl && heldByOther(client, iface)) {
        complete(client, -1, EBUSY);
        return;
    }
    if (isControl && raw->buffer_length < kSetupBytes) {
        complete(client, -1, EINVAL);
        return;
    }
    if (raw->buffer_length > 0) {
        u->buffer = umockdev_ioctl_data_resolve(u->urb, offsetof(usbdevfs_urb, buffer),
                                                static_cast<gsize>(raw->buffer_length), nullptr);
        if (!u->buffer) {
            complete(client, -1, EFAULT);
            return;
        }
    }

    if (isControl) {
        control(*u);
        urbs_.push_back(std::move(u));
        complete(client, 0);
        return;
    }
    bool unplugNow = false;
    if (!u->in() && !behaviour_.writesHang) {
        const std::size_t taken = std::min(u->capacity(), behaviour_.acceptLimit);
        if (!device_.commandEndpoint || *device_.commandEndpoint == u->endpoint) {
            model_->receive(reinterpret_cast<const char *>(u->buffer ? u->buffer->data : nullptr), taken);
            model_->endOfWrite();
        }
        u->finish(0, static_cast<int>(taken));
        unplugNow = behaviour_.unplugAfterWrite;
        behaviour_.unplugAfterWrite = false;
    }
    urbs_.push_back(std::move(u));
    complete(client, 0);
    if (unplugNow) {
        disconnectLocked();
        pulledOutItself_ = true;
    }
}

void UsbfsPrinter::discard(UMockdevIoctlClient *client)
{
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    std::uintptr_t address = 0;
    std::memcpy(&address, arg->data, std::min(sizeof address, static_cast<std::size_t>(arg->data_len)));
    for (UrbPtr &u : urbs_) {
        if (u->client == client && !u->finished && u->urb->client_addr == address) {
            u->finish(-ENOENT, 0);
            complete(client, 0);
            return;
        }
    }
    complete(client, -1, EINVAL);
}

// Hands the printer's answer bytes to the IN transfers waiting for them, in
// the order they were submitted.
void UsbfsPrinter::serveAnswers()
{
    for (UrbPtr &u : urbs_) {
        if (u->finished || !u->in())
            continue;
        if (device_.answerEndpoint && *device_.answerEndpoint != u->endpoint)
            continue;
        if (!model_->hasOutput())
            return;
        const std::string answer = model_->takeOutput(u->capacity());
        if (!answer.empty())
            std::memcpy(u->buffer->data, answer.data(), answer.size());
        u->finish(0, static_cast<int>(answer.size()));
    }
}

UsbfsPrinter::UrbPtr UsbfsPrinter::takeFinished(UMockdevIoctlClient *client)
{
    serveAnswers();
    for (auto it = urbs_.begin(); it != urbs_.end(); ++it) {
        if ((*it)->client == client && (*it)->finished) {
            UrbPtr u = std::move(*it);
            urbs_.erase(it);
            return u;
        }
    }
    return UrbPtr(nullptr, &Urb::destroy);
}

// Our hosts poll with REAPURBNDELAY; the blocking REAPURB is answered the
// same way, which a caller that waits in poll() cannot tell apart.
void UsbfsPrinter::reap(UMockdevIoctlClient *client)
{
    UrbPtr u = takeFinished(client);
    if (!u && connected_) {
        // dispatch() runs with the lock held once; a test thread may change the
        // printer or pull it out while this request waits.
        mu_.unlock();
        g_usleep(kIdleReapMicros);
        mu_.lock();
        u = takeFinished(client);
    }
    if (!u) {
        complete(client, -1, connected_ ? EAGAIN : ENODEV);
        return;
    }
    UMockdevIoctlData *slot = resolveArg(client, sizeof(void *));
    if (!slot) {
        complete(client, -1, EFAULT);
        return;
    }
    u->raw()->status = u->status;
    u->raw()->actual_length = u->actualLength;
    umockdev_ioctl_data_set_ptr(slot, 0, u->urb);
    complete(client, 0);
    g_object_unref(slot);
}

}  // namespace printersim::usb
