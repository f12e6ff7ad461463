// Looking at the bus without opening an exchange: the listing of connected
// printers, the presence test and the claim test.
//
// Each of them works on a libusb context and handle of its own rather than
// on the link's fields, so that it leaves an open link on the same object
// untouched and every path ends with nothing left to free.
#include "usb_communicate.h"

#include "usb_models.h"

#include <QDebug>

#include <sys/types.h>

namespace {

// A context with its device list, both freed on scope exit.
class BusSnapshot {
public:
    BusSnapshot()
    {
        if (libusb_init(&context_) != 0) {
            context_ = nullptr;
            return;
        }
        const ssize_t count = libusb_get_device_list(context_, &list_);
        count_ = count > 0 ? count : 0;
    }
    ~BusSnapshot()
    {
        if (list_)
            libusb_free_device_list(list_, 1);
        if (context_)
            libusb_exit(context_);
    }
    BusSnapshot(const BusSnapshot &) = delete;
    BusSnapshot &operator=(const BusSnapshot &) = delete;

    libusb_context *context() const { return context_; }
    ssize_t count() const { return count_; }
    libusb_device *device(ssize_t i) const { return list_[i]; }

private:
    libusb_context *context_ = nullptr;
    libusb_device **list_ = nullptr;
    ssize_t count_ = 0;
};

bool descriptorOf(libusb_device *device, libusb_device_descriptor *descriptor)
{
    return libusb_get_device_descriptor(device, descriptor) == 0;
}

}  // namespace

QStringList usb_communicate::getConnectedDevices()
{
    QStringList models;
    BusSnapshot bus;
    for (ssize_t i = 0; i < bus.count(); ++i) {
        libusb_device_descriptor descriptor;
        if (!descriptorOf(bus.device(i), &descriptor) || descriptor.idVendor != morv::usb::kVendorId)
            continue;
        const auto row = modelTable.constFind(descriptor.idProduct);
        if (row != modelTable.constEnd())
            models.append(row.value());
    }
    return models;
}

bool usb_communicate::checkUSBDevice()
{
    BusSnapshot bus;
    for (ssize_t i = 0; i < bus.count(); ++i) {
        libusb_device_descriptor descriptor;
        if (descriptorOf(bus.device(i), &descriptor) && descriptor.idVendor == VID && descriptor.idProduct == PID)
            return true;
    }
    return false;
}

int usb_communicate::checkUsbSlot()
{
    BusSnapshot bus;
    if (bus.count() == 0)
        return -1;
    libusb_device_handle *handle = libusb_open_device_with_vid_pid(bus.context(), VID, PID);
    if (!handle) {
        qDebug().nospace() << "checkUsbSlot usb devices count is " << bus.count() << " but  dev_handle is null";
        return -1;
    }
    // The kernel driver is left as it is: a printer held by it counts as not
    // claimable.  A device without a printer interface cannot be claimed
    // either.
    int result = 0;
    if (getUsbPrinterInterFacesNum(handle) == 1 && libusb_claim_interface(handle, interfaceNumber) == 0) {
        libusb_release_interface(handle, interfaceNumber);
        result = 1;
    } else {
        qDebug().nospace() << "Cannot Claim Interface";
    }
    libusb_close(handle);
    return result;
}
