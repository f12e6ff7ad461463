// The settings tool's message boxes: modal, one "确定" button.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace setupui {

void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);

}  // namespace setupui
