#include "duplex_flag_file.h"

#include "locked_file.h"
#include "monitor_timing.h"
#include "state_line.h"

#include <QDebug>

#include <sys/file.h>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace duplexflag {

namespace {

namespace lockedfile = morv::lockedfile;
namespace stateline = morv::stateline;

std::string fileName(const QString &path)
{
    return path.toLocal8Bit().toStdString();
}

bool lockBriefly(int fd, int how)
{
    return lockedfile::tryLockTimes(fd, how, monitor_timing::kFlagFileLockTries,
                                    monitor_timing::flagFileLockPauseMicros()) == lockedfile::LockResult::Locked;
}

}  // namespace

ReadResult newestCode(const QString &path, const QString &queue, int &code)
{
    const int fd = open(fileName(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::NotOpened;
    if (!lockBriefly(fd, LOCK_SH)) {
        close(fd);
        qDebug() << "state info file locked by another process, not read";
        return ReadResult::Locked;
    }
    std::string content;
    const bool whole = lockedfile::readWhole(fd, content);
    close(fd);   // releases the lock
    if (!whole) {
        qDebug() << "state info file could not be read whole, not used";
        return ReadResult::NotRead;
    }
    const std::vector<std::string> lines = stateline::lines(content);
    const std::optional<size_t> newest = stateline::newestLineOf(lines, queue.toStdString());
    if (!newest)
        return ReadResult::NoCode;
    const std::optional<int> found = stateline::codeOf(stateline::split(lines[*newest]));
    if (!found)
        return ReadResult::NoCode;
    code = *found;
    return ReadResult::Code;
}

std::vector<std::string> confirmedLines(const std::vector<std::string> &lines, const std::string &queue,
                                        const std::string &text)
{
    std::vector<std::string> kept;
    std::optional<stateline::Fields> newest;
    for (const std::string &raw : lines) {
        if (raw.empty())
            continue;
        const stateline::Fields line = stateline::split(raw);
        if (line.separators == 0 || line.queue != queue) {
            kept.push_back(raw);
            continue;
        }
        if (!line.complete())
            continue;   // a broken line of the queue goes
        if (!newest || stateline::jobNumber(line) > stateline::jobNumber(*newest)) {
            // The newest so far is taken out; one taken out before is
            // dropped with it (it was an older job of this queue).
            newest = line;
            continue;
        }
        kept.push_back(raw);
    }
    // Other lines of the newest job (a second line of the same job id, or
    // one whose job id reads as the same number) would stand before the
    // confirmation: the filter reads the first line of its job, the monitor
    // the first newest line of the queue, and the confirmation would be lost.
    if (newest) {
        const long long job = stateline::jobNumber(*newest);
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const std::string &raw) {
                                      const stateline::Fields f = stateline::split(raw);
                                      return stateline::isLineOfQueue(f, queue) && stateline::jobNumber(f) == job;
                                  }),
                   kept.end());
    }
    // Without a line of the queue there is no job to confirm: the line then
    // has an empty job id, which no filter reads and the next filter write
    // drops.
    kept.push_back(stateline::join(newest ? newest->jobId : std::string(), queue, stateline::codeText(text)));
    return kept;
}

bool writeCode(const QString &path, const QString &queue, const QString &text)
{
    const int fd = open(fileName(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        qDebug() << "open state info file failed";
        return false;
    }
    if (!lockBriefly(fd, LOCK_EX)) {
        close(fd);
        qDebug() << "state info file locked by another process, not written";
        return false;
    }
    std::string content;
    if (!lockedfile::readWhole(fd, content)) {
        // Rewriting from a partial read would lose the lines not read.
        close(fd);
        qDebug() << "state info file could not be read whole, not written";
        return false;
    }
    const std::vector<std::string> lines =
        confirmedLines(stateline::lines(content), queue.toStdString(), text.toStdString());
    std::string out;
    for (const std::string &l : lines) {
        qDebug().noquote() << "write to file " + QString::fromStdString(l);
        out += l + "\n";
    }
    bool ok = lockedfile::replaceAll(fd, out);
    if (close(fd) != 0)   // releases the lock
        ok = false;
    if (!ok)
        qDebug() << "write state info file failed";
    return ok;
}

}  // namespace duplexflag
