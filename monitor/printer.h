// The status model of one printer as the monitor window uses it: how to
// reach the printer (USB identity, network address and port) and its last
// known state (severity level, message, state code).  The window never
// builds commands or parses answers itself; the model does.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>

class QTcpSocket;
class QUdpSocket;
class usb_communicate;

class Printer : public QObject {
public:
    ~Printer() override = default;

    // Tells the printer that the monitor closes the current connection.
    virtual void disconnected() = 0;
    // Toner request over USB; nothing in the monitor asks for it.
    virtual void sendTonerCmd(usb_communicate *usb) = 0;
    // The status request of a model whose protocol is "UDP" (none is).
    virtual int sendStatusCmd(usb_communicate *usb, QUdpSocket *socket, QString mode) = 0;
    // The status request: mode "usb" over the open link (the model releases
    // it), mode "net" over `socket`, connected here to printerIP.
    virtual int sendStatusCmd(usb_communicate *usb, QTcpSocket *socket, QString mode) = 0;
    virtual QString getIP() = 0;
    // State from a printer's answer, or from the filter's duplex flag file.
    virtual void processStateInfo(QString info) = 0;
    // True when the file held a state of this queue (its newest line's
    // code); false when it could not be read (missing, locked by someone
    // else) or says nothing about the queue: the printer is then asked.
    virtual bool processStateInfoFromFile() = 0;
    // An answer's bytes (USB read or TCP data) as processStateInfo takes
    // them: Latin-1, up to the first NUL or the end of the bytes.
    static QString answerText(const char *bytes, int size);
    // The user's confirmation of a turn-over request.  False when it could
    // not be written (the request then still stands).
    virtual bool writeStateToFile(QString path, QString text) = 0;

    // The window puts a state of its own into the model ("等待打印机状态",
    // "设备连接断开", ...).  The model then forgets the code it decoded
    // last, so that the printer's next answer is shown even when its code
    // has not changed since.
    void setOwnState(const QString &level, const QString &message);
    virtual void forgetDecodedCode() = 0;

    QString printerName;
    bool hasNetMonitor = false;
    bool hasusbMonitor = false;
    std::uint16_t VID = 0;
    std::uint16_t PID = 0;
    std::int32_t interfaceNumber = 0;
    std::uint8_t writeEndpoint = 0;
    std::uint8_t readEndpoint = 0;
    std::uint8_t auxEndpoint = 0;
    std::uint16_t printerUDPPort = 0;
    std::uint16_t printertcpPort = 0;
    QString reservedText1;
    QString reservedText2;
    QString printerIP;
    QString protocol;
    QMap<QString, QString> infoMap;
    QMap<QString, int> tonerMap;
    QString stateLevel;
    QString stateMessage;
    QString stateCode;
    QString ipInfoFile;
    QString stateFile;

protected:
    Printer() = default;
};
