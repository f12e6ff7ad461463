// The visible side of the monitor: tray icon and menu, the display step
// after every poll, and what closing and quitting do.
#include "printstatemonitor.h"
#include "fit_text.h"

#include "ui_printstatemonitor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QMenu>
#include <QStyle>
#include <QTcpSocket>

#include "monitor_timing.h"

namespace {

// Tray icons by index; the text is also the tool tip.
struct TrayEntry {
    const char *icon;
    const char *text;
};
const TrayEntry kTrayEntries[] = {
    {":/images/heart.png", "Ready"},
    {":/images/heart.png", "Ready"},
    {":/images/trash.png", "Stop"},
    {":/images/bad.png", "Error"},
};

// Message-icon kinds of the tray balloon; the item data is the tray's
// message-icon value.
struct MessageKind {
    const char *text;
    QStyle::StandardPixmap pixmap;
    int iconValue;
};
const MessageKind kMessageKinds[] = {
    {"Information", QStyle::SP_MessageBoxInformation, QSystemTrayIcon::Information},
    {"Warning", QStyle::SP_MessageBoxWarning, QSystemTrayIcon::Warning},
    {"Critical", QStyle::SP_MessageBoxCritical, QSystemTrayIcon::Critical},
};

// What each severity level does in the display step.
struct LevelDisplay {
    int level;
    const char *style;
    const char *title;
    bool showWindow;
    int windowMs;
};
const LevelDisplay kLevels[] = {
    {1, "color:black", "通知", false, monitor_timing::kWindowNoticeMs},
    {2, "color:#7F7522", "警告", true, monitor_timing::kWindowWarningMs},
    {3, "color:red", "错误", true, monitor_timing::kWindowErrorMs},
};
constexpr int kNothingToReport = 4;
constexpr int kBalloonMs = 5000;

}  // namespace

void PrintStateMonitor::createActions()
{
    minimizeAction = new QAction(tr("最小化"), this);
    connect(minimizeAction, &QAction::triggered, this, &QWidget::hide);
    restoreAction = new QAction(tr("显示窗体"), this);
    connect(restoreAction, &QAction::triggered, this, &QWidget::showNormal);
    quitAction = new QAction(tr("退出"), this);
    connect(quitAction, &QAction::triggered, this, [this] {
        closeTrigger();
        QCoreApplication::quit();
    });
}

void PrintStateMonitor::createTrayIcon()
{
    for (const TrayEntry &e : kTrayEntries)
        iconComboBox->addItem(QIcon(QString::fromLatin1(e.icon)), tr(e.text));
    iconComboBox->setCurrentIndex(1);
    for (const MessageKind &k : kMessageKinds)
        typeComboBox->addItem(style()->standardIcon(k.pixmap), tr(k.text), k.iconValue);
    typeComboBox->setCurrentIndex(0);

    trayIconMenu = new QMenu(this);
    trayIconMenu->addAction(minimizeAction);
    trayIconMenu->addAction(restoreAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(quitAction);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setContextMenu(trayIconMenu);
}

void PrintStateMonitor::setIcon(int index)
{
    trayIcon->setIcon(iconComboBox->itemIcon(index));
    trayIcon->setToolTip(iconComboBox->itemText(index));
}

void PrintStateMonitor::triggerBubbleOn(int level, QString title, QString message)
{
    bubbleMessage = message;
    bubbleTitle = title;
    bubbleLevel = level;
    setIcon(level);
}

void PrintStateMonitor::showMessageOnWindow()
{
    if (!printer)
        return;
    const int level = printer->stateLevel.toInt();
    if (level == kNothingToReport)
        return;
    for (const LevelDisplay &d : kLevels) {
        if (d.level != level)
            continue;
        ui->printer_state->setStyleSheet(QString::fromLatin1(d.style));
        triggerBubbleOn(level, tr(d.title), printer->stateMessage);
        if (d.showWindow) {
            show();
            raise();
        }
        windowTimer->start(monitor_timing::ms(d.windowMs));
        windowHidden = 0;
    }
    setFittedText(ui->printer_state, printer->stateMessage, kStateFontSize);
    const bool turnOver = printer->stateCode == QLatin1String("4444") || printer->stateCode == QLatin1String("4477");
    ui->pushButton_submit->setVisible(turnOver);
    if (turnOver)
        bringUpTurnOverRequest();
    else
        turnOverAnnounced = false;
}

// A turn-over request is a notice (level 1, black text, the heart icon), but
// the job waits for this user's "确定" with the printer locked for everyone:
// the window comes up on every display step while the request stands, also
// after the user closed it, and the tray balloon tells of it once for each
// request.
void PrintStateMonitor::bringUpTurnOverRequest()
{
    windowHidden = 0;
    show();
    raise();
    if (turnOverAnnounced)
        return;
    turnOverAnnounced = true;
    trayIcon->showMessage(bubbleTitle, printer->stateMessage, QSystemTrayIcon::Information, kBalloonMs);
}

void PrintStateMonitor::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        windowHidden = 0;
        show();
        break;
    case QSystemTrayIcon::Trigger: {
        const auto icon = static_cast<QSystemTrayIcon::MessageIcon>(typeComboBox->itemData(bubbleLevel).toInt());
        trayIcon->showMessage(tr("提示"), tr("请右键打开主界面"), icon, kBalloonMs);
        show();
        break;
    }
    default:
        break;
    }
}

void PrintStateMonitor::closeEvent(QCloseEvent *event)
{
    if (trayIcon->isVisible()) {
        triggerBubbleOn(bubbleLevel, bubbleTitle, bubbleMessage);
        hide();
        windowHidden = 1;
        // The window is gone from the screen either way; taking the event
        // keeps the application from ending with its last window while the
        // tray icon and the polls carry on.
        event->ignore();
        return;
    }
    event->accept();
}

void PrintStateMonitor::windowClose()
{
    if (windowHidden == 1)
        return;
    close();
    windowHidden = 1;
}

void PrintStateMonitor::closeTrigger()
{
    if (tcpConnected == 1) {
        qDebug() << "disconnect from host";
        if (printer)
            printer->disconnected();
        closeConnection();
    }
}
