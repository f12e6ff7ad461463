// MarginAdjustment: the red-plane calibration window of the settings tool.
// It reads the printer's red offsets once when it opens and shifts each of
// the six (top and left for A4, B5 and 16K paper) in steps of the printer,
// one USB exchange per "执行" button.
#pragma once

#include "usb_communicate.h"

#include <QByteArray>
#include <QDialog>

#include <array>
#include <memory>

QT_BEGIN_NAMESPACE
namespace Ui {
class MarginAdjustment;
}
class QComboBox;
class QPushButton;
QT_END_NAMESPACE

class Printer;

class MarginAdjustment : public QDialog {
    Q_OBJECT

public:
    // The six offsets, in the order of the window's rows.
    enum Offset { A4Top, A4Left, B5Top, B5Left, C16KTop, C16KLeft, OffsetCount };

    explicit MarginAdjustment(QWidget *parent = nullptr);
    ~MarginAdjustment() override;

    void serchDevices();
    // Up to five "Status?" cycles: true once the printer is ready.
    bool checkStatus();
    // Reads the offsets from the printer's "monitor?" report.
    void checkMonitor();
    // One command and its answer: the answer, "send error", "read error",
    // or empty after a read that timed out.
    QByteArray writeAndReadPrinter(QByteArray cmd);

    // The command that sets an offset to `value` ("RedFeedOffSet=+3;").
    static QByteArray offsetCommand(Offset which, double value);
    // The offsets that a "monitor?" answer reports, written into `offsets`.
    static void readReport(const QByteArray &answer, std::array<double, OffsetCount> &offsets);

    Ui::MarginAdjustment *ui;
    usb_communicate usb;
    std::unique_ptr<Printer> printer;
    bool linkOpen = false;
    // The printer reports no offsets before "monitor?" and never the 16K
    // ones, so all six start at 0: the 16K values the window sends are
    // therefore absolute positions counted from 0, not changes of the
    // printer's own setting.
    std::array<double, OffsetCount> offsets{};

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_comboBox_printerList_currentIndexChanged(int index);
    void on_btn_red_A4_top_clicked();
    void on_btn_red_A4_left_clicked();
    void on_btn_red_B5_top_clicked();
    void on_btn_red_B5_left_clicked();
    void on_btn_red_c16k_top_clicked();
    void on_btn_red_c16k_left_clicked();
    void on_pushButton_clicked();

private:
    void adjust(Offset which);
    void enableButtons(bool on);
    QPushButton *button(Offset which) const;
    QComboBox *stepBox(Offset which) const;
};
