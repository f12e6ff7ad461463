// The simulator's fingerprint module and red offsets on each transport: the
// model as the CUPS backend bench drives it (bytes in, answers out), the
// TCP transport, and the emulated USB bus's control channel.
#include "module_commands.h"
#include "printer_model.h"
#include "tcp_printer.h"
#include "launcher_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using printersim::PrinterModel;

// One command in, the whole answer out (the bench's way).
std::string ask(PrinterModel &m, const std::string &command)
{
    // takeOutput drains what the model has queued, so each ask returns only the answers to this
    // one command, or an empty string when the command produces none.
    m.receive(command);
    return m.takeOutput();
}

TEST(FingerprintPrinter, StoreListRegisterIdentifyDelete)
{
    PrinterModel m;
    // An empty store still answers with the list frame, with nothing between the colon and the
    // semicolon.
    EXPECT_EQ(ask(m, "FingerName?"), "6007:;");
    // The sensor script gives the outcome of each poll of a running operation. Here two
    // intermediate answers come first, then "ok", which ends the registration with 6177 and stores
    // the name.
    m.fingerprint().setSensor({"6002", "6244", "ok"});
    EXPECT_EQ(ask(m, "RegisterFinger=张三;"), "6002");
    EXPECT_EQ(ask(m, "Status?"), "6002");
    EXPECT_EQ(ask(m, "Status?"), "6244");
    EXPECT_EQ(ask(m, "Status?"), "6177");
    EXPECT_EQ(ask(m, "Status?"), "0001");   // the operation is over
    // No new script is set, so the same three outcomes play again for the second registration; the
    // script is not used up by the first one.
    m.receive("RegisterFinger=B;");
    for (int i = 0; i < 3; ++i)
        m.receive("Status?");
    // Output that isn't taken piles up with no separator: the register answer followed by the
    // three poll answers.
    EXPECT_EQ(m.takeOutput(), "6002600262446177");
    // Stored names come back joined by "-" in the order they were registered.
    EXPECT_EQ(ask(m, "FingerName?"), "6007:张三-B;");

    m.fingerprint().setSensor({"ok"});
    m.fingerprint().setFingerOwner(std::string("B"));
    EXPECT_EQ(ask(m, "IdentifyFinger?"), "6002");
    // With "ok" an identification reports the owner set above; an empty owner makes the same
    // scripted outcome answer 6018 instead.
    EXPECT_EQ(ask(m, "Status?"), "6176:B;");
    m.fingerprint().setFingerOwner(std::string());
    ask(m, "IdentifyFinger?");
    EXPECT_EQ(ask(m, "Status?"), "6018");

    // A deletion is accepted up front even for an unknown name; only the poll tells the cases
    // apart, 6096 for this one and 6178 for a stored name.
    EXPECT_EQ(ask(m, "DeleteSingleFinger=Nobody;"), "6180");
    EXPECT_EQ(ask(m, "Status?"), "6096");
    EXPECT_EQ(ask(m, "DeleteSingleFinger=张三;"), "6180");
    EXPECT_EQ(ask(m, "Status?"), "6178");
    EXPECT_EQ(m.fingerprint().names(), std::vector<std::string>{"B"});
    // Deleting all answers 6180 while names remain and 6021 at once on an empty store; an
    // identification against an empty store also ends in 6021.
    EXPECT_EQ(ask(m, "DeleteAllFinger?"), "6180");
    EXPECT_EQ(ask(m, "Status?"), "6179");
    EXPECT_EQ(ask(m, "DeleteAllFinger?"), "6021");
    ask(m, "IdentifyFinger?");
    EXPECT_EQ(ask(m, "Status?"), "6021");
}

TEST(FingerprintPrinter, ScriptedOutcomes)
{
    struct Case {
        std::vector<std::string> sensor;
        std::vector<std::string> polls;   // answers to successive "Status?"
    };
    const Case cases[] = {
        {{"6033"}, {"6033", "0001"}},           // poor image
        {{"6002", "6025"}, {"6002", "6025"}},   // already registered
        {{"6022"}, {"6022"}},                   // store full
        {{"6035"}, {"6035"}},                   // time-out
        {{"6245"}, {"6245"}},                   // module error
        {{"6018"}, {"6018"}},                   // not registered
        {{"6244"}, {"6244", "6244", "6244"}},   // the finger stays on the sensor
    };
    for (const Case &c : cases) {
        // Each case is labelled by its first sensor outcome, so a failure names the scripted case.
        SCOPED_TRACE(c.sensor.front());
        PrinterModel m;
        m.fingerprint().setSensor(c.sensor);
        EXPECT_EQ(ask(m, "RegisterFinger=x;"), "6002");
        // A one-outcome script of 6244 gives the same answer on every poll, while an ending
        // outcome such as 6033 is followed by 0001.
        for (const std::string &p : c.polls)
            EXPECT_EQ(ask(m, "Status?"), p);
        // None of these outcomes stores the name.
        EXPECT_TRUE(m.fingerprint().names().empty());
    }
    PrinterModel m;
    // With capacity 0 the register command itself is refused with 6022, and no operation starts.
    m.fingerprint().setCapacity(0);
    EXPECT_EQ(ask(m, "RegisterFinger=x;"), "6022");
    // setStartAnswer replaces the first answer of the next operation; since that answer is not
    // 6002, the poll that follows answers 0001.
    m.fingerprint().setStartAnswer("6245");
    EXPECT_EQ(ask(m, "IdentifyFinger?"), "6245");
    EXPECT_EQ(ask(m, "Status?"), "0001");
}

TEST(FingerprintPrinter, SwitchIsTakenWithoutAnswer)
{
    PrinterModel m;
    // The switch command produces no output at all; its effect shows only through functionOn.
    EXPECT_EQ(ask(m, "StartFinger=On;"), "");
    EXPECT_EQ(m.fingerprint().functionOn(), std::optional<bool>(true));
    EXPECT_EQ(ask(m, "StartFinger=Off;"), "");
    EXPECT_EQ(m.fingerprint().functionOn(), std::optional<bool>(false));
}

// What a name with ";" in it does to the command stream.
TEST(FingerprintPrinter, ANameWithASemicolonCarriesAnotherCommand)
{
    PrinterModel m;
    m.fingerprint().setNames({"A", "B"});
    // The model splits the stream at each ";", so the name ends at "a" and the rest runs as a
    // command of its own, counted once.
    m.receive("RegisterFinger=a;DeleteAllFinger?;");
    EXPECT_EQ(m.count("DeleteAllFinger?"), 1u);
}

TEST(RedOffsetsPrinter, ReportAndSettings)
{
    PrinterModel m;
    // The report lists only the plain and B5 offsets, with Feed as topclip and Scan as leftclip;
    // the C16K values are stored but not reported.
    EXPECT_EQ(ask(m, "monitor?"),
              "fusertemp:180,redtopclip:0,redleftclip:0,B5redtopclip:0,B5redleftclip:0,pagecount:0");
    const char *const commands[] = {"RedFeedOffSet=+3;", "RedScanOffSet=-2;", "B5RedFeedOffSet=+0;",
                                    "B5RedScanOffSet=+1;", "C16KRedFeedOffSet=-1;", "C16KRedScanOffSet=+2;"};
    for (const char *c : commands)
        EXPECT_EQ(ask(m, c), "0020") << c;
    EXPECT_EQ(ask(m, "monitor?"),
              "fusertemp:180,redtopclip:3,redleftclip:-2,B5redtopclip:0,B5redleftclip:1,pagecount:0");
    // value() is keyed by the command prefix including "=", and reads back the C16K setting that
    // the report leaves out.
    EXPECT_EQ(m.redOffsets().value("C16KRedFeedOffSet="), std::optional<double>(-1));
    // A value that isn't a number is answered 0021; after refuse(true) even a valid value gets
    // 0021, and the stored 3 stays.
    EXPECT_EQ(ask(m, "RedFeedOffSet=x;"), "0021");
    m.redOffsets().refuse(true);
    EXPECT_EQ(ask(m, "RedFeedOffSet=+4;"), "0021");
    EXPECT_EQ(m.redOffsets().value("RedFeedOffSet="), std::optional<double>(3));
}

TEST(FingerprintPrinter, OverTcp)
{
    PrinterModel m;
    m.fingerprint().setNames({"A"});
    m.fingerprint().setSensor({"ok"});
    printersim::TcpPrinter printer(m);
    // The client connects over loopback to whatever port() reports after start(0).
    ASSERT_TRUE(printer.start(0));
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(printer.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Each exchange sends one command, waits up to five seconds and reads one recv of at most 256
    // bytes. A timeout or a split answer therefore shows up as an empty or short string instead of
    // a hang.
    auto exchange = [fd](const std::string &command) {
        EXPECT_EQ(send(fd, command.data(), command.size(), 0), static_cast<ssize_t>(command.size()));
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return std::string();
        char buffer[256];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    };
    // Over TCP each command carries a "NET." prefix and gets the same answer as the model gives
    // directly.
    EXPECT_EQ(exchange("NET.FingerName?"), "6007:A;");
    EXPECT_EQ(exchange("NET.DeleteAllFinger?"), "6180");
    EXPECT_EQ(exchange("NET.Status?"), "6179");
    EXPECT_EQ(exchange("NET.RedScanOffSet=-1;"), "0020");
    close(fd);
    printer.stop();
    // The deletion made over the socket changed the same model object the test holds.
    EXPECT_TRUE(m.fingerprint().names().empty());
}

TEST(FingerprintPrinter, SteeredOverTheUsbControlChannel)
{
    printersim::usb::LauncherProcess::Setup setup;
    setup.launcher = MORV_USBSIM_RUN;
    setup.printers = {"QZP7494DN"};
    // The setup commands run before any steering: they give printer 1 two names and a
    // RedFeedOffSet of 5.
    setup.commands = {"finger 1 names A B", "offsets 1 set RedFeedOffSet= 5"};
    printersim::usb::LauncherProcess sim(setup);
    EXPECT_EQ(sim.command("finger 1 sensor 6002 6244 ok"), "ok");
    EXPECT_EQ(sim.command("finger 1 capacity 10"), "ok");
    EXPECT_EQ(sim.command("finger 1 owner stranger"), "ok");
    // "show" reports "-" for a switch that was never set, and busy=0 while no operation runs.
    EXPECT_EQ(sim.command("finger 1 show"), "ok names=A,B switch=- busy=0");
    EXPECT_EQ(sim.command("offsets 1 refuse on"), "ok");
    // Turning refuse on does not change the stored values: all six offsets are listed, including
    // the 5 from setup.
    EXPECT_EQ(sim.command("offsets 1 show"),
              "ok RedFeedOffSet=5 RedScanOffSet=0 B5RedFeedOffSet=0 B5RedScanOffSet=0 C16KRedFeedOffSet=0 "
              "C16KRedScanOffSet=0");
    // rfind(..., 0) == 0 checks only that the reply starts with "error"; an unknown subcommand and
    // an unknown offset key both get such a reply.
    EXPECT_EQ(sim.command("finger 1 nonsense").rfind("error", 0), 0u);
    EXPECT_EQ(sim.command("offsets 1 set Nowhere= 1").rfind("error", 0), 0u);
    EXPECT_EQ(sim.command("quit"), "ok");
    // quit is answered before the process ends, and wait returns its exit code, here 0, within ten
    // seconds.
    EXPECT_EQ(sim.wait(10000), std::optional<int>(0));
}

}  // namespace
