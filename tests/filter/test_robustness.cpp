// Bad input from the scheduler and a printer link that fails.
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>

TEST(Robustness, BadCommandLinesEndBeforeAnyPrinterTraffic)
{
    struct Case { std::vector<std::string> args; const char *why; };
    // Each case is one argument list. The job id, the first of them, is at fault in every case but
    // the first, which is too short.
    const Case cases[] = {
        {{"1", "alice", "t", "1"}, "fewer than six arguments"},
        {{"12a", "alice", "t", "1", ""}, "not digits"},
        {{"", "alice", "t", "1", ""}, "empty"},
        {{"12345678901", "alice", "t", "1", ""}, "eleven digits"},
        {{"0", "alice", "t", "1", ""}, "zero"},
        {{"9999999999", "alice", "t", "1", ""}, "beyond a CUPS job id"},
        {{"1;rm", "alice", "t", "1", ""}, "shell text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        JobFixture job("749d");
        // With rawArgs set, the case's args are used as the command line just as they are.
        job.run.rawArgs = true;
        job.run.extraArgs = c.args;
        job.bench.start(job.run);
        // A bad command line still ends with status 0. The proof that it stopped early is an empty
        // printer transcript together with a DEBUG line on stderr.
        EXPECT_EQ(job.bench.wait(20), 0);
        EXPECT_TRUE(job.printer.transcript().empty());
        EXPECT_NE(job.bench.errText().find("DEBUG:"), std::string::npos);
    }
}

TEST(Robustness, MissingOrBrokenPpdPrintsWithTheDefaults)
{
    // Three bad PPDs: no path, a path that does not exist, and a file of plain text written into
    // the bin directory.
    for (const char *ppd : {"", "/nonexistent/x.ppd", "garbage"}) {
        SCOPED_TRACE(ppd);
        JobFixture job("749d");
        job.pages(1);
        // With no options as well, the values checked below can only come from the filter's own
        // defaults.
        job.run.options = "";
        if (std::string(ppd) == "garbage") {
            job.writeBin("broken.ppd", "this is not a PPD\n");
            job.run.ppd = job.bin + "broken.ppd";
        } else {
            job.run.ppd = ppd;
        }
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        std::vector<std::string> cmds = job.printer.commands();
        EXPECT_NE(std::find(cmds.begin(), cmds.end(), "Resolution=600x600;"), cmds.end());
        EXPECT_NE(std::find(cmds.begin(), cmds.end(), "MediaSize=na_a4_210x297mm;"), cmds.end());
        // 4960 is the A4 width at 600 dpi: 210 mm / 25.4 × 600 = 4960.6, cut down to 4960.
        EXPECT_NE(std::find(cmds.begin(), cmds.end(), "RasterObject.Width=4960;"), cmds.end());
        EXPECT_EQ(job.printer.pages().size(), 1u);
    }
}

TEST(Robustness, UnparsableOptionsAreHarmless)
{
    JobFixture job("749d");
    job.pages(1);
    // The quotes and the trailing backslash are never closed, and the value is empty or a run of
    // equals signs.
    job.run.options = "PageSize=\"A4 Resolution='' ===  \\";
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(job.printer.pages().size(), 1u);
}

TEST(Robustness, UnknownDeviceUriWritesNothingToThePrinter)
{
    JobFixture job("749d");
    job.pages(1);
    // The ipp scheme must lead to no printer traffic at all and to no IPC objects left behind.
    job.run.deviceUri = "ipp://printer.example/queue";
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_TRUE(job.printer.transcript().empty());
    EXPECT_FALSE(job.ipcLeft());
}

TEST(Robustness, APrinterThatGoesAwayEndsTheJobWithAnError)
{
    JobFixture job("749d");
    job.pages(3, 4 * 32768, 100);
    // A black plane is 4 × 32768 = 131072 bytes, so cutting the link after 50000 bytes ends it
    // partway through page 1.
    job.run.closeOutputAfter = 50000;   // the link dies inside page 1's black plane
    job.start();
    ASSERT_EQ(job.finish(60), 0) << job.bench.errText();
    bool error = false;
    for (const auto &m : job.bench.messages())
        error = error || m.rfind("ERROR:", 0) == 0;
    EXPECT_TRUE(error) << job.bench.errText();
    EXPECT_FALSE(job.ipcLeft());
}

TEST(Robustness, SignalsThatDoNotCancelLeaveTheStreamIntact)
{
    JobFixture job("749d");
    // A black plane of 6 × 32768 + 7 bytes ends in a short 7-byte chunk, while the red plane is
    // whole 32768-byte chunks.
    job.pages(3, 6 * 32768 + 7, 3 * 32768);
    int sent = 0;
    job.printer.setObserver([&](const printersim::ZqlEvent &e, size_t) {
        if (e.kind == printersim::ZqlEvent::Package && sent < 40) {
            // For the first 40 packages a signal is sent: SIGHUP at sent = 0, 3, 6 and so on,
            // SIGCONT otherwise. Both must leave every plane byte-for-byte intact and the parser
            // free of errors.
            kill(job.bench.pid(), (sent % 3 == 0) ? SIGHUP : SIGCONT);
            ++sent;
        }
    });
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_GT(sent, 10);
    EXPECT_TRUE(job.printer.errors().empty());
    auto pages = job.printer.pages();
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(pages[static_cast<size_t>(p)].black, JobFixture::planeBytes(p + 1, 0, 6 * 32768 + 7));
        EXPECT_EQ(pages[static_cast<size_t>(p)].red, JobFixture::planeBytes(p + 1, 1, 3 * 32768));
    }
    // The log text gives the signal numbers as the filter prints them: 18 for SIGCONT and 1 for
    // SIGHUP.
    EXPECT_NE(job.bench.errText().find("signal SIGCONT int = 18"), std::string::npos);
    EXPECT_NE(job.bench.errText().find("signal SIGHUP int = 1"), std::string::npos);
}

TEST(Robustness, LongCommandsOnANetworkQueueKeepTheirTerminator)
{
    JobFixture job("749d");
    job.pages(1);
    job.run.deviceUri = "socket://127.0.0.1:9100";
    std::string user(64, 'u');   // the longest user name CUPS hands over
    job.run.env["CUPS_USER"] = user;
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    std::vector<std::string> wire = job.printer.wireItems();
    // The whole 64-character name must appear inside a single wire item that ends with its ";".
    // substr(0, 64) is the full name here.
    EXPECT_NE(std::find(wire.begin(), wire.end(), "NET.HostName=\\\\" + user.substr(0, 64) + ";"), wire.end());
    EXPECT_TRUE(job.printer.errors().empty());
}
