// Status model of the QZP749 family, which also carries the user's side of
// the filter's manual two-sided printing (turn-over codes 4444, 4477, 7777).
#pragma once

#include "filter_linked_printer.h"

class PrinterQZP7494DN : public FilterLinkedPrinter {
public:
    PrinterQZP7494DN();

    QString getIP() override;
    bool writeStateToFile(QString path, QString text) override;
    void decodeStateCode(int code) override;
};
