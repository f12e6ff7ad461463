#include "admin_password.h"

#include "locked_file.h"
#include "paths.h"

#include <QFile>
#include <QTextCodec>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace adminpassword {

namespace {

// The stored token of a password of 40 characters takes at most 216 bytes;
// whatever a user wrote into the shared file beyond this is not read.
constexpr size_t kReadLimit = 4096;

QByteArray readPrefix(int fd)
{
    QByteArray data;
    char buf[512];
    while (static_cast<size_t>(data.size()) < kReadLimit) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, static_cast<int>(n));
    }
    return data.left(static_cast<int>(kReadLimit));
}

QByteArray firstToken(const QByteArray &data)
{
    const QByteArray trimmed = data.trimmed();
    int end = 0;
    while (end < trimmed.size() && !QChar::isSpace(static_cast<unsigned char>(trimmed.at(end))))
        ++end;
    return trimmed.left(end);
}

}  // namespace

QString folderPath() { return QString::fromStdString(morv::binDir()) + QStringLiteral(".ad"); }
QString filePath() { return folderPath() + QStringLiteral("/.ppds_qzpdouble"); }

QByteArray encode(const QString &password) { return password.toUtf8().toBase64(); }

// Characters as a reader counts them: a character outside the Basic
// Multilingual Plane (two UTF-16 units) counts once.
int characterCount(const QString &password) { return password.toUcs4().size(); }

void createDefaultIfMissing()
{
    const QByteArray file = QFile::encodeName(filePath());
    struct stat st {};
    if (lstat(file.constData(), &st) == 0 || errno != ENOENT)
        return;
    // The package's installation makes both (root-owned folder); the tool
    // runs as an ordinary user and makes them only where it is allowed to,
    // with plain system calls and no shell.  The folder is 0755: every user
    // of the computer must reach the shared file.
    const QByteArray folder = QFile::encodeName(folderPath());
    if (mkdir(folder.constData(), 0755) == 0)
        chmod(folder.constData(), 0755);   // whatever the umask took away
    else if (errno != EEXIST)
        return;
    // 0666 as the installation makes it: one password for every user of the
    // computer.  This also means that any local user can change the
    // administrator password by rewriting the file.
    const int fd = open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return;   // made meanwhile by another process, or not allowed
    fchmod(fd, 0666);
    morv::lockedfile::lock(fd, LOCK_EX);
    // The default is written in the local 8-bit encoding; "6391" is the same
    // bytes in every one of them.
    QTextCodec *local = QTextCodec::codecForLocale();
    const QByteArray bytes = local ? local->fromUnicode(QString::fromLatin1(kDefaultPassword))
                                   : QByteArray(kDefaultPassword);
    morv::lockedfile::writeAll(fd, bytes.toBase64().toStdString());
    close(fd);
}

Check check(const QString &entered)
{
    createDefaultIfMissing();
    // Opened for reading and writing, as for a change: a file the user may
    // not change counts as broken.
    const int fd = openForChange();
    if (fd < 0)
        return Check::FileError;
    morv::lockedfile::lock(fd, LOCK_SH);
    const QByteArray data = readPrefix(fd);
    close(fd);
    QByteArray stored = QByteArray::fromBase64(firstToken(data));
    const int zero = stored.indexOf('\0');
    if (zero >= 0)
        stored.truncate(zero);
    return entered == QString::fromUtf8(stored) ? Check::Accepted : Check::Refused;
}

int openForChange()
{
    const QByteArray file = QFile::encodeName(filePath());
    const int fd = open(file.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool store(int fd, const QString &password)
{
    morv::lockedfile::lock(fd, LOCK_EX);
    const bool ok = morv::lockedfile::replaceAll(fd, encode(password).toStdString());
    morv::lockedfile::lock(fd, LOCK_UN);
    return ok;
}

}  // namespace adminpassword
