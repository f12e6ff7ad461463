#include "mainwindow.h"

#include "printer.h"
#include "printer_factory.h"
#include "printer_link.h"
#include "ui_mainwindow.h"
#include "usb_communicate.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <cstdint>
#include <iterator>

namespace {

const char kNoDevice[] = "没有连接的MORV设备";
const char kUnsupported[] = "未适配的打印机";
const char kAddressShown[] = "当前IP信息如下所示";
const char kReadFailed[] = "获取当前打印机IP出错，请稍后重试";
const char kWriteFailed[] = "写入新IP出错，请稍后重试";
const char kAddressSet[] = "打印机IP已设置";
const char kErrorTitle[] = "错误信息";
const char kInfoTitle[] = "提示信息";
const char kOk[] = "确定";

// The address answer is read into a buffer of this size.
constexpr unsigned kAnswerCapacity = 512;

// The save's checks of one field, in the order the fields are checked.
struct FieldCheck {
    QLineEdit *Ui::MainWindow::*edit;
    const char *whenEmpty;
    const char *whenWrong;
};
const FieldCheck kFieldChecks[] = {
    {&Ui::MainWindow::le_ip, "请输入IP地址", "请检查IP地址是否正确"},
    {&Ui::MainWindow::le_mask, "请输入子网掩码", "请检查子网掩码是否正确"},
    {&Ui::MainWindow::le_gateway, "请输入默认网关", "请检查默认网关是否正确"},
};

constexpr int kAddressParts = 4;
constexpr int kMaxPartDigits = 3;
constexpr int kMaxPartValue = 255;

void showBox(QMessageBox::Icon icon, const char *title, const QString &text)
{
    QMessageBox box(icon, QString::fromUtf8(title), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8(kOk));
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

}  // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), usb(std::make_unique<usb_communicate>())
{
    ui->setupUi(this);
    ui->ckb_addPrinter->hide();
    serchDevices();
}

// The link's own destructor releases a device still open.
MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::serchDevices()
{
    const QStringList devices = usb->getConnectedDevices();
    ui->ccb_printer->clear();
    qDebug() << "device list size is :" << devices;
    if (!devices.isEmpty()) {
        ui->ccb_printer->addItems(devices);
        return;
    }
    // With no printer there is no chosen printer either: a model object
    // left from an earlier search must not be used for the next read or
    // save.  The fields are emptied before the status line is set, or
    // their change would clear it again.
    printer.reset();
    showErrorMessageBox(QString::fromUtf8(kNoDevice));
    ui->le_ip->clear();
    ui->le_mask->clear();
    ui->le_gateway->clear();
    ui->label_errorMessage->setText(QString::fromUtf8(kNoDevice));
}

void MainWindow::on_ccb_printer_currentIndexChanged(int)
{
    const QString model = ui->ccb_printer->currentText();
    if (model.isEmpty())
        return;
    qDebug() << "printer is :" << model;
    printer.reset(PrinterFactory::createPrinter(model));
    if (!printer) {
        showErrorMessageBox(QString::fromUtf8(kUnsupported));
        return;
    }
    qDebug() << "printername is :" << printer->name;
    qDebug() << "printer->PID is :" << printer->PID;
    printerlink::aim(*usb, *printer);
    getCurrentIP();
}

int MainWindow::exchange(QByteArray command, unsigned char *answer, unsigned capacity)
{
    int result = -1;
    if (usb->initDevice() == usb_communicate::kOk &&
        usb->sendCmd(reinterpret_cast<unsigned char *>(command.data()), static_cast<std::uint32_t>(command.size())) ==
            usb_communicate::kOk) {
        if (!answer) {
            result = 0;
        } else {
            const int n = usb->readCmdBulk(answer, capacity);
            if (n >= 0 && n != usb_communicate::kReadFailed)
                result = n;
        }
    }
    usb->releaseDevice();
    return result;
}

void MainWindow::getCurrentIP()
{
    // Without a model object there is no command to send: the read fails
    // without touching the bus.
    unsigned char answer[kAnswerCapacity] = {};
    const int n = printer ? exchange(printer->checkIPCmd, answer, kAnswerCapacity) : -1;
    if (n < 0) {
        ui->label_errorMessage->setText(QString::fromUtf8(kReadFailed));
        return;
    }
    const QMap<QString, QString> address =
        printer->decodeIP(QByteArray(reinterpret_cast<const char *>(answer), n));
    ui->le_ip->setText(address.value(QStringLiteral("ip")));
    ui->le_mask->setText(address.value(QStringLiteral("mask")));
    ui->le_gateway->setText(address.value(QStringLiteral("gateway")));
    ui->label_errorMessage->setText(QString::fromUtf8(kAddressShown));
}

// Strict on purpose: the conversions behind the setting command are
// lenient, and a part such as "-1" or "x" would otherwise reach the printer
// as a short, malformed "SetIP=" command.
bool MainWindow::checkIp(QString text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != kAddressParts)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > kMaxPartDigits)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > kMaxPartValue)
            return false;
    }
    return true;
}

void MainWindow::on_btn_save_clicked()
{
    QString texts[std::size(kFieldChecks)];
    for (std::size_t i = 0; i < std::size(kFieldChecks); ++i) {
        const FieldCheck &check = kFieldChecks[i];
        texts[i] = (ui->*check.edit)->text();
        if (texts[i].isEmpty()) {
            showErrorMessageBox(QString::fromUtf8(check.whenEmpty));
            return;
        }
        if (!checkIp(texts[i])) {
            showErrorMessageBox(QString::fromUtf8(check.whenWrong));
            return;
        }
    }
    if (!printer) {
        showErrorMessageBox(QString::fromUtf8(kWriteFailed));
        return;
    }
    const QByteArray command = printer->getSetIPCmd(texts[0], texts[1], texts[2]);
    // The device is released before any box is shown: the interface must
    // not stay claimed, away from the print system, while a box waits for
    // the user.
    if (exchange(command, nullptr, 0) < 0) {
        showErrorMessageBox(QString::fromUtf8(kWriteFailed));
        return;
    }
    showInfoMessageBox(QString::fromUtf8(kAddressSet));
    getCurrentIP();
}

void MainWindow::on_btn_getCurrentIP_clicked()
{
    getCurrentIP();
}

void MainWindow::on_btn_cancel_clicked()
{
    close();
}

void MainWindow::on_le_ip_textChanged(QString)
{
    ui->label_errorMessage->clear();
}

void MainWindow::on_le_mask_textChanged(QString)
{
    ui->label_errorMessage->clear();
}

void MainWindow::on_le_gateway_textChanged(QString)
{
    ui->label_errorMessage->clear();
}

void MainWindow::on_btn_searchPrinter_clicked()
{
    serchDevices();
}

void MainWindow::showErrorMessageBox(QString text)
{
    showBox(QMessageBox::Critical, kErrorTitle, text);
}

void MainWindow::showInfoMessageBox(QString text)
{
    showBox(QMessageBox::Information, kInfoTitle, text);
}
