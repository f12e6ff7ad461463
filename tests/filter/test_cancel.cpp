// Cancellation by the printer, by CUPS (SIGTERM), by a lost printer and by
// fingerprint release that never succeeds.
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <unistd.h>

namespace {

bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

void expectCleanEnd(const JobFixture &job)
{
    EXPECT_FALSE(job.ipcLeft());
    EXPECT_TRUE(job.printFiles().empty());
    EXPECT_TRUE(job.printer.errors().empty()) << job.printer.errors().front();
    EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
}

}  // namespace

TEST(Cancel, ThePrinterCancelsTheJob)
{
    JobFixture job("749d");
    job.pages(3);
    job.printer.script("Status?", {"0004"});   // after page 1's black plane
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(job.printer.count("CancelJob?"), 2u);   // from the status check, then from the cancellation
    // The printer that the job locked is released after the cancellation.
    EXPECT_EQ(job.printer.count("UnlockPrinter?"), 1u);
    EXPECT_EQ(job.printer.commands().back(), "UnlockPrinter?");
    EXPECT_EQ(job.printer.count("Event=EndOfJob;"), 0u);
    auto pages = job.printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].redSends, 0);
    std::string log = job.readBin("qzpdouble_print_log");
    EXPECT_TRUE(contains(log, "打印页数： 0;\n纸张尺寸：A4;\n分辨率：600dpi;\nCopies-Actual=1;\nEndTime:")) << log;
    EXPECT_TRUE(contains(log, "Print Job Canceled from the Printer\n"));
    EXPECT_FALSE(contains(log, "from the Computer"));
    EXPECT_TRUE(contains(log, "\n==========================\n\n"));
    EXPECT_TRUE(job.hasMessage("This Job has been canceled;\n"));
    expectCleanEnd(job);
}

TEST(Cancel, SigtermInTheMiddleOfAPlaneNeverCutsAPackage)
{
    for (const char *model : {"749d", "847d"}) {
        SCOPED_TRACE(model);
        JobFixture job(model);
        job.pages(2, 7 * 32768 + 100, 50);
        job.printer.setObserver([&job](const printersim::ZqlEvent &e, size_t packages) {
            if (e.kind == printersim::ZqlEvent::Package && packages == 3)
                kill(job.bench.pid(), SIGTERM);
        });
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        std::vector<std::string> wire = job.printer.wireItems();
        ASSERT_FALSE(wire.empty());
        // Whole packages only, then the cancel request; nothing of the page after it.
        size_t cancelAt = 0;
        for (size_t i = 0; i < wire.size(); ++i)
            if (wire[i] == "CancelJob?")
                cancelAt = i;
        ASSERT_GT(cancelAt, 0u);
        EXPECT_EQ(job.printer.count("Event=EndofPlane;"), 0u);
        // The cancel request, then the printer is released.
        EXPECT_EQ(job.printer.count("UnlockPrinter?"), 1u);
        EXPECT_EQ(wire.back(), "UnlockPrinter?");
        EXPECT_EQ(wire[cancelAt + 1], "UnlockPrinter?");
        std::string log = job.readBin("qzpdouble_print_log");
        EXPECT_TRUE(contains(log, "Print Job Canceled from the Computer or USB Lost Connect\n")) << log;
        EXPECT_TRUE(job.hasMessage("INFO: " + std::string(std::string(model) == "749d" ? "打印机连接失败" : "通讯错误") +
                                   "\n"));
        EXPECT_TRUE(contains(job.bench.errText(), "cupsCancelJob"));
        expectCleanEnd(job);
    }
}

TEST(Cancel, SecondSigtermDuringTheCancellationOnlyReportsReady)
{
    JobFixture job("749d");
    job.pages(2, 5 * 32768, 50);
    // A cancel program that takes a while, so that the scheduler's second
    // SIGTERM surely arrives while the first cancellation runs.
    {
        std::ofstream slow(job.bin + "qzpdouble_cancel_job", std::ios::trunc);
        slow << "#!/bin/sh\nsleep 2\nrm -f \"$1$2\"-*.jbg\n";
    }
    job.printer.setObserver([&job](const printersim::ZqlEvent &e, size_t packages) {
        if (e.kind == printersim::ZqlEvent::Package && packages == 2)
            kill(job.bench.pid(), SIGTERM);
    });
    bool sent = false;
    // The filter names the cancel program just before it starts it.
    job.bench.setLineObserver([&](const std::string &line) {
        if (!sent && line.find("run ") != std::string::npos && line.find("qzpdouble_cancel_job") != std::string::npos) {
            sent = true;
            kill(job.bench.pid(), SIGTERM);
        }
    });
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_TRUE(sent);
    // The second entry asks the printer once more and ends without
    // reaching the first entry's cupsCancelJob.
    EXPECT_EQ(job.printer.count("CancelJob?"), 2u);
    EXPECT_FALSE(contains(job.bench.errText(), "cupsCancelJob"));
    std::string log = job.readBin("qzpdouble_print_log");
    EXPECT_TRUE(contains(log, "Print Job Canceled from the Computer or USB Lost Connect\n"));
    EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
    EXPECT_FALSE(job.ipcLeft());
}

TEST(Cancel, APrinterThatStopsAnsweringEndsTheJobAsALostConnection)
{
    JobFixture job("749d");
    job.pages(2);
    // Silent from the first status request on.
    bool silent = false;
    job.printer.setHook([&](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "Status?")
            silent = true;
        if (silent)
            return std::string();
        return std::nullopt;
    });
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    // Four unanswered status requests, then the cancel request (unanswered
    // too), and the cancellation's own cancel request.
    EXPECT_EQ(job.printer.count("Status?"), 4u);
    EXPECT_EQ(job.printer.count("CancelJob?"), 2u);
    std::string log = job.readBin("qzpdouble_print_log");
    EXPECT_TRUE(contains(log, "Print Job Canceled from the Printer\n")) << log;
    EXPECT_TRUE(contains(log, "Print Job Canceled from the Computer or USB Lost Connect\n"));
    expectCleanEnd(job);
}

TEST(Cancel, SixFingerprintRefusalsGiveUpTheLock)
{
    for (const char *cancelAnswer : {"0004", "0001"}) {   // the printer confirms / declines the cancel
        SCOPED_TRACE(cancelAnswer);
        JobFixture job("749d");
        job.pages(1);
        job.printer.scriptForever("LockPrinter?", "6018");
        job.printer.scriptForever("CancelJob?", cancelAnswer);
        std::string stateAtUnlock;
        std::string stateFile = job.bin + "PrinterState_qzpdouble";
        job.printer.setHook([&, stateFile](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
            if (e.text == "UnlockPrinter?") {
                std::ifstream f(stateFile);
                std::getline(f, stateAtUnlock, '\0');
            }
            return std::nullopt;
        });
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        EXPECT_EQ(job.printer.count("LockPrinter?"), 6u);
        EXPECT_EQ(job.printer.count("Event=StartOfJob0;"), 0u);
        EXPECT_EQ(stateAtUnlock, "Finger Print Certificate Error");
        EXPECT_GE(job.printer.count("CancelJob?"), 1u);
        // Nothing printed: never the print log entry of a finished job.
        std::string log = job.readBin("qzpdouble_print_log");
        EXPECT_FALSE(contains(log, "打印份数")) << log;
        EXPECT_TRUE(contains(log, "==========================\n")) << log;
        EXPECT_FALSE(job.ipcLeft());
    }
}

TEST(Cancel, LockThatIsNeverAnsweredReportsTheConnectionFailure)
{
    JobFixture job("847d");
    job.pages(1);
    job.printer.setHook([](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "LockPrinter?")
            return std::string();
        return std::nullopt;
    });
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(job.printer.count("LockPrinter?"), 6u);
    EXPECT_TRUE(job.hasMessage("STATE: +通讯错误\n"));
    EXPECT_EQ(job.printer.count("UnlockPrinter?"), 1u);
    EXPECT_FALSE(job.ipcLeft());
    EXPECT_TRUE(job.printFiles().empty());
}

TEST(Cancel, ACancelledJobReleasesThePrinterItLocked)
{
    // Cancelled by the computer before the lock, while locked, and by the
    // printer; and a printer that refused the lock is not asked to unlock
    // by the cancellation (the job's own unlock already did).
    struct Case { const char *why; int termAtCommand; const char *lockAnswer; size_t unlocks; };
    const Case cases[] = {
        {"SIGTERM at the first command", 1, nullptr, 1},   // the lock request may have locked it
        {"SIGTERM inside the job", 12, nullptr, 1},
        {"lock never granted", 0, "1002", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        JobFixture job("749d");
        job.pages(2);
        int commands = 0;
        job.printer.setObserver([&](const printersim::ZqlEvent &e, size_t) {
            if (e.kind == printersim::ZqlEvent::Command && ++commands == c.termAtCommand)
                kill(job.bench.pid(), SIGTERM);
        });
        if (c.lockAnswer) {
            job.printer.scriptForever("LockPrinter?", c.lockAnswer);
            job.start();
            // Asked again every 2 s for as long as the job lives.
            for (int i = 0; i < 10000 && job.printer.count("LockPrinter?") < 3; ++i)
                usleep(1000);
            kill(job.bench.pid(), SIGTERM);
            ASSERT_EQ(job.finish(), 0);
        } else {
            ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        }
        EXPECT_EQ(job.printer.count("UnlockPrinter?"), c.unlocks);
        if (c.unlocks) {
            EXPECT_EQ(job.printer.commands().back(), "UnlockPrinter?");
        }
        EXPECT_FALSE(job.ipcLeft());
    }
}
