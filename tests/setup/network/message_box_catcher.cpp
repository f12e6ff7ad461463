/*
 * Records each QMessageBox as it is shown, then answers it. An application-wide event filter lives
 * exactly as long as the catcher. On the Show event the box's details are copied into boxes and
 * onShow runs. A queued call then clicks the box's first button, or rejects the box if it has
 * none, from inside the box's own exec() loop.
 */
#include "message_box_catcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>

MessageBoxCatcher::MessageBoxCatcher()
{
    // Installed on the application, so boxes that have no parent are seen too.
    qApp->installEventFilter(this);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    qApp->removeEventFilter(this);
}

QStringList MessageBoxCatcher::texts() const
{
    QStringList out;
    for (const CaughtBox &box : boxes)
        out << box.text;
    return out;
}

bool MessageBoxCatcher::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (!box || event->type() != QEvent::Show)
        return false;
    CaughtBox caught;
    caught.icon = box->icon();
    caught.title = box->windowTitle();
    caught.text = box->text();
    for (QAbstractButton *button : box->buttons())
        caught.buttons << button->text();
    caught.modal = box->isModal();
    caught.hasParent = box->parentWidget() != nullptr;
    caught.fixedSize = box->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
    boxes.push_back(caught);
    if (onShow)
        onShow(caught);
    // Answered from the box's own event loop, once exec() has started it.
    QMetaObject::invokeMethod(box, [box] {
        if (!box->buttons().isEmpty())
            box->buttons().first()->click();
        else
            box->reject();
    }, Qt::QueuedConnection);
    // Returning false lets the Show event through, so the box appears and its exec() loop runs as
    // usual.
    return false;
}
