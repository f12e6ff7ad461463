// What the tests of the settings tool's USB windows (fingerprint, margin)
// share besides the settings tool's test environment (setup_test_env.h):
// the fast clock, the message boxes the window shows (caught and answered
// while the window waits in them, questions included), and the texts a
// status line showed each time the window repainted it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace setuptest {

// The settings tool's test environment (setup_test_env.h) and the fast
// clock (MORV_TIME_SCALE, unless the caller set one).  Call first in main.
// Returns the base directory.
std::string setUpEnvironment();

struct ShownBox {
    QString title;
    QString text;
    QString line;   // the watched status line while the box was up
    bool operator==(const ShownBox &o) const { return title == o.title && text == o.text; }
};

// Catches every modal message box of this process: records it and presses
// "确定" (OK), or for a question the next button of answers() (OK when none
// is queued).
class BoxCatcher : public QObject {
public:
    BoxCatcher();
    std::vector<ShownBox> boxes;
    std::deque<bool> answers;          // questions: true OK, false Cancel
    QLabel *watchedLine = nullptr;     // recorded with each box
    QStringList texts() const;

private:
    void look();
    QTimer timer_;
};

// The texts a label showed at its repaints, each change once.
class LineRecorder : public QObject {
public:
    explicit LineRecorder(QLabel *label);
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QObject *label_;   // compared only: the label may be on its way out
};

// True once `condition` holds, checked for up to two seconds while the
// event loop runs.
bool eventually(const std::function<bool()> &condition);

}  // namespace setuptest
