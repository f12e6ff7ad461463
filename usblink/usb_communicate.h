// The USB link to one printer: lists the supported printers that are plugged
// in, opens one by vendor and product ID, exchanges commands and answers with
// blocking bulk transfers and releases it again.  Both Qt programs use it from
// their GUI thread; each open link has a libusb context of its own.
//
// A link is closed (no context, no handle) or open (context, handle and a
// claimed printer interface, after initDevice() returned 0).  Every failing
// path leaves it closed, so releaseDevice() may always be called once more.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <libusb.h>

#include <cstdint>

class usb_communicate {
public:
    // Result codes of the link's operations.  A successful read returns the
    // number of bytes received instead.
    static constexpr int kOk = 0;
    static constexpr int kNoDevice = 252;         // no device, or not openable
    static constexpr int kWriteFailed = 253;      // write failed; link released
    static constexpr int kReadFailed = 254;       // read failed or timed out
    static constexpr int kInterfaceFailed = 255;  // detach, claim or release failed
    // Both directions wait this long for the printer.
    static constexpr unsigned kBulkTimeoutMs = 1000;
    static constexpr unsigned kInterruptTimeoutMs = 100;

    usb_communicate();
    ~usb_communicate();
    usb_communicate(const usb_communicate &) = delete;
    usb_communicate &operator=(const usb_communicate &) = delete;

    // Model names of the connected supported printers, in bus order.
    QStringList getConnectedDevices();
    // True when a device with VID and PID is on the bus.  Opens nothing.
    bool checkUSBDevice();
    // 1: the printer interface can be claimed; 0: the printer is there but its
    // interface cannot be claimed; -1: no such device.
    int checkUsbSlot();

    // Opens the printer VID/PID and claims its printer interface: 0, 252, 255.
    int initDevice();
    // Finds the first printer-class alternate setting of the open device and
    // takes its interface number and endpoints: 1 found, 0 none.
    int getUsbPrinterInterFacesNum(libusb_device_handle *handle);
    // Writes the whole buffer to writeEndpoint: 0, or 253 with the link released.
    int sendCmd(unsigned char *buffer, std::uint32_t length);
    // Reads at most `length` bytes from readEndpoint: the count, or 254.
    int readCmdBulk(unsigned char *buffer, std::uint32_t length);
    // Claims `interfaceNumber` and reads at most `length` bytes from the
    // interrupt endpoint `endpoint`: the count, or 254.
    int readCmd(unsigned char *buffer, std::uint32_t length, std::int32_t interfaceNumber,
                std::uint8_t endpoint);
    // Releases the interface, closes the device and exits the context: 0 or 255.
    int releaseDevice();

    std::uint16_t VID = 0;
    std::uint16_t PID = 0;
    std::int32_t interfaceNumber = 0;
    std::uint8_t writeEndpoint = 0;
    std::uint8_t readEndpoint = 0;
    libusb_device **deviceList = nullptr;
    libusb_context *usbContext = nullptr;
    libusb_device_handle *dev_handle = nullptr;
    QMap<std::uint16_t, QString> modelTable;

private:
    void closeLink();
};
