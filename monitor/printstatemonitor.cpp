// Construction, selection of a printer, the polling decision and the socket
// handling of the monitor window.  The form, tray and display step are in
// printstatemonitor_tray.cpp, the queue list in printstatemonitor_queues.cpp.
#include "printstatemonitor.h"
#include "fit_text.h"

#include "monitor_resources.h"
#include "monitor_timing.h"
#include "printer_factory.h"
#include "ui_printstatemonitor.h"
#include "usb_communicate.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpSocket>

const char *const PrintStateMonitor::kNoDevice = "打印机列表无可用MORV设备";
const char *const PrintStateMonitor::kNotAdded = "未添加";
const char *const PrintStateMonitor::kWaiting = "等待打印机状态";
const char *const PrintStateMonitor::kDisconnected = "设备连接断开";

namespace {

// A state file written this recently (seconds) is the printer's current
// state: the filter of a running job keeps it up to date.  The file is
// shared by every queue, so it is fresh while any of them prints; it stands
// for this queue's printer only when it holds a line of this queue.
constexpr qint64 kFreshStateFileSecs = 7;

// The form names resources (icons, the printer picture): they are
// registered before it is built.
Ui::PrintStateMonitor *newForm()
{
    initMonitorResources();
    return new Ui::PrintStateMonitor;
}

}  // namespace

PrintStateMonitor::PrintStateMonitor(QWidget *parent) : QDialog(parent), ui(newForm())
{
    ui->setupUi(this);
    placeWindow();
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setWindowFlags(Qt::WindowCloseButtonHint);
    setWindowFlags(Qt::WindowStaysOnTopHint);

    iconComboBox = new QComboBox(this);
    typeComboBox = new QComboBox(this);
    iconComboBox->hide();
    typeComboBox->hide();
    createActions();
    createTrayIcon();
    connect(trayIcon, &QSystemTrayIcon::activated, this, &PrintStateMonitor::iconActivated);
    setIcon(1);

    waitForSystemTray();
    trayIcon->setVisible(true);
    show();

    statusTimer = new QTimer(this);
    windowTimer = new QTimer(this);
    // Nothing is connected to windowTimer: hiding the window on its own
    // would take the turn-over "确定" away from a user who has not pressed
    // it yet.  The window goes when the user closes it.
    windowTimer->setInterval(monitor_timing::ms(monitor_timing::kWindowStartMs));
    statusTimer->setInterval(monitor_timing::ms(monitor_timing::kStatusPollMs));
    connect(statusTimer, &QTimer::timeout, this, &PrintStateMonitor::printerStateCheck);

    tcpSocket = new QTcpSocket(this);
    connect(tcpSocket, &QTcpSocket::readyRead, this, &PrintStateMonitor::readSocketTCP);
    connect(tcpSocket, &QTcpSocket::connected, this, &PrintStateMonitor::socketConnectedOK);
    connect(tcpSocket, &QTcpSocket::disconnected, this, &PrintStateMonitor::socketDisconnected);
    connect(tcpSocket, &QAbstractSocket::errorOccurred, this, &PrintStateMonitor::socketErrors);

    updatePrinters();
    windowTimer->start();
    ui->pushButton_submit->hide();
}

PrintStateMonitor::~PrintStateMonitor()
{
    // The socket goes before the model that may still point at it.
    if (tcpSocket)
        tcpSocket->abort();
    delete ui;
}

void PrintStateMonitor::placeWindow()
{
    // The bottom-right corner sits 10 px from the right and 40 px from the
    // bottom of the available area, so that the whole window (and its "确定"
    // button) is on screen whatever the panels take.
    const int w = width();
    const int h = height();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + area.width() - 10 - w, area.y() + area.height() - 40 - h);
    }
    setFixedSize(w, h);
}

void PrintStateMonitor::waitForSystemTray()
{
    for (int waits = 0; !QSystemTrayIcon::isSystemTrayAvailable() && waits < monitor_timing::kTrayWaits; ++waits) {
        const int total = monitor_timing::ms(monitor_timing::kTrayWaitMs);
        for (int waited = 0; waited < total;) {
            const int slice = qMin(monitor_timing::ms(monitor_timing::kTrayWaitSliceMs), total - waited);
            QEventLoop loop;
            QTimer::singleShot(slice, &loop, &QEventLoop::quit);
            loop.exec();
            waited += slice;
        }
    }
}

void PrintStateMonitor::showNoDevice()
{
    ui->printer_state->setStyleSheet(QStringLiteral("color:red"));
    setFittedText(ui->printer_state, tr(kNoDevice), kStateFontSize);
}

bool PrintStateMonitor::noQueueSelected() const
{
    const QString current = ui->ccb_printerName->currentText();
    return current.isEmpty() || current == tr(kNotAdded);
}

void PrintStateMonitor::closeConnection()
{
    tcpSocket->disconnectFromHost();
    if (tcpSocket->state() != QAbstractSocket::UnconnectedState)
        tcpSocket->waitForDisconnected(monitor_timing::kDisconnectWaitMs);
    tcpSocket->close();
}

void PrintStateMonitor::on_ccb_printerName_currentIndexChanged(int)
{
    const QString name = ui->ccb_printerName->currentText();
    qDebug() << " on_ccb_printerName_currentIndexChanged start ";
    qDebug().noquote() << "printerName==" + name;
    if (noQueueSelected()) {
        showNoDevice();
        return;
    }
    QString makeAndModel, deviceUri;
    for (const Printer_struct &p : printers) {
        if (QString::fromUtf8(p.name) == name) {
            makeAndModel = QString::fromUtf8(p.makeAndModel);
            deviceUri = QString::fromUtf8(p.deviceUri);
            break;
        }
    }
    // The previous model goes in every case: its queue is no longer chosen.
    printer.reset(PrinterFactory::createPrinter(makeAndModel, deviceUri));
    if (!printer) {
        // A listed queue that no model serves (a network queue of another
        // kind, say): nothing to poll until another queue is chosen.
        qDebug().noquote() << "no status model for " + name;
        usb.reset();
        showNoDevice();
        return;
    }
    usb = std::make_unique<usb_communicate>();
    usb->VID = printer->VID;
    usb->PID = printer->PID;
    usb->interfaceNumber = printer->interfaceNumber;
    usb->readEndpoint = printer->readEndpoint;
    usb->writeEndpoint = printer->writeEndpoint;

    closeConnection();

    printer->setOwnState(QStringLiteral("1"), tr(kWaiting));
    printer->infoMap.clear();
    printer->tonerMap.clear();
    printer->printerName = name;
    qDebug() << "hasNetMonitor" << (printer->hasNetMonitor ? "true" : "false");
    qDebug() << "hasusbMonitor" << (printer->hasusbMonitor ? "true" : "false");
    printerStateCheck();
}

bool PrintStateMonitor::stateFromFreshFile()
{
    qint64 age = 0;
    if (!stateFileAge(age) || age > kFreshStateFileSecs)
        return false;
    // A fresh file without a line of this queue (another queue prints), or
    // one that somebody else keeps locked: the printer itself is asked.
    return printer->processStateInfoFromFile();
}

bool PrintStateMonitor::stateFileAge(qint64 &seconds) const
{
    const QFileInfo info(printer->stateFile);
    if (!info.exists())
        return false;
    seconds = info.lastModified().secsTo(QDateTime::currentDateTime());
    qDebug() << " lastModyfied.secsTo(currentTime) = " << seconds;
    return true;
}

void PrintStateMonitor::printerStateCheck()
{
    qDebug() << " printerStateCheck start ";
    if (noQueueSelected()) {
        showNoDevice();
        return;
    }
    if (!printer)
        return;   // the chosen queue has no model (see the selection)
    if (printer->hasusbMonitor == printer->hasNetMonitor) {
        qDebug() << "无选择";
        printer->setOwnState(QStringLiteral("3"), tr(kNoDevice));
        return;
    }
    if (printer->hasusbMonitor)
        pollUsb();
    else
        pollNetwork();
    showMessageOnWindow();
}

void PrintStateMonitor::pollUsb()
{
    qDebug() << "=======run usbusb=======";
    if (stateFromFreshFile())
        return;
    const int r = usb->initDevice();
    printer->tonerMap.clear();
    if (r == usb_communicate::kNoDevice) {
        printer->setOwnState(QStringLiteral("3"), tr(kDisconnected));
        return;
    }
    printer->setOwnState(QStringLiteral("1"), tr(kWaiting));
    if (r != usb_communicate::kOk)
        return;
    qDebug() << "usb connected. use usb monitor";
    printer->sendStatusCmd(usb.get(), tcpSocket, QStringLiteral("usb"));
}

void PrintStateMonitor::pollNetwork()
{
    // While a job runs its filter keeps the state file fresh; otherwise the
    // file is old news and the printer itself is asked.
    if (stateFromFreshFile())
        return;
    if (tcpConnected == 1) {
        qDebug() << "disconnect from host";
        printer->disconnected();
        closeConnection();
    }
    printer->sendStatusCmd(usb.get(), tcpSocket, QStringLiteral("net"));
    if (tcpConnected == 0) {
        printer->setOwnState(QStringLiteral("3"), tr(kDisconnected));
        printer->tonerMap.clear();
    }
}

// The answer goes into the model; the display step of the next poll shows
// it, as it shows every other state.
void PrintStateMonitor::readSocketTCP()
{
    qDebug() << "receive something";
    const QByteArray data = tcpSocket->readAll();
    const int count = data.size();
    qDebug().noquote() << tr("byte_read = %1").arg(count);
    if (count == 0) {
        qDebug() << "i = 0";
    } else {
        qDebug() << "receive = " << data;
        if (printer)
            printer->processStateInfo(Printer::answerText(data.constData(), count));
    }
    if (tcpConnected == 1) {
        qDebug() << "disconnect from host";
        if (printer)
            printer->disconnected();
        closeConnection();
    }
}

void PrintStateMonitor::socketConnectedOK()
{
    qDebug() << "socket connected ok";
    tcpConnected = 1;
}

void PrintStateMonitor::socketDisconnected()
{
    const QString dashes(69, '-');
    qDebug() << "socket disconnected on slot socketDisconnected()";
    qDebug().noquote() << dashes;
    qDebug().noquote() << tr("connect time = %1").arg(connectCount);
    qDebug().noquote() << dashes;
    ++connectCount;
    tcpConnected = 0;
}

void PrintStateMonitor::socketErrors(QAbstractSocket::SocketError socketError)
{
    struct Name {
        int code;
        const char *text;
    };
    static const Name kNames[] = {
        {0, "ConnectionRefusedError"}, {1, "RemoteHostClosedError"}, {2, "HostNotFoundError"},
        {5, "SocketTimeoutError"},     {7, "NetworkError"},          {8, "AddressInUseError"},
        {-1, "UnknownSocketError"},
    };
    for (const Name &n : kNames)
        if (n.code == static_cast<int>(socketError))
            qDebug() << n.text;
}

void PrintStateMonitor::on_pushButton_submit_clicked()
{
    // A confirmation that could not be written leaves the button for the
    // user to try again; the filter waits until it reads one.
    if (printer && printer->writeStateToFile(printer->stateFile, QStringLiteral("7777")))
        ui->pushButton_submit->hide();
}
