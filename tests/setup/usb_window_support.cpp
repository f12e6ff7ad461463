#include "usb_window_support.h"

#include "setup_test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>

#include <cstdlib>

namespace setuptest {

std::string setUpEnvironment()
{
    const std::string base = setUp().base;
    setenv("MORV_TIME_SCALE", "0.001", 0);
    return base;
}

BoxCatcher::BoxCatcher()
{
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start();
}

void BoxCatcher::look()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    boxes.push_back({box->windowTitle(), box->text(), watchedLine ? watchedLine->text() : QString()});
    QAbstractButton *press = box->button(QMessageBox::Ok);
    if (box->button(QMessageBox::Cancel)) {
        const bool ok = answers.empty() ? true : answers.front();
        if (!answers.empty())
            answers.pop_front();
        press = box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel);
    }
    if (!press && !box->buttons().isEmpty())
        press = box->buttons().first();
    if (press)
        press->click();
    else
        box->done(0);
}

QStringList BoxCatcher::texts() const
{
    QStringList out;
    for (const ShownBox &b : boxes)
        out << b.text;
    return out;
}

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

bool eventually(const std::function<bool()> &condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 2000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace setuptest
