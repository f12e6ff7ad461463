// Opening and releasing one printer, and finding its printer interface.
#include "usb_communicate.h"

#include "usb_models.h"

#include <QDebug>

#include <cstdio>

namespace {

void printOpeningLine(std::uint16_t vid, std::uint16_t pid, std::int32_t interfaceNumber)
{
    std::printf(" initDevice VID is: %4X ,PID is: %4X interfaceNumber is %d\n", vid, pid, interfaceNumber);
    std::fflush(stdout);
}

}  // namespace

usb_communicate::usb_communicate()
{
    for (std::size_t i = 0; i < morv::usb::kModelRowCount; ++i)
        modelTable.insert(morv::usb::kModelRows[i].productId,
                          QString::fromLatin1(morv::usb::kModelRows[i].modelName));
}

// An owner that goes away in the middle of an exchange must not leave the
// interface claimed and the context running.
usb_communicate::~usb_communicate()
{
    releaseDevice();
}

// Drops whatever the link holds, in the order libusb needs: handle, device
// list, context.  Afterwards the link is closed.
void usb_communicate::closeLink()
{
    if (dev_handle)
        libusb_close(dev_handle);
    if (deviceList)
        libusb_free_device_list(deviceList, 1);
    if (usbContext)
        libusb_exit(usbContext);
    dev_handle = nullptr;
    deviceList = nullptr;
    usbContext = nullptr;
}

int usb_communicate::initDevice()
{
    // An exchange still open on this link is finished first; otherwise its
    // context and claimed interface would be lost.
    releaseDevice();

    // A context that cannot be created is treated like an empty bus.
    if (libusb_init(&usbContext) != 0) {
        usbContext = nullptr;
        qDebug().nospace() << "initDevice libusb_init failed";
        return kNoDevice;
    }
    if (libusb_get_device_list(usbContext, &deviceList) <= 0) {
        closeLink();
        return kNoDevice;
    }
    printOpeningLine(VID, PID, interfaceNumber);

    dev_handle = libusb_open_device_with_vid_pid(usbContext, VID, PID);
    if (!dev_handle) {
        qDebug().nospace() << "find device error";
        closeLink();
        return kNoDevice;
    }

    const bool found = getUsbPrinterInterFacesNum(dev_handle) == 1;
    qDebug().nospace() << "interface number " << interfaceNumber;
    libusb_free_device_list(deviceList, 1);
    deviceList = nullptr;
    // A device without a printer interface has nothing this link could
    // claim; the interface number would be a guess.
    if (!found) {
        qDebug().nospace() << "initDevice no printer interface";
        closeLink();
        return kInterfaceFailed;
    }

    if (libusb_kernel_driver_active(dev_handle, interfaceNumber) == 1) {
        qDebug().nospace() << "kernel driver is active";
        if (libusb_detach_kernel_driver(dev_handle, interfaceNumber) != 0) {
            qDebug().nospace() << "GET_DEVICE_ERROR";
            closeLink();
            return kInterfaceFailed;
        }
    }

    const int claimed = libusb_claim_interface(dev_handle, interfaceNumber);
    qDebug().nospace() << "rrrrr===" << claimed;
    if (claimed >= 0)
        return kOk;

    qDebug().nospace() << "initDevice Cannot Claim Interface";
    if (libusb_release_interface(dev_handle, interfaceNumber) != 0)
        qDebug().nospace() << "initDevice Cannot Release Interface";
    closeLink();
    return kInterfaceFailed;
}

namespace {

// First alternate setting of class 7 (printer) in the configuration, in
// interface order and, within an interface, in setting order.  Subclass,
// protocol and setting number are not looked at.
const libusb_interface_descriptor *printerSetting(const libusb_config_descriptor *config)
{
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface &iface = config->interface[i];
        for (int a = 0; a < iface.num_altsetting; ++a) {
            if (iface.altsetting[a].bInterfaceClass == LIBUSB_CLASS_PRINTER)
                return &iface.altsetting[a];
        }
    }
    return nullptr;
}

}  // namespace

int usb_communicate::getUsbPrinterInterFacesNum(libusb_device_handle *handle)
{
    if (!handle)
        return 0;
    libusb_device *device = libusb_get_device(handle);
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != 0)
        return 0;
    if (descriptor.idVendor != VID || descriptor.idProduct != PID)
        return 0;

    for (int index = 0; index < descriptor.bNumConfigurations; ++index) {
        libusb_config_descriptor *config = nullptr;
        if (libusb_get_config_descriptor(device, static_cast<std::uint8_t>(index), &config) != 0 || !config)
            continue;
        const libusb_interface_descriptor *setting = printerSetting(config);
        if (!setting) {
            libusb_free_config_descriptor(config);
            continue;
        }
        interfaceNumber = setting->bInterfaceNumber;
        printOpeningLine(VID, PID, interfaceNumber);
        // The transfer type is not looked at; a later endpoint of the same
        // direction replaces an earlier one.
        for (int e = 0; e < setting->bNumEndpoints; ++e) {
            const std::uint8_t address = setting->endpoint[e].bEndpointAddress;
            if (address & LIBUSB_ENDPOINT_IN) {
                readEndpoint = address;
                qDebug().nospace() << "read ep " << int(address);
            } else {
                writeEndpoint = address;
                qDebug().nospace() << "write ep " << int(address);
            }
        }
        libusb_free_config_descriptor(config);
        return 1;
    }
    return 0;
}

int usb_communicate::releaseDevice()
{
    if (!dev_handle)
        return kOk;
    qDebug().nospace() << "releaseDevice dev_handle is not NULL";
    const int released = libusb_release_interface(dev_handle, interfaceNumber);
    closeLink();
    if (released != 0) {
        qDebug().nospace() << "Cannot Release Interface";
        return kInterfaceFailed;
    }
    return kOk;
}
