// Collects Qt's debug output while it lives.
#pragma once

#include <QString>
#include <QStringList>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &text) const;   // a line containing `text`
    int count(const QString &line) const;       // lines equal to `line`
};
