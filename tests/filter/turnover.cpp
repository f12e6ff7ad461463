#include "turnover.h"

#include "locked_file.h"

#include <sys/file.h>

#include <chrono>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

bool isJobLine(const std::string &line, const std::string &job)
{
    return line.compare(0, job.size() + 2, job + "->") == 0;
}

}  // namespace

TurnOverUser::TurnOverUser(std::string flagFile, std::string jobId) : file_(std::move(flagFile)), job_(std::move(jobId))
{
    thread_ = std::thread([this] {
        while (!stop_) {
            std::string line = lineOf(file_, job_);
            if (line.size() > 9 && (line.substr(line.size() - 9) == "CODE=4444" ||
                                    line.substr(line.size() - 9) == "CODE=4477")) {
                seen_ = line.substr(line.size() - 4);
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

std::string TurnOverUser::requestSeen() const { return confirmed_ ? seen_ : std::string(); }

std::string TurnOverUser::lineOf(const std::string &flagFile, const std::string &jobId)
{
    int fd = open(flagFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    morv::lockedfile::lock(fd, LOCK_SH);
    std::string content = morv::lockedfile::readAll(fd);
    close(fd);
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line))
        if (isJobLine(line, jobId))
            return line;
    return "";
}

bool TurnOverUser::confirm(const std::string &flagFile, const std::string &jobId)
{
    int fd = open(flagFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    morv::lockedfile::lock(fd, LOCK_EX);
    std::istringstream in(morv::lockedfile::readAll(fd));
    std::string out, line;
    while (std::getline(in, line)) {
        if (isJobLine(line, jobId)) {
            size_t last = line.rfind("->");
            line = line.substr(0, last + 2) + "CODE=7777";
        }
        out += line + "\n";
    }
    bool ok = morv::lockedfile::replaceAll(fd, out);
    close(fd);
    return ok;
}
