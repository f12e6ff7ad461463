// The status monitor's window and controller: the list of supported queues,
// the status model of the chosen queue, the six-second poll over USB, TCP or
// the filter's duplex flag file, and the display of the state in the window
// and the tray icon.
#pragma once

#include "printer.h"
#include "printer_struct.h"
#include "cups_printers.h"

#include <QAbstractSocket>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class QAction;
class QCloseEvent;
class QComboBox;
class QMenu;
class QTcpSocket;
class usb_communicate;
namespace Ui {
class PrintStateMonitor;
}

// Point size of the status text in the form (printer_state).
constexpr int kStateFontSize = 13;

class PrintStateMonitor : public QDialog {
    Q_OBJECT

public:
    explicit PrintStateMonitor(QWidget *parent = nullptr);
    ~PrintStateMonitor() override;

    // Texts the window writes itself.
    static const char *const kNoDevice;       // "打印机列表无可用MORV设备"
    static const char *const kNotAdded;       // "未添加"
    static const char *const kWaiting;        // "等待打印机状态"
    static const char *const kDisconnected;   // "设备连接断开"

    void createActions();
    void createTrayIcon();
    void triggerBubbleOn(int level, QString title, QString message);
    void showMessageOnWindow();
    void updatePrinters();
    void getPrinters(PrinterCallback callback, void *userData);

    QList<Printer_struct> printers;
    QStringList printerNames;
    QComboBox *iconComboBox = nullptr;
    QComboBox *typeComboBox = nullptr;
    QMenu *trayIconMenu = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    int tcpConnected = 0;
    int connectCount = 0;
    std::unique_ptr<Printer> printer;
    QTimer *statusTimer = nullptr;
    QTimer *windowTimer = nullptr;
    std::unique_ptr<usb_communicate> usb;
    QTcpSocket *tcpSocket = nullptr;
    int windowHidden = 0;
    int bubbleLevel = 0;
    QString bubbleTitle;
    QString bubbleMessage;
    QAction *minimizeAction = nullptr;
    QAction *restoreAction = nullptr;
    QAction *quitAction = nullptr;
    Ui::PrintStateMonitor *ui;

public slots:
    void setIcon(int index);
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void closeTrigger();
    void windowClose();
    void printerStateCheck();
    void on_ccb_printerName_currentIndexChanged(int index);
    void readSocketTCP();
    void socketConnectedOK();
    void socketDisconnected();
    void socketErrors(QAbstractSocket::SocketError socketError);
    void on_pushButton_clicked();
    void on_pushButton_submit_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void placeWindow();
    void waitForSystemTray();
    void showNoDevice();
    bool noQueueSelected() const;
    void closeConnection();
    void pollUsb();
    void pollNetwork();
    // Age of the model's state file in seconds; false when it does not exist.
    bool stateFileAge(qint64 &seconds) const;
    // True when the model took its state from a fresh state file (a line of
    // its queue, read under the file's lock); false when the printer must be
    // asked.
    bool stateFromFreshFile();
    // Shows the window (and once the tray balloon) for a turn-over request.
    void bringUpTurnOverRequest();
    // The tray balloon has told of the turn-over request that stands.
    bool turnOverAnnounced = false;
};

// Discovery callback: the window is the user data; copies supported records
// into its lists.  Always 1.
int callback_getPrinters(void *userData, Printer_struct *printer);
