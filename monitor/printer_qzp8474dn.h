// Status model of the QZP847 family.  After a printing report (code 2) the
// ready report (code 20) is held back for a while: the printer still
// finishes the sheet (ready delay).  The delay counts every ready report;
// it runs out when it reaches kReadyDelayEnd (the next ready report then
// shows) or when the printer reports that it is unlocked (code 3).
#pragma once

#include "filter_linked_printer.h"

class PrinterQZP8474DN : public FilterLinkedPrinter {
public:
    PrinterQZP8474DN();

    QString getIP() override;
    // These printers duplex by themselves: there is nothing to confirm.
    bool writeStateToFile(QString path, QString text) override;
    void decodeStateCode(int code) override;
    void noteAnswer(const QString &info) override;

    int readyDelay() const { return readyDelay_; }

    static constexpr int kReadyDelayEnd = 30;

private:
    void show(int code);
    int readyDelay_ = 0;
};
