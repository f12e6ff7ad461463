// Network model of the QZP847 family.
#pragma once

#include "printer.h"

class PrinterQZP8474DN : public Printer {
public:
    PrinterQZP8474DN();

    QMap<QString, QString> decodeIP(QByteArray answer) override;
    QByteArray getSetIPCmd(QString ip, QString mask, QString gateway) override;
};
