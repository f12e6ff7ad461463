/*
 * Shows a modal box under `parent` whose only button is "确定", and returns once the user closes it.
 */
#include "message_box.h"

#include <QPushButton>

namespace setupui {

void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace setupui
