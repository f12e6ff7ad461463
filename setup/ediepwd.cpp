/*
 * Takes a new administrator password twice, checks it against the adminpassword length rules, and
 * stores it through a descriptor opened before any check, so the file is rewritten only after
 * every check has passed. If the file cannot be opened or the store fails, the dialog closes with
 * a notice. A refused entry keeps the dialog open with both fields cleared.
 */
#include "ediepwd.h"

#include "admin_password.h"
#include "message_box.h"
#include "ui_ediepwd.h"

#include <QEvent>

#include <unistd.h>

ediepwd::ediepwd(QWidget *parent) : QDialog(parent), ui(new Ui::ediepwd)
{
    ui->setupUi(this);
}

ediepwd::~ediepwd() { delete ui; }

void ediepwd::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void ediepwd::refuse(const QString &message)
{
    setupui::showMessage(this, QMessageBox::Critical, tr("错误"), message);
    // Both fields are emptied so the next attempt starts from two fresh entries.
    ui->pssdedit->clear();
    ui->pssdedit2->clear();
}

void ediepwd::on_ok_clicked()
{
    // Opened first, without truncating it: a refused attempt leaves the
    // stored password as it was.
    const int fd = adminpassword::openForChange();
    if (fd < 0) {
        setupui::showMessage(this, QMessageBox::Information, tr("提示"), tr("文件丢失，请重新安装!"));
        close();
        return;
    }
    const QString password = ui->pssdedit->text();
    const QString again = ui->pssdedit2->text();
    const int length = adminpassword::characterCount(password);
    QString refusal;
    // The first failing check wins, in this order: empty, too long, too short, mismatch; for
    // example, 41 characters give the too-long message even when the second field also differs.
    if (password.isEmpty())
        refusal = tr("输入密码为空!");
    else if (length > adminpassword::kMaxLength)
        refusal = tr("输入密码过长!");
    else if (length < adminpassword::kMinLength)
        refusal = tr("输入密码过短!");
    else if (password != again)
        refusal = tr("两次输入密码不同，请重新输入!");
    if (!refusal.isEmpty()) {
        ::close(fd);
        refuse(refusal);
        return;
    }
    const bool stored = adminpassword::store(fd, password);
    ::close(fd);
    if (!stored) {
        // A full disk or an I/O error: the password may not have been kept.
        setupui::showMessage(this, QMessageBox::Information, tr("提示"), tr("文件丢失，请重新安装!"));
        close();
        return;
    }
    setupui::showMessage(this, QMessageBox::Information, tr("提示"), tr("密码修改成功，请使用新密码!"));
    close();
}

void ediepwd::on_cancel_clicked()
{
    hide();
    close();
}
