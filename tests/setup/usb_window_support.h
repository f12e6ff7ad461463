// What the tests of the settings tool's USB windows (fingerprint, margin)
// share besides the settings tool's test environment (setup_test_env.h) and
// the message box catcher (message_box_catcher.h): the fast clock, and the
// texts a status line showed each time the window repainted it.
#pragma once

#include "qt_test_env.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;

namespace setuptest {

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
inline bool eventually(const std::function<bool()> &condition)
{
    return qttest::waitUntil(condition, 2000);
}

}  // namespace setuptest
