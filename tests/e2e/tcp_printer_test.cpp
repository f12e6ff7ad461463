// The simulator's TCP transport: what the CUPS socket backend and the
// status monitor see of a printer on the network.
#include "printer_model.h"
#include "tcp_host.h"
#include "tcp_printer.h"

#include <gtest/gtest.h>

#include <string>

using printersim::PrinterModel;
using printersim::TcpPrinter;

namespace {

// The tests' host: a send that does not go whole fails the test.
class Client : public TcpHost {
public:
    using TcpHost::TcpHost;
    // Hides TcpHost::send so that a send that does not go whole fails the test. The ASSERT returns
    // only from this helper, so the test body goes on after a failure.
    void send(const std::string &s) { ASSERT_TRUE(TcpHost::send(s)); }
};

class TcpTransport : public ::testing::Test {
protected:
    // The printer must be listening before any Client connects to printer.port(). A failed start
    // ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE(printer.start()); }
    PrinterModel model;
    // Declared after model, which it is built from, because members are constructed in declaration
    // order.
    TcpPrinter printer{model};
};

}  // namespace

TEST_F(TcpTransport, AnswersEachRequestOnItsConnection)
{
    Client c(printer.port());
    ASSERT_TRUE(c.connected());
    c.send("NET.LockPrinter?");
    EXPECT_EQ(c.receive(4), "0002");
    c.send("NET.Status?");
    EXPECT_EQ(c.receive(4), "0001");
    // The model records each command without its "NET." prefix, in the order it arrived.
    EXPECT_EQ(model.commands(), (std::vector<std::string>{"LockPrinter?", "Status?"}));
}

TEST_F(TcpTransport, SeveralCommandsInOneSendAndCommandsSplitAcrossSends)
{
    model.script("Status?", {"3004", "0001"});
    Client c(printer.port());
    // One send carries two commands and the start of a third, which the next send completes.
    // Status? is scripted to answer "3004" and then "0001", so the eight bytes are those two
    // answers in order, and OSVersion=Linux; adds none.
    c.send("NET.OSVersion=Linux;NET.Status?NET.Sta");
    c.send("tus?");
    EXPECT_EQ(c.receive(8), "30040001");
    EXPECT_EQ(model.commands(), (std::vector<std::string>{"OSVersion=Linux;", "Status?", "Status?"}));
}

TEST_F(TcpTransport, AnswerHeldForAFillerComesWhenTheFillerIsComplete)
{
    model.answerAfterFiller(1);
    Client c(printer.port());
    c.send("NET.Status?");
    // With a 100 ms quiet time, an empty result shows that the Status? answer is held back until
    // the filler.
    EXPECT_EQ(c.receive(4, 100), "") << "no answer before the filler";
    c.send("NET.       ");
    EXPECT_EQ(c.receive(4), "0001");
}

TEST_F(TcpTransport, RasterPackagesReachTheModel)
{
    Client c(printer.port());
    // The package declares five bytes but carries only two. The other three arrive in the next
    // send, so the plane must come out as "abcde".
    c.send("NET.RasterObject.Data#5=ab");
    c.send("cde;NET.Event=EndofPlane;");
    EXPECT_EQ(c.receive(4), "0001");
    c.send("NET.RasterObject.RedData#0=;NET.NumberOfDots=1740;NET.Event=EndOfPage;");
    EXPECT_EQ(c.receive(4), "0001");
    const auto pages = model.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].black, "abcde");
    EXPECT_EQ(pages[0].red, "");
    EXPECT_TRUE(pages[0].complete);
    EXPECT_EQ(model.errors(), std::vector<std::string>{});
}

TEST_F(TcpTransport, MonitorStyleOneConnectionPerExchange)
{
    for (int i = 0; i < 2; ++i) {
        // A new Client on each pass is closed when the loop body ends, so the printer must have
        // accepted exactly two connections.
        Client c(printer.port());
        c.send("NET.Status?");
        EXPECT_EQ(c.receive(4), "0001");
        c.send("NET.CloseSocket?");
        EXPECT_EQ(c.receive(4), "0001");
    }
    EXPECT_EQ(printer.connectionsAccepted(), 2);
}

TEST_F(TcpTransport, EndOfTheHostsDataClosesTheConnection)
{
    // The socket backend shuts its sending side down after the job and
    // waits for the printer to close.
    Client c(printer.port());
    c.send("NET.Event=EndOfJob;NET.UnlockPrinter?");
    EXPECT_EQ(c.receive(4), "0003");
    c.shutdownSending();
    EXPECT_TRUE(c.closedByPeer());
    // Polls for up to about a second in 10 ms steps, because the printer's count of open
    // connections can drop only after the host has seen the close.
    for (int i = 0; i < 100 && printer.connectionsOpen() > 0; ++i)
        usleep(10000);
    EXPECT_EQ(printer.connectionsOpen(), 0);
}

TEST_F(TcpTransport, ConcurrentConnectionsGetTheirOwnAnswers)
{
    model.setDefault("CheckIP?", "1234");
    Client job(printer.port());
    Client monitor(printer.port());
    job.send("NET.LockPrinter?");
    monitor.send("NET.CheckIP?");
    // The sends are interleaved, yet each connection must get only the answer to its own request.
    EXPECT_EQ(job.receive(4), "0002");
    EXPECT_EQ(monitor.receive(4), "1234");
}

TEST_F(TcpTransport, StopsWithConnectionsOpen)
{
    Client c(printer.port());
    c.send("NET.Status?");
    EXPECT_EQ(c.receive(4), "0001");
    // stop() must close connections that are still open. closedByPeer() waits up to a second to
    // see it.
    printer.stop();
    EXPECT_TRUE(c.closedByPeer());
}
