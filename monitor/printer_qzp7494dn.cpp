/*
 * QZP749 status model with a fixed USB identity; it writes confirmations to the filter's duplex
 * flag file and decodes codes through the QZP749 state table.
 */
#include "printer_qzp7494dn.h"

#include "duplex_flag_file.h"
#include "state_table.h"

#include <QDebug>

namespace {
constexpr int kConnectWaitMs = 10000;
}

PrinterQZP7494DN::PrinterQZP7494DN() : FilterLinkedPrinter(kConnectWaitMs)
{
    printerName = QStringLiteral("QZP7494DN");
    PID = 50;
    writeEndpoint = 0x03;
    readEndpoint = 0x83;
    auxEndpoint = 0x82;
}

QString PrinterQZP7494DN::getIP()
{
    return printerIP;
}

bool PrinterQZP7494DN::writeStateToFile(QString path, QString text)
{
    return duplexflag::writeCode(path, printerName, text);
}

void PrinterQZP7494DN::decodeStateCode(int code)
{
    qDebug() << "decodeStateCode" << code;
    // A repeated code returns before the lookup and leaves the shown state as it is.
    if (!takeNewCode(code))
        return;
    // A code missing from the table is remembered but changes nothing.
    if (const StateRow *row = qzp749StateTable().find(code)) {
        const DecodedState s = decodedState(*row, code);
        stateLevel = s.level;
        stateCode = s.code;
        stateMessage = s.message;
    }
}
