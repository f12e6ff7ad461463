/*
 * Turns a printer answer code into CUPS messages on stderr and into the job's lines in the two
 * state files. Response_status first writes the code to the duplex flag file, then sends the
 * messages that the kind of the build's report row for that code calls for, and last writes a
 * short status text to the printer state file.
 */
#include "report.h"

#include "log.h"
#include "model.h"
#include "state.h"
#include "state_line.h"
#include "statefile.h"

// The first class whose inclusive range lo..hi holds the code wins; 0 when no range does.
int Response_status_lever(unsigned code)
{
    for (const CodeClass &c : kModel.classes)
        if (code >= c.lo && code <= c.hi)
            return c.cls;
    return 0;
}

void writeStatus(unsigned code)
{
    writeFile(DuplexFlagInfoFilePth, JobIdChar, PrinterName, morv::stateline::codeText(code).c_str());
}

namespace {

const ReportRow *findRow(unsigned code)
{
    for (const ReportRow &r : kModel.reports)
        if (r.code == code)
            return &r;
    return nullptr;
}

const char kReadyText[] = "打印机就绪";
const char kPrintingText[] = "打印中…………";

}  // namespace

void Response_status(unsigned code)
{
    writeStatus(code);
    // Stays "OK" for an unknown code and for a row without its own state text; ReadyOrBusy sets
    // "Ready" only while the printer is not locked, and a row's state text overrides both.
    const char *stateText = "OK";
    const ReportRow *row = findRow(code);
    if (!row) {
        cupsMessage("STATE: +%s\n", kModel.unknownError);
    } else {
        switch (row->kind) {
        case ReportKind::Info:
            cupsMessage("INFO:%s\n", row->message);
            break;
        case ReportKind::Warning:
            cupsMessage("WARNING:%s\n", row->message);
            break;
        case ReportKind::Error:
            cupsMessage("STATE: +%s\n", row->message);
            cupsMessage("INFO: %s\n", row->message);
            break;
        case ReportKind::Silent:
            break;
        case ReportKind::ReadyOrBusy:
            cupsMessage("INFO:%s\n", Flag_Lock ? kPrintingText : kReadyText);
            if (!Flag_Lock)
                stateText = "Ready";
            break;
        case ReportKind::JobDeleted:
            cupsMessage("STATE:+%s\n", row->message);
            cupsMessage("INFO:%s\n", row->message);
            break;
        case ReportKind::Connection:
            cupsMessage("INFO: %s\n", row->message);
            cupsMessage("STATE: +%s\n", row->message);
            break;
        }
        if (row->stateText)
            stateText = row->stateText;
    }
    writeFile(PrinterStateFilePth, JobIdChar, PrinterName, stateText);
}

void ClearStatus()
{
    cupsMessage("DEBUG[jbigtozql]:ClearStatus() Entry.\n");
    // A "STATE: -" line asks CUPS to remove that reason from the printer's state.
    for (const char *reason : kModel.clearList)
        cupsMessage("STATE: -%s\n", reason);
}
