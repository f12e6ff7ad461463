// The filter's duplex flag file as the status monitor reads and rewrites
// it: the newest line of the monitored queue gives the state shown while a
// job runs, and the user's turn-over confirmation rewrites the file.  Any
// local user's filter job writes lines into this file.
//
// Input: the file's content.
#include "duplex_flag_file.h"
#include "fuzz_support.h"
#include "printer_qzp7494dn.h"
#include "state_line.h"

#include <QString>
#include <QtGlobal>

#include <fstream>
#include <sstream>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

namespace stateline = morv::stateline;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

const QString kQueue = QStringLiteral("QueueA");

std::string contentOf(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return -1;
    const std::string path = fuzzsupport::scratchDir() + "duplexFlagInfo_qzpdouble";
    fuzzsupport::writeFile(path, data, size);
    const QString file = QString::fromStdString(path);

    // The poll while a job runs.
    PrinterQZP7494DN model;
    model.printerName = kQueue;
    model.stateFile = file;
    model.processStateInfoFromFile();

    // The confirmation: afterwards the first line of the queue's newest job
    // is the confirmation (the filter reads the first line of its job id).
    const std::vector<std::string> before = stateline::lines(std::string(reinterpret_cast<const char *>(data), size));
    const auto newest = stateline::newestLineOf(before, kQueue.toStdString());
    if (!duplexflag::writeCode(file, kQueue, QStringLiteral("7777")))
        std::abort();
    if (newest) {
        const std::string jobId = stateline::split(before[*newest]).jobId;
        bool confirmed = false;
        for (const std::string &line : stateline::lines(contentOf(path))) {
            const stateline::Fields f = stateline::split(line);
            if (stateline::isLineOfJob(line, jobId) && stateline::isLineOfQueue(f, kQueue.toStdString())) {
                confirmed = stateline::codeOf(f) == stateline::kTurnedOver;
                break;
            }
        }
        if (jobId.size() > 0 && !confirmed)
            std::abort();
    }
    int code = 0;
    if (duplexflag::newestCode(file, kQueue, code) != duplexflag::ReadResult::Code)
        std::abort();
    return 0;
}
