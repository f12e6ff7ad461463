/*
 * Routes Qt's debug output into an in-memory list of lines that tests can query. The constructor
 * records the object in the static current_ and installs collect as Qt's message handler. The
 * destructor puts back the handler that was there before and clears current_. collect appends each
 * message under the mutex, and every query works on a copy taken by lines() under that same mutex,
 * so no lock is held while searching.
 */
#include "log_capture.h"

LogCapture *LogCapture::current_ = nullptr;

LogCapture::LogCapture()
{
    current_ = this;
    // The old handler is kept so the destructor can restore it; messages are not passed on to it
    // while the capture is active.
    previous_ = qInstallMessageHandler(&LogCapture::collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    current_ = nullptr;
}

void LogCapture::collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // A message that arrives after the destructor has cleared current_ is dropped instead of
    // written through a dangling pointer.
    if (!current_)
        return;
    std::lock_guard<std::mutex> lock(current_->mu_);
    current_->lines_.append(message);
}

QStringList LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(mu_);
    // Returns a copy, so callers can iterate without holding the lock while collect keeps
    // appending.
    return lines_;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(mu_);
    lines_.clear();
}

bool LogCapture::containsText(const QString &text) const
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
