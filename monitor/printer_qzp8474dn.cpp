#include "printer_qzp8474dn.h"

#include "state_table.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

namespace {
constexpr int kConnectWaitMs = 1000;
constexpr int kPrinting = 2;
constexpr int kUnlocked = 3;
constexpr int kReadyAfterJob = 20;
}  // namespace

PrinterQZP8474DN::PrinterQZP8474DN() : FilterLinkedPrinter(kConnectWaitMs)
{
    printerName = QStringLiteral("QZP8474DN");
    PID = 145;
    writeEndpoint = 0x01;
    readEndpoint = 0x82;
    auxEndpoint = 0x82;
}

QString PrinterQZP8474DN::getIP()
{
    QFile file(ipInfoFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "open file failed";
        return QString();
    }
    QTextStream in(&file);
    return in.readLine();
}

bool PrinterQZP8474DN::writeStateToFile(QString, QString)
{
    return false;
}

void PrinterQZP8474DN::noteAnswer(const QString &info)
{
    qDebug().noquote() << "state info = " + info;
    qDebug() << "receive the printe state";
}

void PrinterQZP8474DN::show(int code)
{
    if (const StateRow *row = qzp847StateTable().find(code)) {
        const DecodedState s = decodedState(*row, code);
        stateLevel = s.level;
        stateCode = s.code;
        stateMessage = s.message;
    }
}

void PrinterQZP8474DN::decodeStateCode(int code)
{
    // The ready delay counts ready reports, and a finished printer gives
    // nothing else: each one counts, the same as the last or not, or the
    // delay would never run out and "正在打印" would stay for good.
    if (code == kReadyAfterJob && readyDelay_ != 0 && readyDelay_ != kReadyDelayEnd) {
        lastDecodedCode = code;
        ++readyDelay_;
        return;
    }
    // At the end of the delay the ready report shows, although its code is
    // the one counted last.
    if (code == kReadyAfterJob && readyDelay_ == kReadyDelayEnd)
        lastDecodedCode.reset();
    if (!takeNewCode(code))
        return;
    switch (code) {
    case kPrinting:
        readyDelay_ = 1;
        show(code);
        break;
    case kUnlocked:
        readyDelay_ = 0;
        break;
    case kReadyAfterJob:
        // Without a delay running (none started, reset by code 3, or run
        // out) the ready report shows.  A delay that has run out is over:
        // the next ready reports are repeats like any other.
        if (readyDelay_ == kReadyDelayEnd)
            readyDelay_ = 0;
        show(code);
        break;
    default:
        show(code);
    }
}
