/*
 * CupsRig wraps a private scheduler for the fault scenarios. The constructor adds the driver's
 * filters, cancel program, MIME files and postinst to the setup and reserves a range of job ids.
 * `start` launches the scheduler and writes the test document, which `print` then submits to a
 * queue made by `addQueue`. `awaitEnd` waits for the job to end and then polls the error log
 * through `filterExit`.
 */
#include "cups_rig.h"

#include "ipc_cleanup.h"
#include "pdf_writer.h"
#include "test_document.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace faults {

CupsRig::CupsRig(e2e::CupsSetup setup)
{
    setup.filters = {FILTER_749, FILTER_847, CONVERTER};
    setup.cancelProgram = CANCEL_PROGRAM;
    setup.mimeFiles = {MIME_DIR "/morv.types", MIME_DIR "/morv.convs"};
    setup.postinst = POSTINST;
    // Reserves kJobsPerRig ids starting at firstJob_; the destructor removes one channel for each
    // id in exactly this range.
    setup.firstJobId = firstJob_ = e2e::distinctFirstJobId(kJobsPerRig);
    cups_ = std::make_unique<e2e::PrivateCups>(setup);
}

CupsRig::~CupsRig()
{
    cups_.reset();
    for (int job = firstJob_; job < firstJob_ + kJobsPerRig; ++job)
        testutil::removeChannel(job);
}

bool CupsRig::start(std::string &why)
{
    if (!cups_->start(why))
        return false;
    document_ = cups_->root() + "/document.pdf";
    std::ofstream(document_) << e2e::pdfDocument(e2e::testDocument());
    return true;
}

bool CupsRig::addQueue(const std::string &name, const std::string &uri, const std::string &ppdArg, std::string &why)
{
    std::vector<std::string> argv = {"lpadmin", "-p", name, "-E", "-v", uri};
    // A path is a PPD file, anything else the name of an installed one.
    argv.push_back(ppdArg.find('/') == 0 ? "-P" : "-m");
    argv.push_back(ppdArg);
    argv.push_back("-o");
    argv.push_back("printer-error-policy=abort-job");
    const e2e::CommandResult r = cups_->run(argv);
    if (r.status != 0)
        why = r.output;
    return r.status == 0;
}

int CupsRig::print(const std::string &queue, const std::vector<std::string> &options, std::string &why)
{
    return cups_->print(queue, document_, options, why);
}

std::string CupsRig::filterExit(int job) const
{
    const std::string tag = "[Job " + std::to_string(job) + "] PID ";
    std::istringstream log(cups_->errorLog());
    for (std::string line; std::getline(log, line);) {
        // Only lines that carry this job's tag and name the jbigtozql filter count.
        if (line.find(tag) == std::string::npos || line.find("jbigtozql") == std::string::npos)
            continue;
        for (const char *end : {"exited with", "stopped with", "crashed on", "terminated normally", "did not catch"})
            if (line.find(end) != std::string::npos)
                return line.substr(line.find(tag));
    }
    return "";
}

int CupsRig::awaitEnd(int job, double boundSeconds, Failures &f)
{
    // Canceled and every later IPP job state count as ended.
    auto ended = [](int s) { return s >= IPP_JSTATE_CANCELED; };
    if (!cups_->waitJob(job, ended, static_cast<int>(boundSeconds * 1000))) {
        std::ostringstream why;
        why << "job not ended within " << boundSeconds << " s (state " << cups_->jobState(job) << ")";
        f.push_back(why.str());
        cups_->run({"cancel", std::to_string(job)});
        // The result of this wait is not checked; the final state is read at the end.
        cups_->waitJob(job, ended, 60000);
    }
    // The filter may still be cleaning up after the scheduler's end of the
    // job (a cancellation runs to its end).
    std::string exit;
    // Polls at most 300 times, 100 ms apart, so about 30 s.
    for (int i = 0; i < 300 && (exit = filterExit(job)).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (exit.empty())
        f.push_back("no exit of the filter in the scheduler's log");
    else if (exit.find("exited with no errors") == std::string::npos)
        f.push_back("filter: " + exit);
    return cups_->jobState(job);
}

}  // namespace faults
