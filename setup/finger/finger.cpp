/*
 * Sets up the window, chooses the printer, handles the link and the administrator unlock, and
 * holds the helpers that the flows in the other file share. The constructor fills the printer
 * combo box. Choosing an entry builds a Printer and aims the usb member at it, and every later
 * exchange goes through that same member. The administrator check sets adminVerified, which
 * enables the flow controls and lets the tab switch leave the first page. checkStatus and
 * refreshList parse the printer's text answers for the flows.
 */
#include "finger.h"

#include "admin_password.h"
#include "clock.h"
#include "ediepwd.h"
#include "message_box.h"
#include "printer.h"
#include "printer_factory.h"
#include "printer_link.h"
#include "ui_finger.h"

#include <QCloseEvent>
#include <QDebug>

#include <cstring>

namespace {

// Readiness check: at most five Status? polls, with 1000 ms waited after each one that is not
// ready, so a printer that never becomes ready costs five polls and five waits.
const int kStatusCycles = 5;
const int kStatusWaitMs = 1000;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const char kLinkFailed[] = "查找打印机失败，请检查打印机USB连接!";

// Status answers of the readiness check, in the order they are tested.
struct StatusRow {
    const char *code;   // beginning of the answer; "" matches only an empty answer
    const char *line;   // informationAdmin; nullptr leaves it
    bool ready;
};
// The first matching row wins. An answer that matches no row changes no label and counts as a
// cycle that is not ready.
const StatusRow kStatusRows[] = {
    {"0001", "打印机连接成功！", true},
    {"1003", "打印机正在预热请稍候！", false},
    {"0003", "打印机忙，请稍候……", false},
    {"", "正在连接打印机……", false},
};

}  // namespace

Finger::Finger(QWidget *parent) : QDialog(parent), ui(new Ui::Finger), pwd(nullptr)
{
    ui->setupUi(this);
    // The dialog is parented to this window, so Qt deletes it with the window; the destructor does
    // not delete it.
    pwd = new ediepwd(this);
    // The window shows itself here, before the launcher's exec(); exec() on a
    // window that is already visible does not make it modal, so the
    // modality is set before it first shows and the launcher stays blocked
    // while the window is open.
    setWindowModality(Qt::ApplicationModal);
    show();
    // Filling the combo box makes it select its first entry, which runs the index-changed slot and
    // so builds the printer before any button is used.
    serchDevices();
    ui->informationAdmin->setText(text("请验证管理员身份"));
}

Finger::~Finger()
{
    // The link is released here too, for a window destroyed without going through closeEvent.
    if (linkOpen)
        releaseLink();
    delete ui;
}

void Finger::serchDevices()
{
    const QStringList devices = usb.getConnectedDevices();
    ui->comboBox_printer->clear();
    // With no device, the password field and the unlock button are disabled, so the window cannot
    // be unlocked.
    if (devices.isEmpty()) {
        ui->informationAdmin->setText(text("没有连接的MORV设备"));
        ui->adminButton->setEnabled(false);
        ui->pssd->setEnabled(false);
        return;
    }
    ui->comboBox_printer->addItems(devices);
}

void Finger::on_comboBox_printer_currentIndexChanged(int index)
{
    const QString name = ui->comboBox_printer->itemText(index);
    // clear() in serchDevices emits an index of -1, whose item text is empty; nothing is built for
    // it.
    if (name.isEmpty())
        return;
    // The previous Printer is deleted when the new one replaces it. A null result leaves printer
    // empty and the link not aimed.
    printer.reset(PrinterFactory::createPrinter(name));
    if (!printer) {
        ui->informationAdmin->setText(text("未适配的打印机"));
        return;
    }
    qDebug() << "printername is :" << printer->name;
    qDebug() << "printer->PID is :" << printer->PID;
    printerlink::aim(usb, *printer);
}

bool Finger::openLink()
{
    if (usb.initDevice() != usb_communicate::kOk) {
        ui->informationAdmin->setText(text(kLinkFailed));
        return false;
    }
    // Only a successful initDevice sets linkOpen, which the destructor and closeEvent consult
    // before releasing.
    linkOpen = true;
    return true;
}

void Finger::releaseLink()
{
    usb.releaseDevice();
    linkOpen = false;
}

QByteArray Finger::writeAndReadPrinter(QByteArray cmd)
{
    return printerlink::exchange(usb, cmd);
}

bool Finger::onlyWriteToPrinter(QByteArray cmd)
{
    // A sendCmd result of 0 is taken as sent; any answer is left unread.
    return usb.sendCmd(reinterpret_cast<unsigned char *>(cmd.data()), static_cast<std::uint32_t>(cmd.size())) == 0;
}

bool Finger::checkStatus()
{
    for (int cycle = 0; cycle < kStatusCycles; ++cycle) {
        const QByteArray answer = writeAndReadPrinter("Status?");
        for (const StatusRow &row : kStatusRows) {
            // An empty code matches only an empty answer, so startsWith("") cannot make the last
            // row catch every answer. A row that is not ready ends the search for this cycle.
            if (*row.code ? answer.startsWith(row.code) : answer.isEmpty()) {
                ui->informationAdmin->setText(text(row.line));
                if (row.ready)
                    return true;
                break;
            }
        }
        // Repaints at once so the new label shows before the wait.
        repaint();
        wait(kStatusWaitMs);
    }
    ui->informationAdmin->setText(text("打印机连接失败"));
    return false;
}

void Finger::refreshList(QByteArray answer)
{
    // Any answer that does not start with 6007 leaves both lists as they were and marks both pages
    // as failed.
    if (!answer.startsWith("6007")) {
        ui->information->setText(text("刷新失败"));
        ui->information2->setText(text("刷新失败"));
        return;
    }
    ui->listName->clear();
    ui->listName_2->clear();
    // Drops the last byte and skips the first five (the code and the byte after it). For example,
    // 13 bytes made of 6007, one byte, Ann-Bob and one last byte give the names Ann and Bob and a
    // count of 2. A bare five-byte answer gives a count of 0.
    answer.chop(1);
    const QList<QByteArray> names = answer.mid(5).split('-');
    const int count = answer.size() == 5 ? 0 : names.size();
    ui->lcdNumber->show();
    ui->lcdNumber->display(count);
    ui->lcdNumber_2->display(count);
    for (const QByteArray &name : names) {
        // A name is shown only up to its first NUL byte, if it has one.
        const QString shown = QString::fromUtf8(name.constData(), static_cast<int>(strnlen(name.constData(), name.size())));
        ui->listName->addItem(shown);
        ui->listName_2->addItem(shown);
    }
    repaint();
}

void Finger::on_adminButton_clicked()
{
    if (!usb.checkUSBDevice()) {
        ui->informationAdmin->setText(text(kLinkFailed));
        return;
    }
    // check creates the default file when it is missing. FileError means the file could not be
    // opened for reading and writing, and the window then closes.
    const adminpassword::Check result = adminpassword::check(ui->pssd->text());
    if (result == adminpassword::Check::FileError) {
        setupui::showMessage(this, QMessageBox::Information, text("错误"), text("配置文件错误!"));
        close();
        return;
    }
    // The entered password is cleared on both acceptance and refusal.
    ui->pssd->clear();
    if (result == adminpassword::Check::Refused) {
        setupui::showMessage(this, QMessageBox::Information, text("错误"), text("密码错误!"));
        // adminVerified is reset, so tabs 1 to 3 are refused again.
        adminVerified = false;
        return;
    }
    adminVerified = true;
    ui->informationAdmin->setText(text("管理员认证成功"));
    for (QWidget *w : {static_cast<QWidget *>(ui->addFinger), static_cast<QWidget *>(ui->addName),
                       static_cast<QWidget *>(ui->delAllFingers), static_cast<QWidget *>(ui->delFinger),
                       static_cast<QWidget *>(ui->identifySwitch), static_cast<QWidget *>(ui->ensureFinger),
                       static_cast<QWidget *>(ui->modFinger), static_cast<QWidget *>(ui->listName),
                       static_cast<QWidget *>(ui->listName_2), static_cast<QWidget *>(ui->editpass),
                       static_cast<QWidget *>(ui->open), static_cast<QWidget *>(ui->close)})
        w->setEnabled(true);
}

void Finger::on_editpass_clicked()
{
    pwd->show();
}

void Finger::on_regist_currentChanged(int index)
{
    if (!usb.checkUSBDevice()) {
        ui->informationAdmin->setText(text(kLinkFailed));
        return;
    }
    qDebug() << "index " << index;
    // Without the unlock, tabs 1 to 3 are refused by going back to tab 0. That call emits this
    // slot again with index 0, which loads nothing.
    if (index >= 1 && index <= 3 && !adminVerified) {
        ui->regist->setCurrentIndex(0);
        return;
    }
    if (index == 1)
        loadList(ui->information, "指纹注册与验证");
    else if (index == 2)
        loadList(ui->information2, "指纹删除");
}

void Finger::loadList(QLabel *line, const char *title)
{
    Session link(*this);
    // Nothing is shown or asked when the session does not open the link.
    if (!link.isOpen())
        return;
    line->setText(text(title));
    refreshList(writeAndReadPrinter("FingerName?"));
}

void Finger::on_exit_clicked()
{
    close();
}

void Finger::closeEvent(QCloseEvent *event)
{
    if (linkOpen)
        releaseLink();
    event->accept();
}

void Finger::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

void Finger::wait(int ms)
{
    morv::clock::sleepMillis(ms);
}

// A null text leaves the label as it is, as a status row with no line does.
void Finger::say(QLabel *line, const char *utf8)
{
    if (utf8)
        line->setText(text(utf8));
}
