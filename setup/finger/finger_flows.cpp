// The user's actions of the fingerprint window: refresh, register, verify,
// delete one, delete all, and the fingerprint printing switch.
#include "finger.h"

#include "finger_session.h"
#include "message_box.h"
#include "ui_finger.h"

#include <QMessageBox>

namespace {

using namespace fingertables;

// Refresh flow: up to ten FingerName? requests, 1000 ms apart.
const int kRefreshCycles = 10;
const int kRefreshWaitMs = 1000;
// Longest accepted new name, in characters.
const int kMaxNameLength = 20;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void inform(QWidget *parent, const char *title, const QString &message)
{
    setupui::showMessage(parent, QMessageBox::Information, text(title), message);
}

// A name travels inside a command ("RegisterFinger=" NAME ";") and comes
// back in the "-"-separated list: ";", "?" and "=" would end the command
// early and start others in the printer's command stream, "-" would split
// the name in the list so that it could never be deleted on its own.
bool safeName(const QString &name)
{
    for (QChar c : {QChar(';'), QChar('?'), QChar('='), QChar('-')})
        if (name.contains(c))
            return false;
    return true;
}

// For example, a name of 21 Chinese characters is refused, and so is a name of 20 that holds a
// '-'.
bool acceptableName(const QString &name)
{
    // Characters, not UTF-16 units: a character outside the basic plane
    // counts once.
    return !name.isEmpty() && name.toUcs4().size() <= kMaxNameLength && safeName(name);
}

// The names of a "6007" answer as the list shows them.
QList<QByteArray> listedNames(QByteArray answer)
{
    // Parses like refreshList: the last byte is dropped, the first five are skipped and the rest
    // is split on '-'. The result is compared with a new name byte for byte in UTF-8.
    answer.chop(1);
    return answer.mid(5).split('-');
}

bool askToDelete(QWidget *parent, const QString &question)
{
    // Only an explicit Ok counts as consent; any other result means nothing is deleted.
    return QMessageBox::question(parent, text("删除指纹确认"), question, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

}  // namespace

void Finger::on_modFinger_clicked()
{
    Session link(*this);
    if (!link.isOpen())
        return;
    // A printer that does not become ready ends the refresh before any list request.
    if (!checkStatus()) {
        ui->information->setText(text("打印机错误"));
        inform(this, "提示", text("刷新失败，请重试!"));
        return;
    }
    for (int cycle = 0; cycle < kRefreshCycles; ++cycle) {
        const QByteArray answer = writeAndReadPrinter("FingerName?");
        // On the first 6007 answer, the lists are refilled and the name field is cleared. After
        // ten failures, the page stays marked as failed.
        if (answer.startsWith("6007")) {
            ui->information->setText(text("刷新成功！"));
            ui->addName->clear();
            refreshList(answer);
            return;
        }
        ui->information->setText(text("刷新失败！"));
        repaint();
        wait(kRefreshWaitMs);
    }
}

void Finger::on_addFinger_clicked()
{
    Session link(*this);
    if (!link.isOpen())
        return;
    const QString name = ui->addName->text();
    // The name is checked before any command is sent, so a bad name costs no printer traffic.
    if (!acceptableName(name)) {
        inform(this, "提示", text("请输入正确的名称！"));
        return;
    }
    if (!checkStatus()) {
        ui->information->setText(text("打印机链接忙，请重试"));
        return;
    }
    const QByteArray list = writeAndReadPrinter("FingerName?");
    ui->information->setText(text("注册请输入姓名"));
    // A duplicate is detected only by identical UTF-8 bytes.
    if (listedNames(list).contains(name.toUtf8())) {
        inform(this, "提示", text("名称") + name + text("已存在！"));
        ui->addName->clear();
        return;
    }
    const QByteArray start = writeAndReadPrinter("RegisterFinger=" + name.toUtf8() + ";");
    // An answer of 6002 starts the waiting table. Any other answer, including a send or read
    // error, goes to the refused table together with that same answer.
    runPolling(kRegisterFlow, start.startsWith("6002") ? kRegisterWaiting : kRegisterRefused, start,
               ui->information, name);
}

void Finger::on_ensureFinger_clicked()
{
    Session link(*this);
    if (!link.isOpen())
        return;
    ui->information->setText(text("请放手指！"));
    if (!checkStatus()) {
        inform(this, "提示", text("打印机忙，请稍候重试"));
        return;
    }
    ui->information->setText(text("请放手指"));
    const QByteArray start = writeAndReadPrinter("IdentifyFinger?");
    repaint();
    // Without 6002 there is no polling: the one matching refused row is applied to the first
    // answer, and its waitMs is waited before returning.
    if (start.startsWith("6002")) {
        runPolling(kVerifyFlow, kVerifyWaiting, start, ui->information, QString());
    } else {
        const Row &row = match(kVerifyRefused, start);
        apply(row, ui->information, QString(), start);
        wait(row.waitMs);
    }
}

void Finger::on_delFinger_clicked()
{
    Session link(*this);
    if (!link.isOpen())
        return;
    const QString name = ui->listName_2->currentText();
    // Confirmation is asked before both the name check and the status check.
    if (!askToDelete(this, text("您是否要删除") + name + text("的指纹？")))
        return;
    // A name from the printer's list is sent back in a command: one that
    // would break the command stream is not sent (see safeName).
    if (!safeName(name)) {
        inform(this, "提示", text("请输入正确的名称！"));
        return;
    }
    if (!checkStatus()) {
        inform(this, "提示", text("打印机忙，请稍候重试"));
        return;
    }
    const QByteArray start = writeAndReadPrinter("DeleteSingleFinger=" + name.toUtf8() + ";");
    // An answer of 6180 means the deletion is under way and is polled; any other answer goes to
    // the refused table.
    runPolling(kDeleteOneFlow, start.startsWith("6180") ? kDeleteOneUnderWay : kDeleteOneRefused, start,
               ui->information2, name);
}

void Finger::on_delAllFingers_clicked()
{
    Session link(*this);
    if (!link.isOpen())
        return;
    if (!askToDelete(this, text("您是否要删除全部的指纹？")))
        return;
    if (!checkStatus()) {
        inform(this, "提示", text("打印机忙，请稍候重试！"));
        return;
    }
    const QByteArray start = writeAndReadPrinter("DeleteAllFinger?");
    // Makes the same choice as for one name, with the table pair for all names and no name passed.
    runPolling(kDeleteAllFlow, start.startsWith("6180") ? kDeleteAllUnderWay : kDeleteAllRefused, start,
               ui->information2, QString());
}

void Finger::on_open_clicked(bool checked)
{
    chooseSwitch(checked, true);
}

void Finger::on_close_clicked(bool checked)
{
    chooseSwitch(checked, false);
}

void Finger::chooseSwitch(bool checked, bool turnOn)
{
    Session link(*this);
    // Unchecking changes nothing. Checking one of the two buttons disables it, enables the other
    // and enables the switch command, and this happens only when the link opens.
    if (!link.isOpen() || !checked)
        return;
    (turnOn ? ui->open : ui->close)->setEnabled(false);
    (turnOn ? ui->close : ui->open)->setEnabled(true);
    ui->identifySwitch->setEnabled(true);
}

void Finger::on_identifySwitch_clicked()
{
    Session link(*this);
    if (!link.isOpen())
        return;
    // A printer that is not ready only gets a notice; the switch command is still sent below.
    if (!checkStatus())
        inform(this, "提示", text("打印机忙，请稍候……"));
    // The command follows whichever of the two buttons is checked; with neither checked, the user
    // only gets a prompt.
    if (ui->open->isChecked())
        switchFunction("StartFinger=On;", "打印机指纹识别功能已打开!");
    else if (ui->close->isChecked())
        switchFunction("StartFinger=Off;", "打印机指纹识别功能已关闭!");
    else
        inform(this, "提示", text("请选择操作!"));
}

void Finger::switchFunction(const QByteArray &cmd, const char *doneText)
{
    // The button is disabled before sending, so another switch needs a new choice through
    // chooseSwitch.
    ui->identifySwitch->setEnabled(false);
    // Success means the command was written; the printer's answer is not read.
    if (onlyWriteToPrinter(cmd))
        inform(this, "提示", text(doneText));
    else
        setupui::showMessage(this, QMessageBox::Information, text("错误"), text("打印机被占用请稍候再试!"));
}
