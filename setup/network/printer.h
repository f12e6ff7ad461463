// Network model of a printer as the settings tool sees it: its USB identity
// (copied into the USB link before a device is opened) and its address
// commands.  The fingerprint and margin windows use only the identity.
//
// A model object is made by PrinterFactory::createPrinter() and owned by
// whoever asked for it; it may be deleted through this base.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>

class Utils;

class Printer {
public:
    // What a model class fixes about its printers.
    struct Identity {
        const char *name;
        std::uint16_t vendorId;
        std::uint16_t productId;   // until the factory sets the model's own
        std::int32_t interfaceNumber;
        std::uint8_t writeEndpoint;
        std::uint8_t readEndpoint;
    };

    Printer();
    virtual ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    // The printer's answer to checkIPCmd as texts under "ip", "mask" and
    // "gateway".  Short, long or garbled answers decode into whatever
    // numbers they hold.
    virtual QMap<QString, QString> decodeIP(QByteArray answer) = 0;
    // The whole address setting command: setIPCmd, 12 address bytes, ";".
    virtual QByteArray getSetIPCmd(QString ip, QString mask, QString gateway) = 0;

    QString name;
    std::uint16_t VID = 0;
    std::uint16_t PID = 0;
    std::int32_t interfaceNumber = 0;
    std::uint8_t writeEndpoint = 0;
    std::uint8_t readEndpoint = 0;
    QByteArray checkIPCmd;
    QByteArray setIPCmd;
    std::unique_ptr<Utils> utils;

protected:
    // Fills every field from the class's identity; the two address commands
    // are the same for every model.
    void fill(const Identity &identity);

    // The address commands as every model family speaks them.
    QMap<QString, QString> decodeAddressAnswer(const QByteArray &answer);
    QByteArray addressSettingCommand(const QString &ip, const QString &mask, const QString &gateway);
};
