// Catches the message boxes that the code under test shows, while a test
// drives a window: each box is recorded when it shows and answered from
// inside its own event loop, so exec() returns at once and no test waits on
// a box.  A box is answered with the next button of answers() when one is
// queued, otherwise with its "确定" button, its OK button or its first
// button, in that order (a box without buttons is rejected).
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace setuptest {

struct CaughtBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList buttons;      // the buttons' texts
    bool modal = false;
    bool hasParent = false;
    bool fixedSize = false;   // fixed-size dialog window flags
};

// The button to press on a box: one of the standard buttons, or the one with
// this text.
struct BoxAnswer {
    BoxAnswer(QMessageBox::StandardButton b) : standard(b) {}   // NOLINT: implicit on purpose
    BoxAnswer(const QString &text) : text(text) {}                // NOLINT: implicit on purpose
    QMessageBox::StandardButton standard = QMessageBox::NoButton;
    QString text;
};

class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher() override;

    std::vector<CaughtBox> boxes;
    // The answers to the next boxes, one each, in order.
    std::deque<BoxAnswer> answers;
    // Runs while a box is up, before it is answered.
    std::function<void(const CaughtBox &)> onShow;

    QStringList texts() const;
    void clear() { boxes.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace setuptest
