// Picks the network model for a printer's model name, with the USB product
// ID of that model.
#pragma once

#include <QString>

class Printer;

class PrinterFactory {
public:
    // A new model object owned by the caller, or null when no model class
    // stands for the name.  Comparisons are case-sensitive.
    static Printer *createPrinter(QString model);
};
