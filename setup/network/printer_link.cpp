/*
 * Points a USB link at a printer model's identity and runs one command and its answer on a link
 * that is already open. Neither function opens or releases the device, so callers must do that
 * around them.
 */
#include "printer_link.h"

#include "printer.h"
#include "usb_communicate.h"

#include <QDebug>

#include <cstring>

namespace printerlink {

namespace {

const std::uint32_t kAnswerCapacity = 8192;

}  // namespace

void aim(usb_communicate &usb, const Printer &printer)
{
    usb.VID = printer.VID;
    usb.PID = printer.PID;
    usb.interfaceNumber = printer.interfaceNumber;
    usb.writeEndpoint = printer.writeEndpoint;
    usb.readEndpoint = printer.readEndpoint;
}

QByteArray exchange(usb_communicate &usb, QByteArray command)
{
    if (usb.sendCmd(reinterpret_cast<unsigned char *>(command.data()), static_cast<std::uint32_t>(command.size())) !=
        0) {
        qDebug() << "send error";
        return "send error";
    }
    // The buffer starts all zero, so the strnlen below stops at the answer's end or at 8192.
    QByteArray buffer(static_cast<int>(kAnswerCapacity), '\0');
    const int n = usb.readCmdBulk(reinterpret_cast<unsigned char *>(buffer.data()), kAnswerCapacity);
    if (n <= 0) {
        qDebug() << "read error";
        return "read error";
    }
    // The buffer was cleared: a read that timed out leaves it empty.
    return QByteArray(buffer.constData(), static_cast<int>(strnlen(buffer.constData(), kAnswerCapacity)));
}

}  // namespace printerlink
