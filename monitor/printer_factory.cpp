#include "printer_factory.h"

#include "printer_qzp7494dn.h"
#include "printer_qzp8474dn.h"

#include <QDebug>

#include <algorithm>

#include <memory>

namespace {

struct PrefixPid {
    const char *prefix;
    std::uint16_t pid;
};

// Exact QZP749 models, tested in order before the model digit.  A 0 keeps
// the class default.
const PrefixPid kQzp749Names[] = {
    {"QZP749DN", 50},
    {"QZP749PC7", 286},
    {"QZP749PC9", 27},
    {"QZP7491DN", 0},
};

// The digit after "QZP749" in the model name.
struct DigitPid {
    QChar digit;
    std::uint16_t pid;
};
const DigitPid kQzp749Digits[] = {
    {'4', 345}, {'7', 93}, {'9', 276}, {'2', 352}, {'6', 353},
    {'1', 74},  {'8', 354}, {'3', 355}, {'5', 356}, {'0', 357},
};
constexpr std::uint16_t kQzp749NoDigit = 345;

// QZP847 models; the suffixed names come before the plain name they extend.
const PrefixPid kQzp847Names[] = {
    {"QZP8477DN", 94},
    {"QZP8479DN", 288},
    {"QZP847DN-M", 358},
    {"QZP847DN-P", 359},
    {"QZP847DN", 66},
};

constexpr std::uint16_t kQzp844Pid = 361;
const QString kSocketScheme = QStringLiteral("socket:");
constexpr int kSocketPrefixLength = 9;   // "socket://"

std::uint16_t qzp749Pid(const QString &model, QChar digit, std::uint16_t classDefault)
{
    for (const PrefixPid &row : kQzp749Names)
        if (model.startsWith(QLatin1String(row.prefix)))
            return row.pid ? row.pid : classDefault;
    for (const DigitPid &row : kQzp749Digits)
        if (row.digit == digit)
            return row.pid;
    return kQzp749NoDigit;
}

std::uint16_t qzp847Pid(const QString &model, std::uint16_t classDefault)
{
    for (const PrefixPid &row : kQzp847Names)
        if (model.startsWith(QLatin1String(row.prefix)))
            return row.pid;
    return classDefault;
}

// The object of the family that the make-and-model names (QZP847 wins when
// it names both); `digit` is the QZP749 model digit.
std::unique_ptr<Printer> familyObject(const QString &model, QChar digit)
{
    std::unique_ptr<Printer> printer;
    if (model.contains(QLatin1String("QZP749"))) {
        printer = std::make_unique<PrinterQZP7494DN>();
        printer->PID = qzp749Pid(model, digit, printer->PID);
    }
    if (model.contains(QLatin1String("QZP847"))) {
        printer = std::make_unique<PrinterQZP8474DN>();
        printer->PID = qzp847Pid(model, printer->PID);
    } else if (model.startsWith(QLatin1String("QZP844DN")) && printer) {
        printer->PID = kQzp844Pid;
    }
    return printer;
}

// Port of the status service from the host part "HOST:PORT" of a raw
// network URI: the digits after the first ":".  A host part without ":" or
// without digits there gets the printers' standard port.
int portOf(const QString &hostPart)
{
    const int colon = hostPart.indexOf(':');
    if (colon < 0)
        return PrinterFactory::kDefaultTcpPort;
    int end = colon + 1;
    while (end < hostPart.size() && hostPart.at(end).isDigit())
        ++end;
    bool ok = false;
    const int port = hostPart.mid(colon + 1, end - colon - 1).toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return PrinterFactory::kDefaultTcpPort;
    return port;
}

}  // namespace

Printer *PrinterFactory::createPrinter(QString model, QString uri)
{
    qDebug().noquote() << "createPrinter " + model;
    qDebug().noquote() << "uri " + uri;
    std::unique_ptr<Printer> printer;
    if (uri.contains(kSocketScheme)) {
        // The host part ends where a path or query begins.  (A plain scan:
        // a regular expression here would bring PCRE's compiler into the
        // resident memory of the tray program for one character class.)
        QString hostPart = uri.mid(kSocketPrefixLength);
        const auto pathAt = std::find_if(hostPart.constBegin(), hostPart.constEnd(),
                                         [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('?'); });
        hostPart.truncate(static_cast<int>(pathAt - hostPart.constBegin()));
        const int colon = hostPart.indexOf(':');
        printer = familyObject(model, model.size() > 6 ? model.at(6) : QChar());
        if (printer) {
            printer->printerIP = colon < 0 ? hostPart : hostPart.left(colon);
            if (printer->protocol == QLatin1String("TCP"))
                printer->printertcpPort = static_cast<std::uint16_t>(portOf(hostPart));
            qDebug().noquote() << "printerIP::" + printer->printerIP;
            qDebug() << "printertcpPort::" << printer->printertcpPort;
            qDebug() << "printerUDPPort " << printer->printerUDPPort;
            printer->hasNetMonitor = true;
            printer->hasusbMonitor = false;
        }
    } else if (uri.contains(QLatin1String("usb:"))) {
        const int at = uri.indexOf(QLatin1String("QZP"));
        const int digitAt = at < 0 ? -1 : at + 6;
        const QChar digit = digitAt >= 0 && digitAt < uri.size() ? uri.at(digitAt) : QChar();
        printer = familyObject(model, digit);
        if (printer) {
            qDebug() << "printerPID::" << printer->PID;
            printer->hasNetMonitor = false;
            printer->hasusbMonitor = true;
        }
    }
    if (printer)
        qDebug() << "printerPID::" << printer->PID;
    return printer.release();
}
