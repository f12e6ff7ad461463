// The CUPS queues of supported printers: enumeration of the user's
// destinations and the support test of the two printer families.
#pragma once

#include "printer_struct.h"

// Called for every supported destination with the caller's user data; the
// record is a temporary (copy it to keep it).  Non-zero goes on.
typedef int (*PrinterCallback)(void *userData, Printer_struct *printer);

struct PrinterCallbackPair {
    PrinterCallback callback;
    void *userData;
};

// Hands every destination of the user to getPrinterList with the callback;
// stops at the first destination for which it returned 0.  Always 0.
int cups_get_printers(PrinterCallback callback, void *userData);

// 1 without calling anything for an unsupported record or a missing
// callback; otherwise what the callback returned.
int getPrinterList(const PrinterCallbackPair &pair, Printer_struct *printer);

// QZP749 or QZP847 in the make-and-model (case-sensitive, anywhere), with a
// device URI that names the same family or is a raw "socket:" URI.
bool isDeviceSupported(const Printer_struct *printer);
