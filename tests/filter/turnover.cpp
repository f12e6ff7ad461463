/*
 * A background thread, started by the constructor, reads this job's line from the flag file about
 * once a millisecond. When the line's code is one of the two turn-over requests, the thread stores
 * that code, rewrites the job's line to the turned-over code, and ends. The destructor sets stop_
 * and joins, so it also waits for a confirmation already under way.
 */
#include "turnover.h"

#include "locked_file.h"
#include "state_line.h"

#include <sys/file.h>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace stateline = morv::stateline;

TurnOverUser::TurnOverUser(std::string flagFile, std::string jobId) : file_(std::move(flagFile)), job_(std::move(jobId))
{
    // The thread returns after the first request it finds, whether or not the rewrite worked, so a
    // job is answered at most once.
    thread_ = std::thread([this] {
        while (!stop_) {
            const std::optional<int> code = stateline::codeOf(stateline::split(lineOf(file_, job_)));
            if (code == stateline::kTurnOverShortEdge || code == stateline::kTurnOverLongEdge) {
                // seen_ is written before the atomic confirmed_ is stored, so a caller that sees
                // confirmed_ true also sees the code.
                seen_ = std::to_string(*code);
                confirmed_ = confirm(file_, job_);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

TurnOverUser::~TurnOverUser()
{
    stop_ = true;
    thread_.join();
}

// Stays empty while no rewrite has succeeded, even when a request was seen.
std::string TurnOverUser::requestSeen() const { return confirmed_ ? seen_ : std::string(); }

std::string TurnOverUser::lineOf(const std::string &flagFile, const std::string &jobId)
{
    int fd = open(flagFile.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing or unopenable file counts as no line, and polling goes on.
    if (fd < 0)
        return "";
    morv::lockedfile::lock(fd, LOCK_SH);
    std::string content = morv::lockedfile::readAll(fd);
    close(fd);
    for (const std::string &line : stateline::lines(content))
        if (stateline::isLineOfJob(line, jobId))
            return line;
    return "";
}

bool TurnOverUser::confirm(const std::string &flagFile, const std::string &jobId)
{
    int fd = open(flagFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    morv::lockedfile::lock(fd, LOCK_EX);
    std::string out;
    // Each line of the job is rewritten and the other lines are copied unchanged; every line gets
    // a newline.
    for (std::string line : stateline::lines(morv::lockedfile::readAll(fd))) {
        if (stateline::isLineOfJob(line, jobId)) {
            const stateline::Fields f = stateline::split(line);
            line = stateline::join(f.jobId, f.queue, stateline::codeText(stateline::kTurnedOver));
        }
        out += line + "\n";
    }
    bool ok = morv::lockedfile::replaceAll(fd, out);
    close(fd);
    return ok;
}
