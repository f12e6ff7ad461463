#include "process_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace jobfiles {

std::optional<ProcessRecord> recordOf(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return std::nullopt;
    // The command name (field 2) is in parentheses and may hold blanks and
    // parentheses itself: the fields after it start behind the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    rest >> state;   // field 3
    if (state.empty() || state == "Z" || state == "X" || state == "x")
        return std::nullopt;
    std::string skip;
    for (int field = 4; field < 22; ++field)
        rest >> skip;
    unsigned long long start = 0;
    if (!(rest >> start))
        return std::nullopt;
    return ProcessRecord{pid, start};
}

bool isRunning(const ProcessRecord &record)
{
    const auto now = recordOf(record.pid);
    return now && now->startTime == record.startTime;
}

std::string formatRecord(const ProcessRecord &record)
{
    return std::to_string(record.pid) + " " + std::to_string(record.startTime);
}

std::optional<ProcessRecord> parseRecord(const std::string &text)
{
    std::istringstream in(text);
    long long pid = 0;
    unsigned long long start = 0;
    // A number beyond pid_t is no process id: cut to pid_t it would name
    // another process (or, negative, a process group).
    if (!(in >> pid >> start) || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return ProcessRecord{static_cast<pid_t>(pid), start};
}

bool writeRecord(const std::string &path, const ProcessRecord &record)
{
    // One short write: a reader sees the whole line or an empty file.
    const std::string line = formatRecord(record) + "\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return close(fd) == 0 && written;
}

std::optional<ProcessRecord> readRecord(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    return parseRecord(line);
}

}  // namespace jobfiles
