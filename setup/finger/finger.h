// Finger: the fingerprint management window of the settings tool.  An
// administrator unlocks it with the administrator password; it then
// registers, verifies, lists and deletes the fingerprints stored on the
// printer and switches the printer's fingerprint printing on or off, over
// the USB link.  Every flow opens the link, works and releases it before it
// returns, on every path.
#pragma once

#include "finger_tables.h"
#include "usb_communicate.h"

#include <QByteArray>
#include <QDialog>

#include <memory>

QT_BEGIN_NAMESPACE
namespace Ui {
class Finger;
}
class QLabel;
QT_END_NAMESPACE

class Printer;
class ediepwd;

class Finger : public QDialog {
    Q_OBJECT

public:
    explicit Finger(QWidget *parent = nullptr);
    ~Finger() override;

    // One command and its answer: the answer, "send error", "read error",
    // or empty after a read that timed out.
    QByteArray writeAndReadPrinter(QByteArray cmd);
    // One command, no answer read: true when it was sent.
    bool onlyWriteToPrinter(QByteArray cmd);
    // Up to five "Status?" cycles: true once the printer is ready.
    bool checkStatus();
    // Fills both name lists and counts from a "6007" answer.
    void refreshList(QByteArray answer);
    void serchDevices();

    Ui::Finger *ui;
    usb_communicate usb;
    ediepwd *pwd;
    std::unique_ptr<Printer> printer;
    bool adminVerified = false;
    bool linkOpen = false;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_comboBox_printer_currentIndexChanged(int index);
    void on_adminButton_clicked();
    void on_editpass_clicked();
    void on_regist_currentChanged(int index);
    void on_modFinger_clicked();
    void on_addFinger_clicked();
    void on_ensureFinger_clicked();
    void on_delFinger_clicked();
    void on_delAllFingers_clicked();
    void on_open_clicked(bool checked);
    void on_close_clicked(bool checked);
    void on_identifySwitch_clicked();
    void on_exit_clicked();

private:
    class Session;
    friend class Session;

    bool openLink();
    void releaseLink();
    void loadList(QLabel *line, const char *text);
    void chooseSwitch(bool checked, bool turnOn);
    void switchFunction(const QByteArray &cmd, const char *doneText);
    void runPolling(const fingertables::Flow &flow, const fingertables::Table &table, const QByteArray &start,
                    QLabel *line, const QString &name);
    bool apply(const fingertables::Row &row, QLabel *line, const QString &name, const QByteArray &poll);
    void say(QLabel *line, const char *text);
    void wait(int ms);
};
