/*
 * Shared status handling of the filter-linked models. A status request goes out over USB or TCP.
 * The answer's leading code passes through processStateInfo to the family's decodeStateCode, and
 * the duplex flag file can supply a code instead. lastDecodedCode, updated through takeNewCode,
 * lets a family skip a code it has already shown. The TCP socket in use is remembered in
 * connection so that disconnected can reach it.
 */
#include "filter_linked_printer.h"

#include "duplex_flag_file.h"
#include "paths.h"
#include "usb_communicate.h"

#include <QDebug>

#include <cstring>

namespace {

// Size of the buffer a USB answer is read into; it is zeroed first, and answerText stops at the
// first NUL, so the unused tail adds nothing.
constexpr std::uint32_t kAnswerCapacity = 3000;

}  // namespace

FilterLinkedPrinter::FilterLinkedPrinter(int connectWaitMs) : connectWaitMs_(connectWaitMs)
{
    VID = 0x0EFD;
    printerUDPPort = 9101;
    printertcpPort = 9100;
    printerIP = QStringLiteral("192.168.1.160");
    protocol = QStringLiteral("TCP");
    stateFile = defaultStateFile();
}

QString FilterLinkedPrinter::defaultStateFile()
{
    return QString::fromStdString(morv::binDir()) + QStringLiteral("duplexFlagInfo_qzpdouble");
}

// Example: after takeNewCode(20), a second takeNewCode(20) returns false and a following
// takeNewCode(2) returns true; an empty lastDecodedCode, as left by forgetDecodedCode, matches no
// code.
bool FilterLinkedPrinter::takeNewCode(int code)
{
    if (lastDecodedCode == code)
        return false;
    lastDecodedCode = code;
    return true;
}

void FilterLinkedPrinter::disconnected()
{
    // Without a connection of an earlier request there is nobody to tell.
    if (!connection || connection->state() != QAbstractSocket::ConnectedState)
        return;
    // Only a socket still connected is told; connection is a QPointer, so a deleted socket reads
    // as null above.
    connection->write("NET.CloseSocket?");
}

void FilterLinkedPrinter::sendTonerCmd(usb_communicate *) {}

int FilterLinkedPrinter::sendStatusCmd(usb_communicate *, QUdpSocket *, QString)
{
    return 0;
}

int FilterLinkedPrinter::sendStatusCmd(usb_communicate *usb, QTcpSocket *socket, QString mode)
{
    if (mode == QLatin1String("net"))
        return netStatus(socket);
    return usbStatus(usb);
}

int FilterLinkedPrinter::netStatus(QTcpSocket *socket)
{
    if (!socket)
        return -1;
    // Kept so that disconnected can later send its close request on this same socket.
    connection = socket;
    socket->connectToHost(printerIP, printertcpPort, QIODevice::ReadWrite);
    socket->waitForConnected(connectWaitMs_);
    // The answer is not read here: it arrives later on the socket and reaches processStateInfo
    // through the window's readyRead handler.
    const qint64 sent = socket->write("NET.Status?");
    qDebug() << "net status packete has sended and ret = " << sent;
    return static_cast<int>(sent);
}

int FilterLinkedPrinter::usbStatus(usb_communicate *usb)
{
    unsigned char command[] = "Status?";
    int r = usb->sendCmd(command, 7);
    if (r != usb_communicate::kOk) {
        qDebug() << "send usb scan check status cmd error";
        // The device is released on every return path, so the next poll starts again with
        // initDevice.
        usb->releaseDevice();
        return r;
    }
    unsigned char answer[kAnswerCapacity];
    std::memset(answer, 0, sizeof answer);
    r = usb->readCmdBulk(answer, kAnswerCapacity);
    // Only kReadFailed aborts; any other read result is still parsed and returned.
    if (r == usb_communicate::kReadFailed) {
        qDebug() << "read usb check status cmd error";
        usb->releaseDevice();
        return r;
    }
    processStateInfo(answerText(reinterpret_cast<const char *>(answer), static_cast<int>(kAnswerCapacity)));
    usb->releaseDevice();
    return r;
}

void FilterLinkedPrinter::processStateInfo(QString info)
{
    noteAnswer(info);
    // An answer such as "20,x" splits into two pieces, and only the first, 20, is decoded; a first
    // piece that is not a number decodes as 0.
    if (!info.contains(','))
        return;
    const QStringList pieces = info.split(',');
    if (pieces.size() < 2)
        return;
    decodeStateCode(pieces.first().toInt());
}

bool FilterLinkedPrinter::processStateInfoFromFile()
{
    int code = 0;
    // Locked, NotRead and NoCode all return false so that the caller asks the printer itself; only
    // a code found for printerName is decoded.
    switch (duplexflag::newestCode(stateFile, printerName, code)) {
    case duplexflag::ReadResult::NotOpened:
        qDebug() << "open state info file failed";
        return false;
    case duplexflag::ReadResult::Locked:
    case duplexflag::ReadResult::NotRead:
    case duplexflag::ReadResult::NoCode:
        return false;
    case duplexflag::ReadResult::Code:
        decodeStateCode(code);
        return true;
    }
    return false;
}
