/*
 * Helpers the print-job tests share around a private scheduler. They build a CupsSetup with the
 * driver's programs and a first job id set apart for this scheduler, and they poll job states and
 * the scheduler's error log. They also check what a finished job leaves in the print-files
 * directory and in the IPC tables, where the job id is the key, and they pick a job's milestone
 * commands out of everything a simulated printer received. The functions share no state; each
 * reads a PrivateCups or the IPC tables when called.
 */
#include "e2e_jobs.h"

#include "ipc_cleanup.h"

#include <cups/ipp.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

namespace e2e {

CupsSetup driverSetup(int jobs)
{
    CupsSetup setup;
    setup.filters = {FILTER_749, FILTER_847, CONVERTER};
    setup.cancelProgram = CANCEL_PROGRAM;
    setup.mimeFiles = {MIME_DIR "/morv.types", MIME_DIR "/morv.convs"};
    setup.postinst = POSTINST;
    // The id block is reserved for `jobs` jobs, and removeChannels later sweeps the same span from
    // this first id.
    setup.firstJobId = distinctFirstJobId(jobs);
    return setup;
}

bool waitEnded(const PrivateCups &cups, int job, int ms)
{
    // Canceled, aborted and completed are the three IPP job states at or above
    // IPP_JSTATE_CANCELED, so any end of the job stops the wait.
    return cups.waitJob(job, [](int s) { return s >= IPP_JSTATE_CANCELED; }, ms);
}

bool waitCompleted(const PrivateCups &cups, int job, int ms)
{
    // The state is read again after the wait because an ended job may have been cancelled or
    // aborted rather than completed.
    return waitEnded(cups, job, ms) && cups.jobState(job) == IPP_JSTATE_COMPLETED;
}

std::vector<std::string> printFiles(const PrivateCups &cups)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(cups.printFilesDir()))
        names.push_back(e.path().filename().string());
    return names;
}

bool channelGone(int jobId)
{
    // A get with zero size and no flags fails only when no object exists under that key, so the
    // channel counts as gone only when both the semaphore set and the shared memory are missing.
    return semget(jobId, 0, 0) < 0 && shmget(jobId, 0, 0) < 0;
}

void removeChannels(int firstJob, int jobs)
{
    // A first job id of 0 or less stops the loop before its first step, so nothing is removed for
    // a scheduler that never got an id.
    for (int job = firstJob; firstJob > 0 && job < firstJob + jobs; ++job)
        testutil::removeChannel(job);
}

bool awaitJobLogLine(const PrivateCups &cups, int job, const std::string &text, double seconds)
{
    // The closing "] " keeps job 12 from matching the lines of job 123.
    const std::string jobTag = "[Job " + std::to_string(job) + "] ";
    auto logged = [&] {
        // The whole log is read again on each poll, every 20 ms, until the deadline.
        std::istringstream log(cups.errorLog());
        for (std::string line; std::getline(log, line);)
            if (line.find(jobTag) != std::string::npos && line.find(text) != std::string::npos)
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!logged()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void reportJobLog(const PrivateCups &cups)
{
    std::istringstream log(cups.errorLog());
    std::cerr << "---- error_log (jobs)\n";
    for (std::string line; std::getline(log, line);)
        if (line.find("[Job ") != std::string::npos && line.find("envp[") == std::string::npos)
            std::cerr << line << '\n';
    std::cerr << "----\n";
}

Milestones testDocumentMilestones(const std::vector<std::string> &commands, const std::vector<std::string> &start,
                                  const std::string &pageHeight)
{
    const std::vector<std::string> page = {"Resolution=600x600;", "MediaSize=na_a4_210x297mm;",
                                           "RasterObject.Width=4960;", pageHeight, "Event=EndofPlane;",
                                           "Event=EndOfPage;"};
    // Only these commands and the page commands count as milestones; every other command the
    // printer got is ignored, and repeats are kept in the order they came.
    std::vector<std::string> wanted = {"LockPrinter?", "OSVersion=Linux;", "Event=StartOfJob0;",
                                       "Event=StartOfJob;", "Event=EndOfJob;", "UnlockPrinter?"};
    wanted.insert(wanted.end(), page.begin(), page.end());
    Milestones m;
    for (const std::string &c : commands)
        if (std::find(wanted.begin(), wanted.end(), c) != wanted.end())
            m.seen.push_back(c);
    // Expected is the lock, the family's start, then the same six page commands twice (one run per
    // page of the two-page document), the end of the job and the unlock: 1 + start.size() + 12 + 2
    // entries.
    m.expected = {"LockPrinter?"};
    m.expected.insert(m.expected.end(), start.begin(), start.end());
    for (int p = 0; p < 2; ++p)
        m.expected.insert(m.expected.end(), page.begin(), page.end());
    m.expected.push_back("Event=EndOfJob;");
    m.expected.push_back("UnlockPrinter?");
    return m;
}

}  // namespace e2e
