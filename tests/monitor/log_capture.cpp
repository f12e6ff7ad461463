/*
 * Installs a Qt message handler that appends each message to one process-wide list under a mutex,
 * for as long as a LogCapture lives; the destructor puts the previous handler back.
 */
#include "log_capture.h"

#include <QtGlobal>

#include <mutex>

namespace {

std::mutex g_mu;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard<std::mutex> lock(g_mu);
    g_lines << message;
}

}  // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(g_mu);
    // Every new capture starts from an empty list.
    g_lines.clear();
    g_previous = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(g_mu);
    return g_lines;
}

bool LogCapture::contains(const QString &text) const
{
    for (const QString &l : lines())
        if (l.contains(text))
            return true;
    return false;
}

int LogCapture::count(const QString &line) const
{
    int n = 0;
    for (const QString &l : lines())
        if (l.trimmed() == line)
            ++n;
    return n;
}
