// Network model of the QZP749 family.
#pragma once

#include "printer.h"

class PrinterQZP7494DN : public Printer {
public:
    PrinterQZP7494DN();

    QMap<QString, QString> decodeIP(QByteArray answer) override;
    QByteArray getSetIPCmd(QString ip, QString mask, QString gateway) override;
};
