// Page order, manual two-sided printing and the printer's out-of-memory report.
#include "job_fixture.h"
#include "turnover.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Page numbers of the received pages, recognised by their black plane.
std::vector<int> receivedOrder(const JobFixture &job, int n, size_t bytes)
{
    // For each page the simulated printer received, tries every page number from 1 to n against
    // the black plane the fixture builds for that number and plane 0. A page keeps the last number
    // that matches, and 0 if none does. For example, received planes of pages 2, 4, 1 and 3 give
    // {2, 4, 1, 3}.
    std::vector<int> order;
    for (const auto &p : job.printer.pages()) {
        int found = 0;
        for (int i = 1; i <= n; ++i)
            if (p.black == JobFixture::planeBytes(i, 0, bytes))
                found = i;
        // An unmatched page still adds an entry, as 0, so the vector always has one entry per
        // received page and a corrupt page shows up as a 0 in the comparison.
        order.push_back(found);
    }
    return order;
}

}  // namespace

TEST(Pages, ManualDuplexSendsEvenPagesThenWaitsForTheTurnOver)
{
    // order is the expected page order: the even pages first, then the odd ones. With n = 5 that
    // is 2, 4, then 1, 3, 5. request is the text the user is expected to have seen in the flag
    // file, or nullptr when no request should be made.
    struct Case { int n; const char *duplex; std::vector<int> order; const char *request; };
    const Case cases[] = {
        {4, "DuplexTumble", {2, 4, 1, 3}, "4444"},
        {5, "DuplexNoTumble", {2, 4, 1, 3, 5}, "4477"},
        {1, "DuplexTumble", {1}, nullptr},   // a single page is one-sided
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        // A fresh fixture for each case, so flag file, printer pages and hook do not carry over
        // between cases.
        JobFixture job("749d");
        job.pages(c.n, 100, 20);
        job.run.options = std::string("PageSize=A4 Resolution=600dpi Duplex=") + c.duplex;
        std::string flagFile = job.bin + "duplexFlagInfo_qzpdouble";
        TurnOverUser user(flagFile, job.jobId);
        // The pages the printer had when the user was asked to turn the stack.
        size_t pagesDone = 0, pagesAtRequest = 0;
        // The hook returns std::nullopt in every case, so it only counts and never supplies an
        // answer of its own.
        job.printer.setHook([&](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
            if (e.text == "Event=EndOfPage;") {
                // pagesAtRequest follows pagesDone until the user has confirmed. After that it
                // stays at the number of pages that had ended before the turn-over.
                ++pagesDone;
                if (!user.confirmed())
                    pagesAtRequest = pagesDone;
            }
            return std::nullopt;
        });
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        EXPECT_EQ(receivedOrder(job, c.n, 100), c.order);
        if (c.request) {
            EXPECT_EQ(user.requestSeen(), c.request);
            // Integer division gives the number of even pages sent before the wait. For example, 5
            // / 2 = 2 covers pages 2 and 4.
            EXPECT_EQ(pagesAtRequest, static_cast<size_t>(c.n / 2));
        } else {
            EXPECT_FALSE(user.confirmed());
        }
        // Every page was sent with one-sided settings and its own header.
        for (const auto &p : job.printer.pages())
            EXPECT_NE(std::find(p.header.begin(), p.header.end(), "Sides=OneSided;"), p.header.end());
        EXPECT_FALSE(job.ipcLeft());
        EXPECT_TRUE(job.printFiles().empty());
    }
}

// On the "847d" fixture each sheet goes out back page first: 2, 1, then 4, 3, and the lone last
// page 5. No "CODE=44" may reach the flag file, and every header names long-edge two-sided exactly
// once.
TEST(Pages, QZP847DPrintsBackThenFrontWithoutTurnOver)
{
    JobFixture job("847d");
    job.pages(5, 100, 20);
    job.run.options = "PageSize=A4 Resolution=600dpi Duplex=DuplexNoTumble";
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(receivedOrder(job, 5, 100), (std::vector<int>{2, 1, 4, 3, 5}));
    EXPECT_EQ(job.readBin("duplexFlagInfo_qzpdouble").find("CODE=44"), std::string::npos);
    for (const auto &p : job.printer.pages())
        EXPECT_EQ(std::count(p.header.begin(), p.header.end(), "Sides=TwoSidedLongEdge;"), 1);
    EXPECT_TRUE(job.printFiles().empty());
}

TEST(Pages, ConfirmationWrittenWhileAStatusIsReportedIsNotLost)
{
    JobFixture job("749d");
    job.pages(4, 100, 20);
    job.run.options = "PageSize=A4 Resolution=600dpi Duplex=DuplexTumble";
    std::string flagFile = job.bin + "duplexFlagInfo_qzpdouble";
    // The user confirms just as the filter asks the printer's status on its
    // second pass of the turn-over wait, after it has read the file once.
    int pagesDone = 0, statusAfter = 0;
    bool confirmed = false;
    job.printer.setHook([&, flagFile](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "Event=EndOfPage;")
            ++pagesDone;
        // ++statusAfter runs only when the two tests before it hold, so it counts only the status
        // requests made after page 2 ended. The third of these writes the confirmation.
        if (e.text == "Status?" && pagesDone == 2 && ++statusAfter == 3)
            confirmed = TurnOverUser::confirm(flagFile, job.jobId);
        return std::nullopt;
    });
    job.start();
    ASSERT_EQ(job.finish(30), 0) << job.bench.errText();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(receivedOrder(job, 4, 100), (std::vector<int>{2, 4, 1, 3}));
}

TEST(Pages, OutOfMemorySendsThePageAgainWithItsHeader)
{
    struct Case { const char *options; int oomOrdinal; std::vector<int> order; };
    // The page whose black plane gets the out-of-memory answer appears twice in the order. In the
    // two-sided case page 2 goes first, so it is the one sent again: 2, 2, 1, 3.
    const Case cases[] = {
        {"PageSize=A4 Resolution=600dpi", 1, {1, 1, 2, 3}},       // the first page, whose header went early
        {"PageSize=A4 Resolution=600dpi", 2, {1, 2, 2, 3}},
        {"PageSize=A4 Resolution=600dpi Duplex=DuplexTumble", 1, {2, 2, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.options) + " oom at " + std::to_string(c.oomOrdinal));
        JobFixture job("749d");
        job.pages(3, 100, 20);
        job.run.options = c.options;
        job.printer.outOfMemoryAfterBlackPlane(c.oomOrdinal);
        TurnOverUser user(job.bin + "duplexFlagInfo_qzpdouble", job.jobId);
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        EXPECT_EQ(receivedOrder(job, 3, 100), c.order);
        // Each send of a page comes with its own header.
        for (const auto &p : job.printer.pages())
            EXPECT_EQ(std::count(p.header.begin(), p.header.end(), "Resolution=600x600;"), 1);
        EXPECT_TRUE(job.hasMessage("STATE: +内存不足请等待\n"));
        EXPECT_TRUE(job.printFiles().empty());
        EXPECT_FALSE(job.ipcLeft());
    }
}

TEST(Pages, QZP847DOutOfMemoryMovesOnAndRemovesTheFiles)
{
    JobFixture job("847d");
    job.pages(2, 100, 20);
    job.printer.outOfMemoryAfterBlackPlane(1);
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    // On the "847d" fixture the out-of-memory answer does not cause a resend: each page arrives
    // once.
    EXPECT_EQ(receivedOrder(job, 2, 100), (std::vector<int>{1, 2}));
    EXPECT_TRUE(job.printFiles().empty());
}

TEST(Pages, QZP847DSendsAPlaneAgainWhenThePrinterAsks)
{
    JobFixture job("847d");
    job.pages(1, 100, 20);
    // The plane ends are answered in turn with 2001, 2001 and 0001. The black plane is therefore
    // sent three times, while the red plane goes only once.
    job.printer.script("Event=EndofPlane;", {"2001", "2002", "0001"});
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    auto pages = job.printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].blackSends, 3);
    EXPECT_EQ(pages[0].redSends, 1);
}

TEST(Pages, QZP749DDoesNotResendOnCode2001)
{
    JobFixture job("749d");
    job.pages(1, 100, 20);
    // The same 2001 answer on the "749d" fixture must not cause a second send of the black plane.
    job.printer.script("Event=EndofPlane;", {"2001"});
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    auto pages = job.printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].blackSends, 1);
}
