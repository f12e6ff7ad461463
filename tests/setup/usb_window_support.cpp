#include "usb_window_support.h"

#include <QEvent>
#include <QLabel>

namespace setuptest {

LineRecorder::LineRecorder(QLabel *label) : label_(label)
{
    label->installEventFilter(this);
}

bool LineRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // A label being destroyed is no QLabel any more: qobject_cast says so.
    const auto *label = watched == label_ ? qobject_cast<const QLabel *>(watched) : nullptr;
    if (label && event->type() == QEvent::Paint) {
        const QString now = label->text();
        if (texts.isEmpty() || texts.last() != now)
            texts << now;
    }
    return false;
}

}  // namespace setuptest
