/*
 * Enumerates the user's CUPS destinations and copies each one's name, device URI and
 * make-and-model into a zeroed Printer_struct, printing every field to stdout. Each record then
 * goes to getPrinterList, which applies the isDeviceSupported family test before calling the
 * caller's callback. A callback result of 0 ends the enumeration early.
 */
#include "cups_printers.h"

#include <cups/cups.h>

#include <cstdio>
#include <cstring>

namespace {

// The two families: a queue belongs to one when its make-and-model names the
// family and its URI names it too (USB) or is a raw network URI.
const char *const kFamilies[] = {"QZP749", "QZP847"};

}  // namespace

bool isDeviceSupported(const Printer_struct *printer)
{
    // The first family found in the make-and-model decides: with "QZP749" there and a URI naming
    // only QZP847, the result is false and QZP847 is never tried.
    for (const char *family : kFamilies) {
        if (std::strstr(printer->makeAndModel, family))
            return std::strstr(printer->deviceUri, family) || std::strstr(printer->deviceUri, "socket:");
    }
    return false;
}

int getPrinterList(const PrinterCallbackPair &pair, Printer_struct *printer)
{
    if (!isDeviceSupported(printer) || !pair.callback)
        return 1;
    return pair.callback(pair.userData, printer);
}

int cups_get_printers(PrinterCallback callback, void *userData)
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    const PrinterCallbackPair pair{callback, userData};
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        // The record is zeroed so that every field starts empty.
        Printer_struct record{};
        copyRecordField(record.name, sizeof record.name, dest.name, "destination name");
        std::printf("printer name = %s\n", record.name);
        copyRecordField(record.deviceUri, sizeof record.deviceUri,
                        cupsGetOption("device-uri", dest.num_options, dest.options), "device-uri");
        std::printf("uri = %s\n", record.deviceUri);
        copyRecordField(record.makeAndModel, sizeof record.makeAndModel,
                        cupsGetOption("printer-make-and-model", dest.num_options, dest.options),
                        "printer-make-and-model");
        std::printf("model = %s\n", record.makeAndModel);
        record.isDefault = dest.is_default != 0;
        // Only the callback can return 0 here; unsupported records give 1, so enumeration goes on
        // past them.
        if (getPrinterList(pair, &record) == 0)
            break;
    }
    std::fflush(stdout);
    // The destination array from cupsGetDests is freed only when at least one destination was
    // returned.
    if (count > 0)
        cupsFreeDests(count, dests);
    return 0;
}
