// How the launcher opens a tool: a dialog tool runs modally and is freed
// when it closes; a window tool is shown application-modal as a dialog and
// frees itself when it is closed.  Either way the launcher keeps no pointer
// to it and makes a new one for every press.
#pragma once

class QDialog;
class QWidget;

namespace setupui {

// exec() and delete; the dialog must have no parent.
int runToolDialog(QDialog *dialog);

// Qt::ApplicationModal, Qt::Dialog, Qt::WA_DeleteOnClose, show(); returns
// at once.
void showToolWindow(QWidget *window);

}  // namespace setupui
