/*
 * Hands a tool to Qt, either blocking until it closes or returning at once.
 */
#include "tool_window.h"

#include <QDialog>

#include <memory>

namespace setupui {

int runToolDialog(QDialog *dialog)
{
    // Freed on return, even if exec() throws.
    const std::unique_ptr<QDialog> owned(dialog);
    return owned->exec();
}

void showToolWindow(QWidget *window)
{
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowFlags(Qt::Dialog);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

}  // namespace setupui
