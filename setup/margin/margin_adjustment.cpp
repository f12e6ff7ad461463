/*
 * A dialog that moves the red plane's top and left offsets for A4, B5 and 16K paper. The
 * constructor lists devices, opens the USB link, waits until "Status?" answers ready, and reads
 * the current offsets from "monitor?". It then releases the link. Each "执行" button reopens the
 * link, adds the chosen step to its offset and sends the absolute value. It reports the answer and
 * releases the link again. linkOpen records whether the link is held, so the destructor and
 * closeEvent release it only once.
 */
#include "margin_adjustment.h"

#include "clock.h"
#include "message_box.h"
#include "paths.h"
#include "printer.h"
#include "printer_factory.h"
#include "printer_link.h"
#include "ui_margin_adjustment.h"

#include <QCloseEvent>
#include <QDebug>
#include <QProcess>

#include <cmath>

namespace {

// Up to 5 polls 1000 ms apart, about 5 s, pass before the check gives up.
const int kStatusCycles = 5;
const int kStatusWaitMs = 1000;
// "monitor?" is resent only while its answer is empty, with no wait between tries.
const int kMonitorTries = 5;
const char kLinkFailed[] = "查找打印机失败，请检查打印机USB连接状况";
// The step boxes' entries "-0.2" ... "+0.2" change an offset by -2 ... +2
// printer steps; "+0.0" is the entry in the middle.
const int kNoChangeEntry = 2;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One row per "执行" button.
struct Adjustment {
    const char *prefix;
    const char *done;
    const char *failed;
};
// This table is indexed by Offset, so its order must follow the enum, like the arrays in button()
// and stepBox().
const Adjustment kAdjustments[MarginAdjustment::OffsetCount] = {
    {"RedFeedOffSet=", "设置A4红色顶边距成功！", "设置A4红色顶边距失败！"},
    {"RedScanOffSet=", "设置A4红色左边距成功！", "设置A4红色左边距失败！"},
    {"B5RedFeedOffSet=", "设置B5红色顶边距成功！", "设置B5红色顶边距失败！"},
    {"B5RedScanOffSet=", "设置B5红色左边距成功！", "设置B5红色左边距失败！"},
    {"C16KRedFeedOffSet=", "设置C16K红色顶边距成功！", "设置C16K红色顶边距失败！"},
    {"C16KRedScanOffSet=", "设置C16K红色左边距成功！", "设置C16K红色左边距失败！"},
};

// The "monitor?" fields that carry offsets; the 16K ones are not reported.
struct ReportField {
    const char *name;
    MarginAdjustment::Offset offset;
};
// The 16K offsets are never read back, so they change only through adjust().
const ReportField kReportFields[] = {
    {"redtopclip:", MarginAdjustment::A4Top},
    {"redleftclip:", MarginAdjustment::A4Left},
    {"B5redtopclip:", MarginAdjustment::B5Top},
    {"B5redleftclip:", MarginAdjustment::B5Left},
};

// Status answers of the readiness check, in the order they are tested.
struct StatusRow {
    const char *code;   // beginning of the answer; "" only an empty answer; nullptr any other
    const char *line;
    bool ready;
};
// The "" row comes before the catch-all row, so an empty answer shows "connecting" instead of an
// error. Only "0001" counts as ready.
const StatusRow kStatusRows[] = {
    {"0001", "打印机连接成功！", true},
    {"1003", "打印机正在预热请稍候！", false},
    {"0003", "打印机忙，请稍候……", false},
    {"3070", "打印卡纸，请清除卡纸", false},
    {"", "正在连接打印机……", false},
    {nullptr, "打印机错误，请清除错误", false},
};

bool matches(const StatusRow &row, const QByteArray &answer)
{
    if (!row.code)
        return true;
    // An empty code needs this case because startsWith("") would match every answer.
    return *row.code ? answer.startsWith(row.code) : answer.isEmpty();
}

}  // namespace

MarginAdjustment::MarginAdjustment(QWidget *parent) : QDialog(parent), ui(new Ui::MarginAdjustment)
{
    ui->setupUi(this);
    // Each step box starts on "+0.0", so pressing a button at once resends the offset unchanged.
    for (int i = 0; i < OffsetCount; ++i)
        stepBox(static_cast<Offset>(i))->setCurrentIndex(kNoChangeEntry);
    // Adding the first device sets the combo box's current index from -1 to 0. That fires the
    // index-changed slot, which aims usb at that printer before initDevice runs.
    serchDevices();
    if (usb.initDevice() != usb_communicate::kOk) {
        ui->informationAdmin->setText(text(kLinkFailed));
        enableButtons(false);
        return;
    }
    linkOpen = true;
    // The monitor report is read only after the printer has answered ready.
    if (!checkStatus()) {
        ui->informationAdmin->setText(text("打印机连接异常！"));
        enableButtons(false);
    } else {
        checkMonitor();
        ui->informationAdmin->setText(text("连接成功！"));
        enableButtons(true);
    }
    // The link is held only for these checks. adjust() opens it again for each button.
    usb.releaseDevice();
    linkOpen = false;
}

MarginAdjustment::~MarginAdjustment()
{
    if (linkOpen)
        usb.releaseDevice();
    delete ui;
}

void MarginAdjustment::serchDevices()
{
    const QStringList devices = usb.getConnectedDevices();
    ui->comboBox_printerList->clear();
    qDebug() << "device list size is :" << devices;
    // An empty list disables the buttons, but the constructor still goes on to initDevice.
    if (devices.isEmpty()) {
        ui->informationAdmin->setText(text("没有连接的MORV设备"));
        enableButtons(false);
        return;
    }
    ui->comboBox_printerList->addItems(devices);
}

void MarginAdjustment::on_comboBox_printerList_currentIndexChanged(int index)
{
    const QString name = ui->comboBox_printerList->itemText(index);
    // clear() fires this slot with index -1, which gives an empty name and stops here.
    if (name.isEmpty())
        return;
    qDebug() << "printer is :" << name;
    // Reset frees the previous printer object. A name the factory does not know leaves printer
    // null and the buttons off.
    printer.reset(PrinterFactory::createPrinter(name));
    if (!printer) {
        ui->informationAdmin->setText(text("未适配的打印机"));
        enableButtons(false);
        return;
    }
    qDebug() << "printername is :" << printer->name;
    qDebug() << "printer->PID is :" << printer->PID;
    printerlink::aim(usb, *printer);
}

QByteArray MarginAdjustment::writeAndReadPrinter(QByteArray cmd)
{
    return printerlink::exchange(usb, cmd);
}

bool MarginAdjustment::checkStatus()
{
    // Each cycle shows the line of the first matching row. A ready row returns at once, and any
    // other row breaks off to wait and poll again.
    for (int cycle = 0; cycle < kStatusCycles; ++cycle) {
        const QByteArray answer = writeAndReadPrinter("Status?");
        qDebug() << answer;
        for (const StatusRow &row : kStatusRows) {
            if (!matches(row, answer))
                continue;
            ui->informationAdmin->setText(text(row.line));
            if (row.ready)
                return true;
            break;
        }
        repaint();
        morv::clock::sleepMillis(kStatusWaitMs);
    }
    ui->informationAdmin->setText(text("打印机连接失败"));
    return false;
}

void MarginAdjustment::checkMonitor()
{
    QByteArray answer;
    for (int i = 0; i < kMonitorTries && answer.isEmpty(); ++i)
        answer = writeAndReadPrinter("monitor?");
    if (!answer.isEmpty())
        readReport(answer, offsets);
}

void MarginAdjustment::readReport(const QByteArray &answer, std::array<double, OffsetCount> &offsets)
{
    for (const QByteArray &field : answer.split(',')) {
        for (const ReportField &known : kReportFields) {
            if (field.startsWith(known.name)) {
                // The number stands between the first and the second ":";
                // text that is no number counts as 0, and so do "nan",
                // "inf" and numbers beyond a double, which would otherwise
                // go back to the printer as "RedFeedOffSet=nan;".
                const double value = field.split(':').value(1).toDouble();
                offsets[known.offset] = std::isfinite(value) ? value : 0;
                break;
            }
        }
    }
}

QByteArray MarginAdjustment::offsetCommand(Offset which, double value)
{
    const QString number = QString::number(value, 'g', 6);
    const QString command = QString::fromLatin1(kAdjustments[which].prefix) + (value >= 0 ? "+" : "") + number + ";";
    return command.toLatin1();
}

void MarginAdjustment::adjust(Offset which)
{
    if (usb.initDevice() != usb_communicate::kOk) {
        ui->informationAdmin->setText(text(kLinkFailed));
        enableButtons(false);
        return;
    }
    linkOpen = true;
    // Box index 0..4 minus 2 gives a change of -2..+2. For example, with an offset of 1.5 and
    // "+0.1" (index 3), the offset becomes 2.5 and "…=+2.5;" is sent. The sum is kept whatever the
    // printer answers.
    offsets[which] += stepBox(which)->currentIndex() - kNoChangeEntry;
    const QByteArray answer = writeAndReadPrinter(offsetCommand(which, offsets[which]));
    // Only an answer beginning "0020" counts as done.
    const QString result = text(answer.startsWith("0020") ? kAdjustments[which].done : kAdjustments[which].failed);
    ui->informationAdmin->setText(result);
    setupui::showMessage(this, QMessageBox::Information, text("提示"), result);
    usb.releaseDevice();
    linkOpen = false;
}

void MarginAdjustment::on_btn_red_A4_top_clicked() { adjust(A4Top); }
void MarginAdjustment::on_btn_red_A4_left_clicked() { adjust(A4Left); }
void MarginAdjustment::on_btn_red_B5_top_clicked() { adjust(B5Top); }
void MarginAdjustment::on_btn_red_B5_left_clicked() { adjust(B5Left); }
void MarginAdjustment::on_btn_red_c16k_top_clicked() { adjust(C16KTop); }
void MarginAdjustment::on_btn_red_c16k_left_clicked() { adjust(C16KLeft); }

void MarginAdjustment::on_pushButton_clicked()
{
    // The viewer is started detached through a process object of its own:
    // it outlives the window, which neither checks that it started nor
    // waits for it.
    QProcess viewer;
    // Both the viewer and the sheet are looked up in the program's binary directory.
    viewer.setProgram(QString::fromStdString(morv::binDir() + "pdfReader"));
    viewer.setArguments({QString::fromStdString(morv::binDir() + "QZP749D_MarginAdjustment.pdf")});
    viewer.startDetached();
}

void MarginAdjustment::enableButtons(bool on)
{
    for (int i = 0; i < OffsetCount; ++i)
        button(static_cast<Offset>(i))->setEnabled(on);
}

QPushButton *MarginAdjustment::button(Offset which) const
{
    // The buttons are listed in Offset order, so enableButtons and adjust address the same row.
    QPushButton *const buttons[OffsetCount] = {ui->btn_red_A4_top, ui->btn_red_A4_left, ui->btn_red_B5_top,
                                               ui->btn_red_B5_left, ui->btn_red_c16k_top, ui->btn_red_c16k_left};
    return buttons[which];
}

QComboBox *MarginAdjustment::stepBox(Offset which) const
{
    // The step boxes are listed in the same Offset order as button().
    QComboBox *const boxes[OffsetCount] = {ui->red_A4_top, ui->red_A4_left, ui->red_B5_top,
                                           ui->red_B5_left, ui->red_c16k_top, ui->red_c16k_left};
    return boxes[which];
}

void MarginAdjustment::closeEvent(QCloseEvent *event)
{
    // Closing while a command is under way releases the link here, and clearing linkOpen keeps the
    // destructor from releasing it again.
    if (linkOpen) {
        usb.releaseDevice();
        linkOpen = false;
    }
    event->accept();
}

void MarginAdjustment::changeEvent(QEvent *event)
{
    // Texts from the UI file are retranslated, while texts set in code stay as they are.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
