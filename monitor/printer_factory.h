// Turns one CUPS queue (make-and-model and device URI) into its status
// model: the class of the family, the USB product ID of the exact model and,
// for network queues, the printer's address and port.
#pragma once

#include <QString>

class Printer;

class PrinterFactory {
public:
    PrinterFactory() = default;
    // A new model object owned by the caller, or nullptr when the URI is
    // neither a "socket:" nor a "usb:" URI or the make-and-model names no
    // family.
    static Printer *createPrinter(QString model, QString uri);

    // Port of the status service when the URI names none.
    static constexpr int kDefaultTcpPort = 9100;
};
