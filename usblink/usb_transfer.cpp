// Command and answer transfers of an open link.
#include "usb_communicate.h"

#include <QDebug>

#include <climits>

namespace {

// libusb takes signed lengths; a larger capacity is simply not used.
int transferLength(std::uint32_t length)
{
    return length > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

}  // namespace

// Without a handle there is nothing to write to: the result is the one of a
// failed write, which every caller already treats as a failed exchange.
int usb_communicate::sendCmd(unsigned char *buffer, std::uint32_t length)
{
    if (!dev_handle) {
        qDebug().nospace() << "dev_handle is NULL";
        return kWriteFailed;
    }
    int transferred = 0;
    int result = LIBUSB_ERROR_OVERFLOW;
    if (length <= static_cast<std::uint32_t>(INT_MAX))
        result = libusb_bulk_transfer(dev_handle, writeEndpoint, buffer, static_cast<int>(length),
                                      &transferred, kBulkTimeoutMs);
    if (result == 0 && static_cast<std::uint32_t>(transferred) == length)
        return kOk;
    qDebug().nospace() << "Write Error";
    releaseDevice();
    return kWriteFailed;
}

int usb_communicate::readCmdBulk(unsigned char *buffer, std::uint32_t length)
{
    if (!dev_handle) {
        qDebug().nospace() << "dev_handle is NULL";
        return kReadFailed;
    }
    int transferred = 0;
    const int result = libusb_bulk_transfer(dev_handle, readEndpoint, buffer, transferLength(length),
                                            &transferred, kBulkTimeoutMs);
    qDebug().nospace() << "readCmdBulk lenght is :" << transferred;
    if (result != 0 || transferred < 0)
        return kReadFailed;
    return transferred;
}

int usb_communicate::readCmd(unsigned char *buffer, std::uint32_t length, std::int32_t interfaceNumber,
                             std::uint8_t endpoint)
{
    if (!dev_handle) {
        qDebug().nospace() << "dev_handle is NULL";
        return kReadFailed;
    }
    if (libusb_claim_interface(dev_handle, interfaceNumber) != 0) {
        qDebug().nospace() << "Cannot Claim Interface";
        return kReadFailed;
    }
    int transferred = 0;
    const int result = libusb_interrupt_transfer(dev_handle, endpoint, buffer, transferLength(length),
                                                 &transferred, kInterruptTimeoutMs);
    if (result != 0 || transferred < 0)
        return kReadFailed;
    return transferred;
}
