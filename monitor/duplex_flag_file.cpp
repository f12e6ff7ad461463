#include "duplex_flag_file.h"

#include "locked_file.h"

#include <QDebug>

#include <sys/file.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace duplexflag {

namespace {

using namespace morv::lockedfile;

const QString kSeparator = QStringLiteral("->");




QStringList toLines(const std::string &content)
{
    QStringList lines = QString::fromUtf8(content.data(), static_cast<int>(content.size())).split('\n');
    // The last line ends with a line feed: its empty remainder is no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

}  // namespace

long long Line::jobId() const
{
    bool ok = false;
    const long long id = fields.value(0).toLongLong(&ok);
    return ok ? id : -1;
}

Line parseLine(const QString &text)
{
    return Line{text, text.split(kSeparator)};
}

ReadResult readLines(const QString &path, QStringList &lines)
{
    lines.clear();
    const QByteArray name = path.toLocal8Bit();
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::NotOpened;
    lock(fd, LOCK_SH);
    const std::string content = readAll(fd);
    close(fd);   // releases the lock
    lines = toLines(content);
    return ReadResult::Opened;
}

bool newestLineOf(const QStringList &lines, const QString &queue, Line &newest)
{
    bool found = false;
    for (const QString &text : lines) {
        const Line line = parseLine(text);
        if (!line.valid() || line.queue() != queue)
            continue;
        // Job ids are compared as numbers: "100" is newer than "99".
        if (!found || line.jobId() > newest.jobId()) {
            newest = line;
            found = true;
        }
    }
    return found;
}

bool codeOf(const Line &line, int &code)
{
    if (!line.text.contains(QStringLiteral("CODE=")))
        return false;
    code = line.text.split('=').value(1).toInt();
    return true;
}

QStringList confirmedLines(const QStringList &lines, const QString &queue, const QString &text)
{
    QStringList kept;
    Line newest;
    bool haveNewest = false;
    for (const QString &raw : lines) {
        if (raw.isEmpty())
            continue;
        const Line line = parseLine(raw);
        if (line.fields.size() < 2 || line.queue() != queue) {
            kept << raw;
            continue;
        }
        if (!line.valid())
            continue;   // a broken line of the queue goes
        if (!haveNewest || line.jobId() > newest.jobId()) {
            // The newest so far is taken out; one taken out before is
            // dropped with it (it was an older job of this queue).
            newest = line;
            haveNewest = true;
            continue;
        }
        kept << raw;
    }
    // Without a line of the queue there is no job to confirm: the line then
    // has an empty job id, which no filter reads and the next filter write
    // drops.
    const QString jobId = haveNewest ? newest.fields.value(0) : QString();
    kept << jobId + kSeparator + queue + kSeparator + QStringLiteral("CODE=") + text;
    return kept;
}

bool writeCode(const QString &path, const QString &queue, const QString &text)
{
    const QByteArray name = path.toLocal8Bit();
    const int fd = open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        qDebug() << "open state info file failed";
        return false;
    }
    lock(fd, LOCK_EX);
    const QStringList lines = confirmedLines(toLines(readAll(fd)), queue, text);
    std::string out;
    for (const QString &l : lines) {
        qDebug().noquote() << "write to file " + l;
        out += l.toUtf8().toStdString() + "\n";
    }
    bool ok = replaceAll(fd, out);
    if (close(fd) != 0)   // releases the lock
        ok = false;
    if (!ok)
        qDebug() << "write state info file failed";
    return ok;
}

}  // namespace duplexflag
