// The monitor window with real widgets (offscreen): the display step, the
// window's own states, placement, the confirmation button and the tray
// entries.
#include "lock_holder.h"
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "printer_qzp7494dn.h"
#include "printstatemonitor.h"
#include "ui_printstatemonitor.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using montest::env;

bool sameIcon(const QIcon &a, const char *resource)
{
    return a.pixmap(32, 32).toImage() == QIcon(QString::fromLatin1(resource)).pixmap(32, 32).toImage();
}

class Window : public ::testing::Test {
protected:
    // A fresh flag file with a line of the queue: its printer is not asked.
    void SetUp() override { montest::writeFile(env().flagFile(), "1->QueueA->CODE=1\n"); }

    // A window watching a USB queue whose state comes from the (fresh)
    // flag file, so no device is asked.
    void watchUsbQueue()
    {
        montest::addQueue(w, "QueueA", "QZP7494DN", "usb://MORV/QZP7494DN?serial=7");
        ASSERT_NE(w.printer, nullptr);
    }
    void showState(const char *level, const char *message, const char *code = "")
    {
        w.printer->stateLevel = level;
        w.printer->stateMessage = QString::fromUtf8(message);
        w.printer->stateCode = code;
        w.showMessageOnWindow();
    }

    PrintStateMonitor w;
};

TEST_F(Window, FormAndStartState)
{
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("MORVA4系列打印机状态监控"));
    EXPECT_EQ(w.size(), QSize(337, 297));
    EXPECT_EQ(w.ui->pushButton->text(), QString::fromUtf8("更新列表"));
    EXPECT_EQ(w.ui->pushButton_submit->text(), QString::fromUtf8("确定"));
    EXPECT_FALSE(w.ui->pushButton_submit->isVisible());
    EXPECT_EQ(w.ui->printer_state->geometry(), QRect(10, 100, 191, 91));
    EXPECT_EQ(w.ui->pushButton_submit->geometry(), QRect(210, 250, 97, 26));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.statusTimer->interval(), std::max(1, static_cast<int>(6000 * 0.001)));
    EXPECT_TRUE(w.statusTimer->isActive());
    // No CUPS here: the list holds "未添加" and no model exists.
    EXPECT_EQ(w.ui->ccb_printerName->count(), 1);
    EXPECT_EQ(w.ui->ccb_printerName->currentText(), QString::fromUtf8("未添加"));
    EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("打印机列表无可用MORV设备"));
    EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:red");
    EXPECT_EQ(w.printer, nullptr);
    EXPECT_EQ(w.trayIcon->toolTip(), "Ready");
    EXPECT_TRUE(sameIcon(w.trayIcon->icon(), ":/images/heart.png"));
    // The tray menu.
    const QList<QAction *> actions = w.trayIconMenu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("最小化"));
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("显示窗体"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QString::fromUtf8("退出"));
}

TEST_F(Window, SitsInTheLowerRightCornerOfTheAvailableArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w.pos(), QPoint(area.x() + area.width() - 10 - 337, area.y() + area.height() - 40 - 297));
    EXPECT_TRUE(area.contains(w.frameGeometry()));
    const QRect button(w.ui->pushButton_submit->mapToGlobal(QPoint(0, 0)), w.ui->pushButton_submit->size());
    EXPECT_TRUE(area.contains(button));
}

TEST_F(Window, DisplayStepByLevel)
{
    watchUsbQueue();
    struct Case {
        const char *level;
        const char *style;
        const char *icon;
        const char *toolTip;
        bool raises;
        int windowMs;
    };
    const Case cases[] = {
        {"1", "color:black", ":/images/heart.png", "Ready", false, 4000},
        {"2", "color:#7F7522", ":/images/trash.png", "Stop", true, 14000},
        {"3", "color:red", ":/images/bad.png", "Error", true, 600000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        w.hide();
        w.windowHidden = 1;
        showState(c.level, "消息");
        EXPECT_EQ(w.ui->printer_state->styleSheet(), c.style);
        EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("消息"));
        EXPECT_EQ(w.trayIcon->toolTip(), c.toolTip);
        EXPECT_TRUE(sameIcon(w.trayIcon->icon(), c.icon));
        EXPECT_EQ(w.isVisible(), c.raises);
        EXPECT_EQ(w.windowHidden, 0);
        EXPECT_EQ(w.bubbleLevel, atoi(c.level));
        EXPECT_EQ(w.bubbleMessage, QString::fromUtf8("消息"));
        EXPECT_TRUE(w.windowTimer->isActive());
        EXPECT_EQ(w.windowTimer->interval(), std::max(1, static_cast<int>(c.windowMs * 0.001)));
    }
}

TEST_F(Window, LevelFourChangesNothingAndOtherLevelsOnlyTheText)
{
    watchUsbQueue();
    showState("3", "设备连接断开", "4444");
    ASSERT_TRUE(w.ui->pushButton_submit->isVisible());
    showState("4", "不显示", "1");
    EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("设备连接断开"));
    EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:red");
    EXPECT_EQ(w.trayIcon->toolTip(), "Error");
    EXPECT_TRUE(w.ui->pushButton_submit->isVisible());

    for (const char *level : {"", "x", "0", "7"}) {
        SCOPED_TRACE(level);
        w.hide();
        showState(level, "只有文字", "1");
        EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("只有文字"));
        EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:red");
        EXPECT_EQ(w.trayIcon->toolTip(), "Error");
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.ui->pushButton_submit->isVisible());
    }
}

TEST_F(Window, ConfirmationButtonFollowsTheStateCode)
{
    watchUsbQueue();
    struct Case { const char *code; bool shown; };
    const Case cases[] = {{"4444", true}, {"1", false}, {"4477", true}, {"7777", false}, {"44", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        showState("1", "x", c.code);
        EXPECT_EQ(w.ui->pushButton_submit->isVisible(), c.shown);
    }
}

// Every line of every message is visible in the fixed-size status label:
// the long turn-over requests are set smaller than 13 pt, the short texts not.
TEST_F(Window, WholeMessagesFitTheStatusLabel)
{
    watchUsbQueue();
    struct Case { const char *code, *message; bool smaller; };
    const Case cases[] = {
        {"4444", "短边翻转：请将打印机出纸托盘中的纸\n【按短边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！", true},
        {"4477", "长边翻转：请将打印机出纸托盘中的纸\n【按长边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！", true},
        {"1", "打印机就绪", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        showState("1", c.message, c.code);
        QLabel *label = w.ui->printer_state;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.message));
        QRect needed = QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->contentsRect().width(), 1 << 20),
                                                                 Qt::TextWordWrap | int(label->alignment()),
                                                                 label->text());
        EXPECT_LE(needed.height(), label->contentsRect().height());
        EXPECT_EQ(label->font().pointSize() < 13, c.smaller);
        EXPECT_EQ(label->geometry(), QRect(10, 100, 191, 91));
    }
}

TEST_F(Window, PressingTheButtonConfirmsTheTurnOver)
{
    watchUsbQueue();
    montest::writeFile(env().flagFile(), "56->QueueA->CODE=1001\n57->QueueA->CODE=4444\n");
    w.printerStateCheck();
    ASSERT_EQ(w.printer->stateCode, "4444");
    ASSERT_TRUE(w.ui->pushButton_submit->isVisible());
    w.ui->pushButton_submit->click();
    EXPECT_FALSE(w.ui->pushButton_submit->isVisible());
    EXPECT_EQ(montest::readFile(env().flagFile()), "57->QueueA->CODE=7777\n");
    // The next poll shows that the second side is printing.
    w.printerStateCheck();
    EXPECT_EQ(w.printer->stateCode, "7777");
    EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("正在打印第二面，请稍后……"));
}

TEST_F(Window, AConfirmationThatCannotBeWrittenKeepsTheButton)
{
    watchUsbQueue();
    montest::writeFile(env().flagFile(), "57->QueueA->CODE=4444\n");
    w.printerStateCheck();
    ASSERT_TRUE(w.ui->pushButton_submit->isVisible());
    w.printer->stateFile = QString::fromStdString(env().root + "/no-such-dir/flag");
    w.ui->pushButton_submit->click();
    EXPECT_TRUE(w.ui->pushButton_submit->isVisible());
    // Once the file can be written again the same button works.
    w.printer->stateFile = QString::fromStdString(env().flagFile());
    w.ui->pushButton_submit->click();
    EXPECT_FALSE(w.ui->pushButton_submit->isVisible());
    EXPECT_EQ(montest::readFile(env().flagFile()), "57->QueueA->CODE=7777\n");
}

// The user closed the window; the filter then asks for the turn-over.  The
// request is a notice (black text, heart icon, "Ready"), yet the window
// comes up with "确定": the job waits for it with the printer locked.
TEST_F(Window, ATurnOverRequestBringsTheClosedWindowUp)
{
    struct Case { const char *line; const char *message; };
    const Case cases[] = {
        {"57->QueueA->CODE=4444\n",
         "短边翻转：请将打印机出纸托盘中的纸\n【按短边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！"},
        {"58->QueueA->CODE=4477\n",
         "长边翻转：请将打印机出纸托盘中的纸\n【按长边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！"},
    };
    watchUsbQueue();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        montest::writeFile(env().flagFile(), "56->QueueA->CODE=1001\n");
        w.printerStateCheck();
        w.close();
        ASSERT_FALSE(w.isVisible());
        ASSERT_EQ(w.windowHidden, 1);
        // Another notice leaves the closed window closed.
        montest::writeFile(env().flagFile(), "56->QueueA->CODE=1003\n");
        w.printerStateCheck();
        ASSERT_EQ(w.printer->stateLevel, "1");
        EXPECT_FALSE(w.isVisible());

        montest::writeFile(env().flagFile(), c.line);
        w.printerStateCheck();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.windowHidden, 0);
        EXPECT_TRUE(w.ui->pushButton_submit->isVisible());
        EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:black");
        EXPECT_EQ(w.trayIcon->toolTip(), "Ready");
        EXPECT_TRUE(sameIcon(w.trayIcon->icon(), ":/images/heart.png"));
        EXPECT_EQ(w.bubbleLevel, 1);
        EXPECT_EQ(w.bubbleTitle, QString::fromUtf8("通知"));
        EXPECT_EQ(w.bubbleMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(w.windowTimer->interval(), std::max(1, static_cast<int>(4000 * 0.001)));
        // Closed again while the request stands: the next poll brings it back.
        w.close();
        w.printerStateCheck();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.ui->pushButton_submit->isVisible());
        // Confirmed: the second side prints; the window is left as it is.
        w.ui->pushButton_submit->click();
        w.close();
        w.printerStateCheck();
        EXPECT_EQ(w.printer->stateCode, "7777");
        EXPECT_FALSE(w.isVisible());
    }
}

// Another user holds the flag file's lock (`flock <file> sleep inf`): the
// confirmation cannot be written, and the button stays for another try.
TEST_F(Window, AConfirmationIsNotHeldUpBySomebodyElsesLock)
{
    watchUsbQueue();
    montest::writeFile(env().flagFile(), "57->QueueA->CODE=4444\n");
    w.printerStateCheck();
    ASSERT_TRUE(w.ui->pushButton_submit->isVisible());
    montest::LockHolderProcess holder(env().flagFile(), true);
    ASSERT_TRUE(holder.holding());
    EXPECT_TRUE(montest::returnsWhileHeld(holder, [&] { w.ui->pushButton_submit->click(); }));
    EXPECT_TRUE(w.ui->pushButton_submit->isVisible());
    EXPECT_EQ(montest::readFile(env().flagFile()), "57->QueueA->CODE=4444\n");
    holder.end();
    w.ui->pushButton_submit->click();
    EXPECT_FALSE(w.ui->pushButton_submit->isVisible());
    EXPECT_EQ(montest::readFile(env().flagFile()), "57->QueueA->CODE=7777\n");
}

TEST_F(Window, AListedQueueWithoutAModelIsNeverPolled)
{
    watchUsbQueue();
    // Listed (its URI names the family) but neither a USB nor a raw
    // network queue: the factory has no model for it.
    montest::addQueue(w, "QueueIpp", "QZP7494DN", "ipp://10.9.9.9/printers/QZP7494DN");
    ASSERT_EQ(w.ui->ccb_printerName->currentText(), "QueueIpp");
    EXPECT_EQ(w.printer, nullptr);
    EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("打印机列表无可用MORV设备"));
    EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:red");
    w.printerStateCheck();
    // A few polls of the timer (counted after the window's own check).
    ASSERT_TRUE(w.statusTimer->isActive());
    w.statusTimer->setInterval(1);
    int polls = 0;
    const auto counter = QObject::connect(w.statusTimer, &QTimer::timeout, [&polls] { ++polls; });
    EXPECT_TRUE(montest::waitUntil([&polls] { return polls >= 3; }));
    QObject::disconnect(counter);
    EXPECT_EQ(w.printer, nullptr);
    EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("打印机列表无可用MORV设备"));
    // Choosing another queue brings a model back.
    w.ui->ccb_printerName->setCurrentIndex(w.ui->ccb_printerName->findText("QueueA"));
    ASSERT_NE(w.printer, nullptr);
    EXPECT_EQ(w.printer->printerName, "QueueA");
}

TEST_F(Window, AModelWithoutTransportGetsTheNoDeviceStateWithoutDisplay)
{
    watchUsbQueue();
    w.printer->hasusbMonitor = false;   // neither USB nor network
    showState("1", "之前");
    w.printerStateCheck();
    EXPECT_EQ(w.printer->stateLevel, "3");
    EXPECT_EQ(w.printer->stateMessage, QString::fromUtf8("打印机列表无可用MORV设备"));
    EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8("之前"));
}

TEST_F(Window, TrayActivationAndClosing)
{
    w.hide();
    w.iconActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowHidden, 0);
    // Closing hides the window to the tray; the program goes on.
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowHidden, 1);
    EXPECT_TRUE(w.trayIcon->isVisible());
    w.iconActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(w.isVisible());
    w.hide();
    w.iconActivated(QSystemTrayIcon::Context);
    EXPECT_FALSE(w.isVisible());
    w.trayIconMenu->actions()[1]->trigger();
    EXPECT_TRUE(w.isVisible());
    w.trayIconMenu->actions()[0]->trigger();
    EXPECT_FALSE(w.isVisible());
}

TEST(Disconnected, WithoutAConnectionNothingIsSent)
{
    // Never connected: nothing to tell, nothing happens.
    PrinterQZP7494DN fresh;
    fresh.disconnected();

    // A request whose connection was refused leaves nothing to send either.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    PrinterQZP7494DN m;
    m.printerIP = "127.0.0.1";
    m.printertcpPort = port;
    QTcpSocket socket;
    m.sendStatusCmd(nullptr, &socket, "net");
    ASSERT_NE(socket.state(), QAbstractSocket::ConnectedState);
    m.disconnected();
    EXPECT_EQ(socket.bytesToWrite(), 0);

    // The socket of an earlier request may be gone by now.
    PrinterQZP7494DN gone;
    {
        QTcpSocket shortLived;
        gone.printerIP = "127.0.0.1";
        gone.printertcpPort = port;
        gone.sendStatusCmd(nullptr, &shortLived, "net");
    }
    gone.disconnected();
}

}  // namespace
