// Collects what the code under test writes to Qt's debug output.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &line) const { return lines().contains(line); }   // a line equal to `line`
    bool containsText(const QString &text) const;                                // a line containing `text`
    int count(const QString &line) const;   // lines equal to `line`, surrounding blanks aside
    void clear();

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message);
    static LogCapture *current_;
    QtMessageHandler previous_;
    mutable std::mutex mu_;
    QStringList lines_;
};
