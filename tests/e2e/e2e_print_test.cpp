// Real print jobs: PDFs sent with lp through a private CUPS scheduler (the
// standard chain, the driver's converter and filter, the socket backend) to
// simulated printers on TCP.
#include "e2e_jobs.h"
#include "temp_tree.h"
#include "jbig_codec.h"
#include "jobfiles.h"
#include "pdf_writer.h"
#include "printer_qzp7494dn.h"
#include "test_document.h"
#include "printer_model.h"
#include "private_cups.h"
#include "tcp_printer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

using converter::Bitmap;
using printersim::PrinterModel;
using printersim::TcpPrinter;

namespace {

constexpr int kJobMillis = 60000;

using e2e::area;
using e2e::dots;
using e2e::expectShape;
using e2e::kFooter;
using e2e::kHeading;
using e2e::kSeal;
using e2e::kStamp;
using e2e::onPlane;

using e2e::channelGone;
using testutil::readFile;

constexpr int kJobsPerTest = 20;

bool isRoot()
{
    return geteuid() == 0;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!isRoot())
            GTEST_SKIP() << "a private cupsd needs root";
        const e2e::CupsSetup setup = e2e::driverSetup(kJobsPerTest);
        firstJob = setup.firstJobId;
        cups = std::make_unique<e2e::PrivateCups>(setup);
        std::string why;
        ASSERT_TRUE(cups->start(why)) << why;
        // The printers listen before the queues get jobs: the socket
        // backend would otherwise wait seconds between connection tries.
        ASSERT_TRUE(printer749.start());
        ASSERT_TRUE(printer847.start());
        ASSERT_TRUE(cups->addQueue("q749", uri(printer749), PPD_DIR "/QZP749.ppd", why)) << why;
        ASSERT_TRUE(cups->addQueue("q847", uri(printer847), PPD_DIR "/QZP847.ppd", why)) << why;
        document = cups->root() + "/document.pdf";
        std::ofstream(document) << e2e::pdfDocument(e2e::testDocument());
    }

    void TearDown() override
    {
        if (HasFailure() && cups)
            e2e::reportJobLog(*cups);
        printer749.stop();
        printer847.stop();
        cups.reset();
        // Channels of jobs that did not end as they should.
        e2e::removeChannels(firstJob, kJobsPerTest);
    }

    static std::string uri(const TcpPrinter &p) { return "socket://127.0.0.1:" + std::to_string(p.port()); }

    int print(const std::string &queue, const std::vector<std::string> &options = {})
    {
        std::string why;
        const int id = cups->print(queue, document, options, why);
        EXPECT_GT(id, 0) << why;
        return id;
    }

    bool waitCompleted(int job) { return e2e::waitCompleted(*cups, job, kJobMillis); }

    Bitmap plane(const std::string &data) { return e2e::decodedPlane(data); }

    std::vector<std::string> printFiles() const { return e2e::printFiles(*cups); }

    void expectNothingLeft(int job)
    {
        EXPECT_EQ(printFiles(), std::vector<std::string>{}) << "print-files directory";
        EXPECT_TRUE(channelGone(job)) << "hand-off channel of job " << job;
    }

    std::unique_ptr<e2e::PrivateCups> cups;
    int firstJob = 0;
    PrinterModel model749, model847;
    TcpPrinter printer749{model749}, printer847{model847};
    std::string document;
};

}  // namespace

TEST_F(EndToEnd, TwoPagesInBlackAndRedOnBothModels)
{
    struct Case {
        const char *queue;
        PrinterModel *model;
        std::vector<std::string> start;   // the job's start (QZP847D: no OS announcement)
        const char *height;
    };
    const Case cases[] = {
        {"q749", &model749, {"OSVersion=Linux;", "Event=StartOfJob0;"}, "RasterObject.Height=7016;"},
        {"q847", &model847, {"Event=StartOfJob;"}, "RasterObject.Height=7008;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.queue);
        const int job = print(c.queue);
        ASSERT_TRUE(waitCompleted(job)) << "job state " << cups->jobState(job);

        const e2e::Milestones milestones = e2e::testDocumentMilestones(c.model->commands(), c.start, c.height);
        EXPECT_EQ(milestones.seen, milestones.expected);
        for (const std::string &item : c.model->wireItems()) {
            if (item.find_first_not_of(' ') != std::string::npos) {
                EXPECT_EQ(item.rfind("NET.", 0), 0u) << item;
            }
        }
        EXPECT_EQ(c.model->errors(), std::vector<std::string>{});

        const auto pages = c.model->pages();
        ASSERT_EQ(pages.size(), 2u);
        e2e::expectTestDocumentPages(plane(pages[0].black), plane(pages[0].red), plane(pages[1].black),
                                     plane(pages[1].red));
        expectNothingLeft(job);
    }
}

TEST_F(EndToEnd, CopiesComeFromTheChainAndThePrinterIsAskedForOne)
{
    // The PPDs leave copies to the CUPS chain (the QZP749D page header
    // always asks the printer for one copy): two copies of the two pages
    // reach the printer as four pages, each sent once.
    const int job = print("q847", {"copies=2"});
    ASSERT_TRUE(waitCompleted(job));
    const auto pages = model847.pages();
    ASSERT_EQ(pages.size(), 4u);
    for (const auto &page : pages)
        EXPECT_EQ(page.blackSends, 1);
    const auto commands = model847.commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "Copies=1;"), 4);
    // Collated or not, each page comes twice.
    int firsts = 0;
    int seconds = 0;
    for (const auto &page : pages) {
        const Bitmap black = plane(page.black);
        firsts += dots(black, onPlane(kHeading, -3)) == area(onPlane(kHeading, -3));
        seconds += dots(black, onPlane(kFooter, -3)) == area(onPlane(kFooter, -3));
    }
    EXPECT_EQ(firsts, 2);
    EXPECT_EQ(seconds, 2);
}

TEST_F(EndToEnd, PrinterErrorShowsInTheQueueAndClears)
{
    std::atomic<bool> coverOpen{true};
    model749.setHook([&](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "Status?" && coverOpen)
            return std::string("3004");
        return std::nullopt;
    });
    const int job = print("q749");
    auto alerts = [&] { return cups->run({"lpstat", "-l", "-p", "q749"}).output; };
    std::string shown;
    for (int i = 0; i < 1000 && shown.find("cover-open") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = alerts();
    }
    EXPECT_NE(shown.find("cover-open"), std::string::npos) << shown;
    EXPECT_EQ(cups->jobState(job), IPP_JSTATE_PROCESSING) << "the job waits while the cover is open";

    coverOpen = false;
    ASSERT_TRUE(waitCompleted(job));
    EXPECT_EQ(alerts().find("cover-open"), std::string::npos) << alerts();
    EXPECT_EQ(model749.pages().size(), 2u);
}

TEST_F(EndToEnd, CancelDuringAPage)
{
    // The printer takes its time over the end of page 1's black plane: the
    // job is inside a page when it is cancelled.
    std::mutex mu;
    std::condition_variable cv;
    bool inPage = false;
    bool release = false;
    model749.setHook([&](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "Event=EndofPlane;") {
            std::unique_lock<std::mutex> lock(mu);
            inPage = true;
            cv.notify_all();
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        }
        return std::nullopt;
    });
    const int job = print("q749");
    {
        std::unique_lock<std::mutex> lock(mu);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return inPage; }));
    }
    const auto cancelled = cups->run({"cancel", std::to_string(job)});
    EXPECT_EQ(cancelled.status, 0) << cancelled.output;
    // The filter takes the cancellation while the printer still holds the
    // page: it asks the printer to cancel (its log, in the scheduler's).
    EXPECT_TRUE(awaitJobLogLine(*cups, job, "send: CancelJob?"));
    {
        std::lock_guard<std::mutex> lock(mu);
        release = true;
    }
    cv.notify_all();

    ASSERT_TRUE(cups->waitJob(job, [](int s) { return s >= IPP_JSTATE_CANCELED; }, kJobMillis));
    EXPECT_EQ(cups->jobState(job), IPP_JSTATE_CANCELED);
    // The filter's cancellation runs to its end after the scheduler's.
    const std::string log = cups->binDir() + "qzpdouble_print_log";
    for (int i = 0; i < 500 && readFile(log).find("Canceled") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(readFile(log).find("Print Job Canceled from the Computer or USB Lost Connect"), std::string::npos)
        << readFile(log);
    // The simulated printer was held in the middle of the page, so the
    // request may still be on its way through the backend.
    auto askedToCancel = [&] {
        const auto commands = model749.commands();
        return std::find(commands.begin(), commands.end(), "CancelJob?") != commands.end();
    };
    for (int i = 0; i < 500 && !askedToCancel(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(askedToCancel());
    // The filter runs the cancel program last: wait for its clean-up.
    for (int i = 0; i < 500 && !(channelGone(job) && printFiles().empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    expectNothingLeft(job);
}

TEST_F(EndToEnd, QZP749TwoSidedJobGoesOnWhenTheUserConfirms)
{
    const int job = print("q749", {"Duplex=DuplexNoTumble"});
    const std::string flags = cups->binDir() + "duplexFlagInfo_qzpdouble";
    const std::string request = std::to_string(job) + "->q749->CODE=4477";
    bool asked = false;
    // The status monitor's part: when the filter asks for the turn-over,
    // the user confirms, and the monitor's model of the queue writes the
    // confirmation as its "确定" button does (the filter may write over a
    // confirmation that falls between its own writes; the monitor then
    // confirms again).
    PrinterQZP7494DN monitor;
    monitor.printerName = QStringLiteral("q749");
    monitor.stateFile = QString::fromStdString(flags);
    for (int i = 0; i < 3000 && cups->jobState(job) < IPP_JSTATE_CANCELED; ++i) {
        if (readFile(flags).find(request) != std::string::npos) {
            asked = true;
            EXPECT_TRUE(monitor.writeStateToFile(monitor.stateFile, QStringLiteral("7777")));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(asked) << readFile(flags);
    ASSERT_TRUE(waitCompleted(job));
    const auto pages = model749.pages();
    ASSERT_EQ(pages.size(), 2u);
    // Even pages first, then the odd ones on the other side of the sheets.
    expectShape(plane(pages[0].red), plane(pages[0].black), kSeal, "first sheet side: page 2");
    expectShape(plane(pages[1].red), plane(pages[1].black), kStamp, "second side: page 1");
    const auto commands = model749.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "Sides=OneSided;"), commands.end());
    expectNothingLeft(job);
}

TEST_F(EndToEnd, AConverterKilledInTheChainEndsTheQZP847JobWithThePrinterUnlocked)
{
    // The converter enters the running marker under the print-files
    // folder's lock before it converts anything: holding that lock keeps it
    // there, so that it is killed before it has posted anything, while the
    // QZP847D filter holds the printer locked and waits for the job's values
    // (a short document could otherwise be converted before the kill).
    const int folder = open(cups->printFilesDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    const int job = print("q847");
    const std::string record = jobfiles::pidRecordPath(cups->printFilesDir(), std::to_string(job));
    pid_t converter = 0;
    for (int i = 0; i < 30000 && converter <= 0; ++i) {
        std::ifstream in(record);
        if (!(in >> converter))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Held there, the converter has opened the job's channel: the filter
    // opens it too and locks the printer.  The kill comes once the printer
    // has been asked for the lock (killing the converter while it still
    // makes the channel ends the job before any lock, as it should, but is
    // not this case).
    auto lockAsked = [&] {
        const auto commands = model847.commands();
        return std::find(commands.begin(), commands.end(), "LockPrinter?") != commands.end();
    };
    for (int i = 0; i < 1500 && converter > 0 && !lockAsked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool killed = converter > 0 && kill(converter, SIGKILL) == 0;
    close(folder);
    ASSERT_GT(converter, 0) << "the converter never started";
    ASSERT_TRUE(killed);

    auto unlocked = [&] {
        const auto commands = model847.commands();
        return std::find(commands.begin(), commands.end(), "UnlockPrinter?") != commands.end();
    };
    for (int i = 0; i < 1500 && !(unlocked() && channelGone(job)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(lockAsked());
    EXPECT_TRUE(unlocked()) << "the printer was left locked";
    // The scheduler logs the filter's lines a moment after it wrote them.
    EXPECT_TRUE(awaitJobLogLine(*cups, job, "the raster converter ended"));
    for (int i = 0; i < 500 && !(channelGone(job) && printFiles().empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    expectNothingLeft(job);
}
