// Polling a network queue: the window's socket against the simulator's TCP
// transport, one connection per exchange.
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "log_capture.h"
#include "printer_model.h"
#include "printstatemonitor.h"
#include "tcp_printer.h"
#include "ui_printstatemonitor.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using montest::env;
using montest::waitUntil;

const QString kCoverOpen = QString::fromUtf8("打印机顶盖打开");
const QString kReady = QString::fromUtf8("打印机准备就绪，等待打印任务");
const QString kLost = QString::fromUtf8("设备连接断开");

class TcpPolling : public ::testing::Test {
protected:
    void SetUp() override
    {
        montest::writeFile(env().flagFile(), "");
        montest::setAge(env().flagFile(), 60);
        ASSERT_TRUE(tcp.start());
        printer.setDefault("Status?", "3004,00");
        // The test polls by hand, one exchange at a time.
        w.statusTimer->stop();
    }

    void watch(const std::string &queue, const std::string &uri)
    {
        montest::addQueue(w, queue, "QZP7494DN", uri);
        ASSERT_NE(w.printer, nullptr);
        ASSERT_TRUE(w.printer->hasNetMonitor);
    }
    std::string uri() const { return "socket://127.0.0.1:" + std::to_string(tcp.port()); }
    QString text() const { return w.ui->printer_state->text(); }
    // Waits until the exchange is over: the answer in the model, the
    // connection closed.  (The window shows it with its next poll.)
    bool exchangeDone(const QString &state)
    {
        return waitUntil([&] {
            return w.printer->stateMessage == state && w.tcpConnected == 0 && tcp.connectionsOpen() == 0;
        });
    }

    printersim::PrinterModel printer;
    printersim::TcpPrinter tcp{printer};
    PrintStateMonitor w;
};

TEST_F(TcpPolling, OneConnectionPerExchange)
{
    LogCapture log;
    watch("NetQueue", uri());
    ASSERT_TRUE(exchangeDone(kCoverOpen));
    EXPECT_EQ(w.printer->stateLevel, "3");
    EXPECT_EQ(tcp.connectionsAccepted(), 1);
    EXPECT_EQ(printer.wireItems(), (std::vector<std::string>{"NET.Status?", "NET.CloseSocket?"}));
    EXPECT_EQ(log.count("disconnect from host"), 1);
    const int connects = w.connectCount;

    printer.setDefault("Status?", "0001,00");
    w.printerStateCheck();
    // The display step of this poll shows the answer of the last exchange.
    EXPECT_EQ(text(), kCoverOpen);
    EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:red");
    ASSERT_TRUE(exchangeDone(kReady));
    EXPECT_EQ(tcp.connectionsAccepted(), 2);
    EXPECT_EQ(printer.wireItems(),
              (std::vector<std::string>{"NET.Status?", "NET.CloseSocket?", "NET.Status?", "NET.CloseSocket?"}));
    EXPECT_EQ(log.count("disconnect from host"), 2);
    EXPECT_EQ(w.connectCount, connects + 1);
}

TEST_F(TcpPolling, ALastingErrorIsShownOnEveryPoll)
{
    watch("NetQueue", uri());
    ASSERT_TRUE(exchangeDone(kCoverOpen));
    for (int poll = 0; poll < 3; ++poll) {
        w.printerStateCheck();
        EXPECT_EQ(text(), kCoverOpen);
        EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:red");
        ASSERT_TRUE(exchangeDone(kCoverOpen));
    }
}

TEST_F(TcpPolling, ARequestWithoutAnswerIsClosedBeforeTheNext)
{
    printer.goSilent();
    watch("NetQueue", uri());
    ASSERT_TRUE(waitUntil([&] { return printer.count("Status?") == 1; }));
    EXPECT_EQ(w.tcpConnected, 1);
    w.printerStateCheck();
    ASSERT_TRUE(waitUntil([&] { return printer.count("Status?") == 2; }));
    EXPECT_EQ(tcp.connectionsAccepted(), 2);
    EXPECT_EQ(printer.wireItems(), (std::vector<std::string>{"NET.Status?", "NET.CloseSocket?", "NET.Status?"}));
    // Choosing another queue closes the open connection first.
    ASSERT_EQ(w.tcpConnected, 1);
    watch("OtherQueue", "socket://127.0.0.1:" + std::to_string(tcp.port()));
    EXPECT_TRUE(waitUntil([&] { return tcp.connectionsAccepted() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return tcp.connectionsOpen() == 1; }));
}

TEST_F(TcpPolling, QuittingClosesAnOpenConnectionFirst)
{
    printer.goSilent();
    watch("NetQueue", uri());
    ASSERT_TRUE(waitUntil([&] { return printer.count("Status?") == 1; }));
    ASSERT_EQ(w.tcpConnected, 1);
    w.closeTrigger();
    EXPECT_EQ(w.tcpConnected, 0);
    EXPECT_TRUE(waitUntil([&] { return tcp.connectionsOpen() == 0 && printer.count("CloseSocket?") == 1; }));
    EXPECT_EQ(printer.wireItems(), (std::vector<std::string>{"NET.Status?", "NET.CloseSocket?"}));
    // Without a connection quitting sends nothing.
    w.closeTrigger();
    EXPECT_EQ(printer.count("CloseSocket?"), 1u);
}

TEST_F(TcpPolling, ARefusedConnectionLosesTheDevice)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    LogCapture log;
    watch("DeadQueue", "socket://127.0.0.1:" + std::to_string(closedPort));
    EXPECT_EQ(log.count("ConnectionRefusedError"), 1);
    EXPECT_EQ(w.printer->stateLevel, "3");
    EXPECT_EQ(text(), kLost);
    EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:red");
    EXPECT_EQ(w.trayIcon->toolTip(), "Error");
    EXPECT_EQ(w.tcpConnected, 0);
}

TEST_F(TcpPolling, TheFlagFileServesOnlyWhileFresh)
{
    struct Case { int age; bool printerAsked; const QString &shown; };
    const QString shortEdge = QString::fromUtf8(
        "短边翻转：请将打印机出纸托盘中的纸\n【按短边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！");
    const Case cases[] = {{3, false, shortEdge}, {7, false, shortEdge}, {9, true, kCoverOpen}, {600, true, kCoverOpen}};
    montest::writeFile(env().flagFile(), "31->NetQueue->CODE=4444\n");
    watch("NetQueue", uri());   // the file is fresh: nobody asked
    EXPECT_EQ(tcp.connectionsAccepted(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        w.printer->setOwnState("1", "-");
        montest::writeFile(env().flagFile(), "31->NetQueue->CODE=4444\n");
        montest::setAge(env().flagFile(), c.age);
        const int before = tcp.connectionsAccepted();
        w.printerStateCheck();
        ASSERT_TRUE(exchangeDone(c.shown));
        EXPECT_EQ(tcp.connectionsAccepted() - before, c.printerAsked ? 1 : 0);
        EXPECT_EQ(printer.count("Status?"), static_cast<size_t>(tcp.connectionsAccepted()));
    }
}

// Another queue prints (the file is fresh), this one is idle: with no line
// of its own in the file its printer is asked.
TEST_F(TcpPolling, AFreshFileWithoutALineOfTheQueueAsksThePrinter)
{
    const char *contents[] = {"", "40->OtherQueue->CODE=1001\n", "40->OtherQueue->CODE=1001\n39->NetQueue->Ready\n"};
    montest::writeFile(env().flagFile(), contents[0]);
    watch("NetQueue", uri());
    ASSERT_TRUE(exchangeDone(kCoverOpen));
    EXPECT_EQ(tcp.connectionsAccepted(), 1);
    for (const char *content : contents) {
        SCOPED_TRACE(content);
        w.printer->setOwnState("1", "-");
        montest::writeFile(env().flagFile(), content);
        montest::setAge(env().flagFile(), 1);
        const int before = tcp.connectionsAccepted();
        w.printerStateCheck();
        ASSERT_TRUE(exchangeDone(kCoverOpen));
        EXPECT_EQ(tcp.connectionsAccepted() - before, 1);
    }
}

// A QZP847 printer that has printed answers "ready" (code 20) on every poll
// from then on: after the ready delay the window shows it ready.
TEST_F(TcpPolling, AFinishedQZP847PrinterShowsReadyAfterTheDelay)
{
    const QString printing = QString::fromUtf8("正在打印");
    printer.script("Status?", {"0002,00", "0020,00"}, true);
    montest::addQueue(w, "Net847", "QZP847DN", uri());
    ASSERT_NE(w.printer, nullptr);
    ASSERT_TRUE(exchangeDone(printing));
    // 29 ready answers: the delay still runs.
    for (int answer = 1; answer < 30; ++answer) {
        SCOPED_TRACE(answer);
        w.printerStateCheck();
        ASSERT_TRUE(waitUntil([&] { return printer.count("Status?") == static_cast<size_t>(answer + 1); }));
        ASSERT_TRUE(exchangeDone(printing));
    }
    w.printerStateCheck();
    EXPECT_EQ(text(), printing);
    ASSERT_TRUE(exchangeDone(kReady));
    EXPECT_EQ(printer.count("Status?"), 31u);
    // The next poll shows it, and it stays.
    for (int poll = 0; poll < 3; ++poll) {
        w.printerStateCheck();
        ASSERT_TRUE(exchangeDone(kReady));
        EXPECT_EQ(text(), kReady);
        EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:black");
    }
}

TEST_F(TcpPolling, ThePortComesFromTheUri)
{
    // The simulator listens on a port other than 9100; the URI says which.
    ASSERT_NE(tcp.port(), 9100);
    watch("NetQueue", uri() + "/?contimeout=30");
    EXPECT_EQ(w.printer->printertcpPort, tcp.port());
    EXPECT_TRUE(exchangeDone(kCoverOpen));
}

}  // namespace
