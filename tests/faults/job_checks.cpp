/*
 * Implements the checks run after each job: the printer's command transcript is searched backwards
 * for its last lock request, the job's key is probed for a semaphore set and a shared-memory
 * segment, and the print-files directory is listed for the job's file names. checkLeftovers adds
 * the lock check in front of checkNothingLeft, and each kind of leftover appends one failure
 * string to `out`. eventually polls a condition until a deadline.
 */
#include "job_checks.h"

#include "jobfiles.h"

#include <sys/sem.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace faults {

long pick(std::mt19937_64 &random, long lo, long hi)
{
    return std::uniform_int_distribution<long>(lo, hi)(random);
}

bool printerUnlocked(const std::vector<std::string> &commands)
{
    // The reverse search finds the last "LockPrinter?", so the unlock is looked for only after it:
    // {"LockPrinter?", "UnlockPrinter?", "LockPrinter?"} gives false.
    const auto lock = std::find(commands.rbegin(), commands.rend(), "LockPrinter?");
    if (lock == commands.rend())
        return true;
    return std::find(commands.rbegin(), lock, "UnlockPrinter?") != lock;
}

bool channelGone(int jobKey)
{
    // Size 0 and no flags only look up an existing object under the key, so both calls failing
    // means neither object is there.
    return semget(jobKey, 0, 0) < 0 && shmget(jobKey, 0, 0) < 0;
}

std::vector<std::string> jobFilesLeft(const std::string &printFilesDir, const std::string &jobId)
{
    std::vector<std::string> left;
    // The converter's process record is no page file: a killed converter
    // cannot take it away, and it never leads to another process.
    const std::string record = std::filesystem::path(jobfiles::pidRecordPath(printFilesDir, jobId)).filename().string();
    // With an error code, a missing or unreadable directory yields no entries instead of throwing,
    // so it counts as no files left.
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(printFilesDir, ec)) {
        const std::string name = e.path().filename().string();
        if (jobfiles::isJobFileName(name, jobId) && name != record)
            left.push_back(name);
    }
    return left;
}

void checkLeftovers(Failures &out, const std::vector<std::string> &commands, int jobKey,
                    const std::string &printFilesDir, const std::string &jobId)
{
    if (!printerUnlocked(commands))
        out.push_back("printer left locked");
    checkNothingLeft(out, jobKey, printFilesDir, jobId);
}

void checkNothingLeft(Failures &out, int jobKey, const std::string &printFilesDir, const std::string &jobId)
{
    if (!channelGone(jobKey))
        out.push_back("IPC object left");
    const std::vector<std::string> files = jobFilesLeft(printFilesDir, jobId);
    if (!files.empty())
        out.push_back("page file left (" + files.front() + ")");
}

bool eventually(const std::function<bool()> &done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check after the deadline lets a condition that came true during the final sleep
    // count; with `seconds` at or below 0 this is the only check.
    return done();
}

}  // namespace faults
