// Manual two-sided printing end to end: the QZP749D filter prints the even
// pages through its test bench and asks for the turn-over in the duplex flag
// file; the monitor's own poll shows the request with "确定"; pressing it
// writes the job's confirmation and the filter prints the odd pages.
#include "job_fixture.h"
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "printstatemonitor.h"
#include "ui_printstatemonitor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Pages in the order the printer received them (pages are told apart by
// their black plane).
std::vector<int> receivedOrder(const JobFixture &job, int n, size_t blackBytes)
{
    std::vector<int> order;
    for (const auto &page : job.printer.pages())
        for (int p = 1; p <= n; ++p)
            if (page.black == JobFixture::planeBytes(p, 0, blackBytes))
                order.push_back(p);
    return order;
}

TEST(TurnOver, TheUserConfirmsInTheMonitorAndTheFilterPrintsTheOddPages)
{
    // `closed`: the user has closed the monitor's window before the job;
    // the request brings it up again.
    struct Case { const char *duplex; const char *code; const char *message; bool closed; };
    const Case cases[] = {
        {"DuplexTumble", "4444",
         "短边翻转：请将打印机出纸托盘中的纸\n【按短边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！", false},
        {"DuplexNoTumble", "4477",
         "长边翻转：请将打印机出纸托盘中的纸\n【按长边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.duplex);
        JobFixture job("749d");
        job.pages(4, 100, 20);
        job.run.options = std::string("PageSize=A4 Resolution=600dpi Duplex=") + c.duplex;
        // The filter's turn-over pause (3 s) takes 0.3 s: time for the
        // monitor's polls (every 6 ms here) to see the request.
        job.run.env["MORV_TIME_SCALE"] = "0.1";
        setenv("MORV_BASE_DIR", job.base.c_str(), 1);
        const std::string flagFile = job.bin + "duplexFlagInfo_qzpdouble";
        // The queue's previous job has left its line: until the filter
        // writes its own the monitor reads that one and asks no printer.
        montest::writeFile(flagFile, std::to_string(std::stoll(job.jobId) - 1) + "->" + job.run.queue + "->CODE=1\n");

        PrintStateMonitor w;
        montest::addQueue(w, job.run.queue, "QZP749DN", job.run.deviceUri);
        ASSERT_NE(w.printer, nullptr);
        ASSERT_EQ(w.printer->stateFile.toStdString(), flagFile);
        if (c.closed) {
            w.close();
            ASSERT_FALSE(w.isVisible());
        }
        job.start();

        QPushButton *confirm = w.ui->pushButton_submit;
        ASSERT_TRUE(montest::waitUntil([&] { return confirm->isVisible(); }, 20000)) << job.bench.errText();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.printer->stateCode, c.code);
        EXPECT_EQ(w.ui->printer_state->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(w.ui->printer_state->styleSheet(), "color:black");
        // Only the even pages so far.
        EXPECT_EQ(receivedOrder(job, 4, 100), (std::vector<int>{2, 4}));

        confirm->click();
        EXPECT_EQ(montest::lastLine(montest::readFile(flagFile)), job.jobId + "->" + job.run.queue + "->CODE=7777");
        EXPECT_FALSE(confirm->isVisible());

        ASSERT_EQ(job.finish(30), 0) << job.bench.errText();
        EXPECT_EQ(receivedOrder(job, 4, 100), (std::vector<int>{2, 4, 1, 3}));
        w.statusTimer->stop();
    }
    setenv("MORV_BASE_DIR", montest::env().base.c_str(), 1);
}

}  // namespace
