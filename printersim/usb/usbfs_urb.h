// Parts shared by the usbfs emulation files: a submitted transfer and the
// small helpers for completing a client's request.
#pragma once

#include <umockdev.h>

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <cstddef>
#include <cstdint>

namespace printersim::usb {

// The setup packet in front of a control transfer's data.
constexpr int kSetupBytes = 8;

inline UMockdevIoctlData *resolveArg(UMockdevIoctlClient *client, std::size_t len)
{
    return umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, len, nullptr);
}

inline void complete(UMockdevIoctlClient *client, long result, int error = 0)
{
    umockdev_ioctl_client_complete(client, result, error);
}

// A submitted transfer and the client memory it lives in (UsbfsPrinter::Urb).
struct UsbfsUrb {
    UMockdevIoctlClient *client = nullptr;
    UMockdevIoctlData *urb = nullptr;      // the client's struct usbdevfs_urb
    UMockdevIoctlData *buffer = nullptr;   // its data buffer; null when empty
    std::uint8_t endpoint = 0;
    bool finished = false;
    int status = 0;
    int actualLength = 0;

    bool in() const { return (endpoint & 0x80) != 0; }  // direction bit
    usbdevfs_urb *raw() const { return reinterpret_cast<usbdevfs_urb *>(urb->data); }
    std::size_t capacity() const { return buffer ? static_cast<std::size_t>(buffer->data_len) : 0; }
    void finish(int newStatus, int length)
    {
        finished = true;
        status = newStatus;
        actualLength = length;
    }
    static void destroy(UsbfsUrb *u)
    {
        if (u->buffer)
            g_object_unref(u->buffer);
        if (u->urb)
            g_object_unref(u->urb);
        delete u;
    }
};

}  // namespace printersim::usb
