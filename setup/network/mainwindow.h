// The printer network address window: pick a USB-connected printer, read
// its IPv4 address, subnet mask and default gateway, and write new ones.
//
// The window owns its USB link, its form and the model object of the chosen
// printer.  The device is open only during one read or one save.  The
// window may be created with Qt::WA_DeleteOnClose (the launcher does so).
#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

class Printer;
class usb_communicate;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Lists the connected supported printers into the printer box; the
    // first one is chosen and its address read.
    void serchDevices();
    // Reads the chosen printer's address into the three fields.
    void getCurrentIP();
    // True for a dotted address of exactly four parts of one to three
    // decimal digits, each at most 255.
    bool checkIp(QString text);
    // Modal boxes with one "确定" button.
    void showErrorMessageBox(QString text);
    void showInfoMessageBox(QString text);

    Ui::MainWindow *ui;
    std::unique_ptr<usb_communicate> usb;
    // Model of the chosen printer; null while none is chosen or its model
    // is not supported.
    std::unique_ptr<Printer> printer;

private slots:
    void on_btn_getCurrentIP_clicked();
    void on_btn_save_clicked();
    void on_btn_cancel_clicked();
    void on_ccb_printer_currentIndexChanged(int index);
    void on_le_ip_textChanged(QString text);
    void on_le_mask_textChanged(QString text);
    void on_le_gateway_textChanged(QString text);
    void on_btn_searchPrinter_clicked();

private:
    // Opens the device of the chosen printer, sends `command` and, with an
    // answer buffer, reads once into it: the byte count, or -1 on failure.
    // The device is released again before this returns.
    int exchange(QByteArray command, unsigned char *answer, unsigned capacity);
};
