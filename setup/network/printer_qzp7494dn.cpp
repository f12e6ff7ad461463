#include "printer_qzp7494dn.h"

namespace {

// The printer interface of the QZP749 family is interface 1.
const Printer::Identity kIdentity = {"QZP7494DN", 0x0EFD, 0x0091, 1, 0x03, 0x83};

}  // namespace

PrinterQZP7494DN::PrinterQZP7494DN()
{
    fill(kIdentity);
}

QMap<QString, QString> PrinterQZP7494DN::decodeIP(QByteArray answer)
{
    return decodeAddressAnswer(answer);
}

QByteArray PrinterQZP7494DN::getSetIPCmd(QString ip, QString mask, QString gateway)
{
    return addressSettingCommand(ip, mask, gateway);
}
