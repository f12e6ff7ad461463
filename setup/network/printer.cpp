/*
 * Fills a model object's USB identity and address commands, and holds the address conversions that
 * each model's decodeIP and getSetIPCmd forward to. Both conversions use the Utils object that
 * fill() creates, so fill() must run before either is called.
 */
#include "printer.h"

#include "utils.h"

#include <QStringList>

namespace {

const char kCheckIPCmd[] = "CheckIP?";
const char kSetIPCmd[] = "SetIP=";
const char kSetIPEnd = ';';

// Bytes 0-3 of the answer are the address, 4-7 the mask, 8 and on the
// gateway.
constexpr int kBytesPerPart = 4;

}  // namespace

Printer::Printer() = default;

Printer::~Printer() = default;

void Printer::fill(const Identity &identity)
{
    name = QString::fromLatin1(identity.name);
    VID = identity.vendorId;
    PID = identity.productId;
    interfaceNumber = identity.interfaceNumber;
    writeEndpoint = identity.writeEndpoint;
    readEndpoint = identity.readEndpoint;
    checkIPCmd = QByteArray(kCheckIPCmd);
    setIPCmd = QByteArray(kSetIPCmd);
    utils = std::make_unique<Utils>();
}

QMap<QString, QString> Printer::decodeAddressAnswer(const QByteArray &answer)
{
    QString texts[3];
    const QStringList pairs = utils->HexToStr(answer).split(QLatin1Char(' '));
    for (int i = 0; i < pairs.size(); ++i) {
        const int field = i < 2 * kBytesPerPart ? i / kBytesPerPart : 2;
        // An empty pair (empty answer) reads as 0.
        texts[field] += QString::number(pairs.at(i).toUInt(nullptr, 16)) + QLatin1Char('.');
    }
    for (QString &text : texts)
        text.chop(1);
    QMap<QString, QString> address;
    address.insert(QStringLiteral("ip"), texts[0]);
    address.insert(QStringLiteral("mask"), texts[1]);
    address.insert(QStringLiteral("gateway"), texts[2]);
    return address;
}

QByteArray Printer::addressSettingCommand(const QString &ip, const QString &mask, const QString &gateway)
{
    const QString hex = utils->StringToHenStr(ip) + utils->StringToHenStr(mask) + utils->StringToHenStr(gateway);
    QByteArray command = setIPCmd;
    command += utils->HexStrToByteArray(hex);
    command += kSetIPEnd;
    return command;
}
