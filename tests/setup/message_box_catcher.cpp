/*
 * Records each QMessageBox as it is shown and answers it, through an event filter that the catcher
 * installs on the whole application for its lifetime. On a box's Show event the filter copies its
 * icon, title, texts, modality, parent and fixed-size flag into boxes, runs onShow, then picks a
 * button: the next queued answer, otherwise the "确定" button, the OK button or the first button.
 * The press is queued, not done in the filter, so it runs inside the box's exec() loop.
 */
#include "message_box_catcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

namespace setuptest {

namespace {

// A standard button takes precedence over text; a text that matches no button gives null.
QAbstractButton *buttonFor(QMessageBox *box, const BoxAnswer &answer)
{
    if (answer.standard != QMessageBox::NoButton)
        return box->button(answer.standard);
    for (QAbstractButton *b : box->buttons())
        if (b->text() == answer.text)
            return b;
    return nullptr;
}

}  // namespace

MessageBoxCatcher::MessageBoxCatcher()
{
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

    QAbstractButton *press = nullptr;
    // A queued answer is used up even when it matches no button; the box is then rejected.
    if (!answers.empty()) {
        press = buttonFor(box, answers.front());
        answers.pop_front();
    } else {
        press = buttonFor(box, BoxAnswer(QStringLiteral("确定")));
        if (!press)
            press = box->button(QMessageBox::Ok);
        if (!press && !box->buttons().isEmpty())
            press = box->buttons().first();
    }
    // Answered from the box's own event loop, once exec() has started it.
    QPointer<QAbstractButton> button(press);
    QPointer<QMessageBox> shown(box);
    QMetaObject::invokeMethod(this, [button, shown] {
        if (button)
            button->click();
        else if (shown)
            shown->reject();
    }, Qt::QueuedConnection);
    // Returning false lets the Show event go on, so the box still appears and its exec() loop
    // starts.
    return false;
}

}  // namespace setuptest
