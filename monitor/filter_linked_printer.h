// What the two filter-linked status models share: the "Status?" exchange
// over USB or TCP, the answer's code, and the state taken from the filter's
// duplex flag file.  Each family adds its code table (decodeStateCode) and
// its own details.
#pragma once

#include "printer.h"

#include <QDateTime>
#include <QPointer>
#include <QTcpSocket>

#include <optional>

class FilterLinkedPrinter : public Printer {
public:
    void disconnected() override;
    void sendTonerCmd(usb_communicate *usb) override;
    int sendStatusCmd(usb_communicate *usb, QUdpSocket *socket, QString mode) override;
    int sendStatusCmd(usb_communicate *usb, QTcpSocket *socket, QString mode) override;
    void processStateInfo(QString info) override;
    bool processStateInfoFromFile() override;
    void forgetDecodedCode() override { lastDecodedCode.reset(); }

    // Turns a state code into level, state code and message; a code equal
    // to the last decoded one changes nothing.
    virtual void decodeStateCode(int code) = 0;
    // Sees every answer before it is decoded (for the family's log).
    virtual void noteAnswer(const QString &) {}

    // The duplex flag file of the filter, in this installation.
    static QString defaultStateFile();

protected:
    // `connectWaitMs`: how long a network status request waits for the
    // connection.
    explicit FilterLinkedPrinter(int connectWaitMs);
    // True (and the code remembered) when `code` differs from the last one.
    bool takeNewCode(int code);

    QDateTime creationTime;
    std::optional<int> lastDecodedCode;
    QPointer<QTcpSocket> connection;

private:
    int usbStatus(usb_communicate *usb);
    int netStatus(QTcpSocket *socket);

    int connectWaitMs_;
};
