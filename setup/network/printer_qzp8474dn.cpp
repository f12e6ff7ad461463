#include "printer_qzp8474dn.h"

namespace {

// The printer interface of the QZP847 family is interface 0.
const Printer::Identity kIdentity = {"QZP8474DN", 0x0EFD, 0x0091, 0, 0x01, 0x82};

}  // namespace

PrinterQZP8474DN::PrinterQZP8474DN()
{
    fill(kIdentity);
}

QMap<QString, QString> PrinterQZP8474DN::decodeIP(QByteArray answer)
{
    return decodeAddressAnswer(answer);
}

QByteArray PrinterQZP8474DN::getSetIPCmd(QString ip, QString mask, QString gateway)
{
    return addressSettingCommand(ip, mask, gateway);
}
