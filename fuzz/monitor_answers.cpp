// The printer's answers to the status monitor's "Status?" (USB) and
// "NET.Status?" (TCP) as the two status models decode them: the answer's
// bytes become text, its code selects the level and message shown in the
// window and the tray.
//
// Input: one byte choosing the family, then the answer bytes.
#include "printer_qzp7494dn.h"
#include "printer_qzp8474dn.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

bool isLevel(const QString &level)
{
    return level.isEmpty() || level == QLatin1String("1") || level == QLatin1String("2")
           || level == QLatin1String("3");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return -1;
    std::unique_ptr<FilterLinkedPrinter> model;
    if (data[0] % 2)
        model = std::make_unique<PrinterQZP8474DN>();
    else
        model = std::make_unique<PrinterQZP7494DN>();
    const QString answer = Printer::answerText(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    // Answers come every six seconds; the same answer twice changes nothing.
    model->processStateInfo(answer);
    const QString level = model->stateLevel;
    const QString message = model->stateMessage;
    model->processStateInfo(answer);
    if (!isLevel(model->stateLevel) || model->stateLevel != level || model->stateMessage != message)
        std::abort();
    if (!model->stateLevel.isEmpty() && model->stateMessage.isEmpty())
        std::abort();   // a level is always shown with its message
    return 0;
}
