// Real print jobs over USB: PDFs sent with lp through a private CUPS
// scheduler (the standard chain, the driver's converter and filter, CUPS's
// own usb backend) to emulated USB printers of both families, and the status
// monitor watching a two-sided job on the same printer.
//
// The test process owns the emulated bus (it runs under the umockdev
// preload); the scheduler's usb backend reaches the bus through its wrapper
// and the bus's UMOCKDEV_DIR.  The stock backend waits about 8 s for its
// read thread at the end of every job, so each test prints one job, and the
// tests run in parallel, each with its own scheduler and bus.
//
// The emulated bus brings glib, whose headers must come before Qt's
// "signals" keyword exists.
#include "usb_bus.h"

#include "e2e_jobs.h"
#include "eventually.h"
#include "temp_tree.h"
#include "monitor_test_env.h"
#include "preload.h"
#include "printer_identity.h"
#include "printer_model.h"
#include "printstatemonitor.h"
#include "private_cups.h"
#include "test_document.h"
#include "ui_printstatemonitor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

using converter::Bitmap;
using printersim::PrinterModel;
using printersim::ZqlEvent;
using printersim::usb::DeviceDescription;

namespace {

// A job plus the backend's wait for its read thread.
constexpr int kJobMillis = 90000;
constexpr int kJobsPerTest = 5;

struct Family {
    const char *queue;
    const char *model;   // as the emulated printer names itself
    const char *ppd;     // as installed: model/morv/<ppd>
    // The job's start: the QZP847D build announces no operating system.
    std::vector<std::string> start;
    const char *height;
};

const Family k749{"q749usb", "QZP7494DN", "QZP749.ppd", {"OSVersion=Linux;", "Event=StartOfJob0;"},
                  "RasterObject.Height=7016;"};
const Family k847{"q847usb", "QZP847DN", "QZP847.ppd", {"Event=StartOfJob;"}, "RasterObject.Height=7008;"};

using e2e::channelGone;
using testutil::eventually;
using testutil::readFile;

class UsbPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a private cupsd needs root";
        id749 = bus.plug(DeviceDescription::printer(*printersim::usb::productIdOf(k749.model)));
        id847 = bus.plug(DeviceDescription::printer(*printersim::usb::productIdOf(k847.model)));
        e2e::CupsSetup setup = e2e::driverSetup(kJobsPerTest);
        firstJob = setup.firstJobId;
        setup.ppds = {PPD_DIR "/QZP749.ppd", PPD_DIR "/QZP847.ppd"};
        setup.usbPreload = printersim::usb::preloadVariable();
        setup.environment = {"UMOCKDEV_DIR=" + bus.rootDir()};
        cups = std::make_unique<e2e::PrivateCups>(setup);
        std::string why;
        ASSERT_TRUE(cups->start(why)) << why;
        // Queues as an administrator adds them: the printer's URI and the
        // package's PPD by its installed name.
        for (const auto &[family, id] : {std::pair{&k749, id749}, std::pair{&k847, id847}}) {
            const e2e::CommandResult r = cups->run(
                {"lpadmin", "-p", family->queue, "-E", "-v", uri(*family, id), "-m", std::string("morv/") + family->ppd});
            ASSERT_EQ(r.status, 0) << r.output;
        }
        document = cups->root() + "/document.pdf";
        std::ofstream(document) << e2e::pdfDocument(e2e::testDocument());
    }

    void TearDown() override
    {
        if (HasFailure() && cups)
            e2e::reportJobLog(*cups);
        cups.reset();
        e2e::removeChannels(firstJob, kJobsPerTest);
    }

    // The device URI the usb backend gives the printer.
    std::string uri(const Family &family, int id) const
    {
        return std::string("usb://MORV/") + family.model + "?serial=" + bus.device(id).serialNumber;
    }
    PrinterModel &model(const Family &family) const { return bus.model(&family == &k749 ? id749 : id847); }

    int print(const std::string &queue, const std::vector<std::string> &options = {})
    {
        std::string why;
        const int id = cups->print(queue, document, options, why);
        EXPECT_GT(id, 0) << why;
        return id;
    }

    bool waitEnded(int job) const { return e2e::waitEnded(*cups, job, kJobMillis); }
    bool waitCompleted(int job) const { return e2e::waitCompleted(*cups, job, kJobMillis); }
    std::vector<std::string> printFiles() const { return e2e::printFiles(*cups); }

    void expectNothingLeft(int job)
    {
        EXPECT_EQ(printFiles(), std::vector<std::string>{}) << "print-files directory";
        EXPECT_TRUE(channelGone(job)) << "hand-off channel of job " << job;
        // The backend has let go of the printer (after a cancelled job it
        // still waits out its read thread).
        printersim::usb::UsbfsPrinter &usbfs = bus.usbfs(id749);
        printersim::usb::UsbfsPrinter &usbfs847 = bus.usbfs(id847);
        EXPECT_TRUE(eventually([&] { return usbfs.openHandles() == 0 && usbfs847.openHandles() == 0; }, 15000));
    }

    printersim::usb::EmulatedUsbBus bus;
    int id749 = 0;
    int id847 = 0;
    std::unique_ptr<e2e::PrivateCups> cups;
    int firstJob = 0;
    std::string document;
};

TEST_F(UsbPrinting, TheBackendFindsThePrintersAndCupsMatchesThemToThePackagesPpds)
{
    const e2e::CommandResult devices = cups->run({"lpinfo", "--include-schemes", "usb", "-l", "-v"});
    ASSERT_EQ(devices.status, 0) << devices.output;
    for (const auto &[family, id] : {std::pair{&k749, id749}, std::pair{&k847, id847}}) {
        SCOPED_TRACE(family->model);
        const std::string deviceId = printersim::usb::ieee1284DeviceId(family->model);
        EXPECT_NE(devices.output.find("uri = " + uri(*family, id) + "\n"), std::string::npos) << devices.output;
        EXPECT_NE(devices.output.find("device-id = " + deviceId + "\n"), std::string::npos) << devices.output;
        // The PPD that lpinfo offers first for the device is the family's
        // (lpinfo acts on -m where it stands: the device ID comes first).
        const e2e::CommandResult ppds = cups->run({"lpinfo", "--device-id", deviceId, "-m"});
        ASSERT_EQ(ppds.status, 0) << ppds.output;
        EXPECT_EQ(ppds.output.rfind(std::string("morv/") + family->ppd + " ", 0), 0u) << ppds.output;
    }
}

class UsbPrintingFamily : public UsbPrinting, public ::testing::WithParamInterface<const Family *> {};

TEST_P(UsbPrintingFamily, TwoPagesInBlackAndRed)
{
    const Family &f = *GetParam();
    const int job = print(f.queue);
    ASSERT_TRUE(waitCompleted(job)) << "job state " << cups->jobState(job);

    const e2e::Milestones milestones = e2e::testDocumentMilestones(model(f).commands(), f.start, f.height);
    EXPECT_EQ(milestones.seen, milestones.expected);
    // On USB the commands go without the network prefix.
    for (const std::string &item : model(f).wireItems())
        EXPECT_NE(item.rfind("NET.", 0), 0u) << item;
    EXPECT_EQ(model(f).errors(), std::vector<std::string>{});
    // The other printer was left alone.
    EXPECT_EQ(model(&f == &k749 ? k847 : k749).commands(), std::vector<std::string>{});

    const auto pages = model(f).pages();
    ASSERT_EQ(pages.size(), 2u);
    e2e::expectTestDocumentPages(e2e::decodedPlane(pages[0].black), e2e::decodedPlane(pages[0].red),
                                 e2e::decodedPlane(pages[1].black), e2e::decodedPlane(pages[1].red));
    expectNothingLeft(job);
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, UsbPrintingFamily, ::testing::Values(&k749, &k847),
                         [](const ::testing::TestParamInfo<const Family *> &info) {
                             return std::string(info.param->model);
                         });

TEST_F(UsbPrinting, PrinterErrorShowsInTheQueueAndClears)
{
    std::atomic<bool> coverOpen{true};
    model(k749).setHook([&](const ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "Status?" && coverOpen)
            return std::string("3004");
        return std::nullopt;
    });
    const int job = print(k749.queue);
    auto alerts = [&] { return cups->run({"lpstat", "-l", "-p", k749.queue}).output; };
    EXPECT_TRUE(eventually([&] { return alerts().find("cover-open") != std::string::npos; }, 30000)) << alerts();
    EXPECT_EQ(cups->jobState(job), IPP_JSTATE_PROCESSING) << "the job waits while the cover is open";

    coverOpen = false;
    ASSERT_TRUE(waitCompleted(job));
    EXPECT_EQ(alerts().find("cover-open"), std::string::npos) << alerts();
    EXPECT_EQ(model(k749).pages().size(), 2u);
}

TEST_F(UsbPrinting, CancelDuringAPage)
{
    // The printer takes its time over the end of page 1's black plane: the
    // job is inside a page when it is cancelled.  (The hook holds the
    // emulated bus's one worker: only until the cancel is under way.)
    std::mutex mu;
    std::condition_variable cv;
    bool inPage = false;
    bool release = false;
    model(k749).setHook([&](const ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "Event=EndofPlane;") {
            std::unique_lock<std::mutex> lock(mu);
            inPage = true;
            cv.notify_all();
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        }
        return std::nullopt;
    });
    const int job = print(k749.queue);
    {
        std::unique_lock<std::mutex> lock(mu);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return inPage; }));
    }
    const auto cancelled = cups->run({"cancel", std::to_string(job)});
    EXPECT_EQ(cancelled.status, 0) << cancelled.output;
    EXPECT_TRUE(cups->waitJob(job, [](int s) { return s >= IPP_JSTATE_CANCELED; }, 2000))
        << "the scheduler's side of the cancel, while the printer still holds the page";
    {
        std::lock_guard<std::mutex> lock(mu);
        release = true;
    }
    cv.notify_all();

    ASSERT_TRUE(waitEnded(job));
    EXPECT_EQ(cups->jobState(job), IPP_JSTATE_CANCELED);
    const std::string log = cups->binDir() + "qzpdouble_print_log";
    EXPECT_TRUE(eventually([&] { return readFile(log).find("Canceled") != std::string::npos; }, 10000));
    EXPECT_NE(readFile(log).find("Print Job Canceled from the Computer or USB Lost Connect"), std::string::npos)
        << readFile(log);
    EXPECT_LT(model(k749).pages().size(), 2u);
    // The filter's cancel request reaches the printer through the backend.
    EXPECT_TRUE(eventually([&] { return model(k749).count("CancelJob?") > 0; }, 10000));
    // The filter runs the cancel program last: wait for its clean-up.
    EXPECT_TRUE(eventually([&] { return channelGone(job) && printFiles().empty(); }, 10000));
    expectNothingLeft(job);
}

TEST_F(UsbPrinting, QZP749TwoSidedJobConfirmedInTheMonitorThatWatchesThePrinter)
{
    // Claims of the printer's interface by anyone while the filter holds the
    // printer locked: the backend claimed before it sent "LockPrinter?", the
    // monitor must not try while the job runs.
    printersim::usb::UsbfsPrinter &usbfs = bus.usbfs(id749);
    model(k749).setDefault("Status?", "0001,00");
    std::atomic<int> claimsAtLock{-1};
    std::atomic<int> claimsAtUnlock{-1};
    model(k749).setHook([&](const ZqlEvent &e, size_t) -> std::optional<std::string> {
        if (e.text == "LockPrinter?" && claimsAtLock < 0)
            claimsAtLock = usbfs.claimRequests();
        if (e.text == "UnlockPrinter?")
            claimsAtUnlock = usbfs.claimRequests();
        return std::nullopt;
    });

    // The monitor finds the queues in the scheduler and reads the driver's
    // files where the filter writes them.
    setenv("MORV_BASE_DIR", cups->base().c_str(), 1);
    cupsSetServer(cups->socketPath().c_str());
    // The flag file as installed, a while ago: no job is running.
    const std::string flagFile = cups->binDir() + "duplexFlagInfo_qzpdouble";
    montest::setAge(flagFile, 60);
    PrintStateMonitor w;
    const int index = w.ui->ccb_printerName->findText(k749.queue);
    ASSERT_GE(index, 0);
    w.ui->ccb_printerName->setCurrentIndex(index);
    ASSERT_NE(w.printer, nullptr);
    ASSERT_TRUE(w.printer->hasusbMonitor);
    // Before the job it asks the printer itself, over USB.
    const QString ready = QString::fromUtf8("打印机准备就绪，等待打印任务");
    EXPECT_TRUE(montest::waitUntil([&] { return w.ui->printer_state->text() == ready; }, 10000))
        << w.ui->printer_state->text().toStdString();
    EXPECT_GT(model(k749).count("Status?"), 0u);
    EXPECT_GT(usbfs.claimRequests(), 0);

    // Its polls pause while the job starts: a poll over USB at the moment
    // the backend opens the printer would only make the backend wait and
    // try again.  They go on once the filter writes the flag file.
    w.statusTimer->stop();
    const int job = print(k749.queue, {"Duplex=DuplexNoTumble"});
    const std::string jobPrefix = std::to_string(job) + "->" + k749.queue + "->";
    ASSERT_TRUE(eventually([&] { return readFile(flagFile).find(jobPrefix) != std::string::npos; }, 60000))
        << readFile(flagFile);
    w.statusTimer->start();

    QPushButton *confirm = w.ui->pushButton_submit;
    ASSERT_TRUE(montest::waitUntil([&] { return confirm->isVisible(); }, 60000)) << readFile(flagFile);
    EXPECT_EQ(w.printer->stateCode, "4477");
    EXPECT_EQ(w.ui->printer_state->text(),
              QString::fromUtf8("长边翻转：请将打印机出纸托盘中的纸\n【按长边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！"));
    // Only the even page so far.
    EXPECT_EQ(model(k749).pages().size(), 1u);

    confirm->click();
    EXPECT_FALSE(confirm->isVisible());
    EXPECT_EQ(montest::lastLine(readFile(flagFile)).rfind(jobPrefix + "CODE=7777", 0), 0u) << readFile(flagFile);
    // The monitor goes on polling until the filter has unlocked the printer.
    ASSERT_TRUE(montest::waitUntil([&] { return claimsAtUnlock >= 0; }, 60000));
    w.statusTimer->stop();
    EXPECT_GE(claimsAtLock, 1);
    EXPECT_EQ(claimsAtUnlock, claimsAtLock) << "the interface was asked for while the job held the printer";

    ASSERT_TRUE(waitCompleted(job));
    const auto pages = model(k749).pages();
    ASSERT_EQ(pages.size(), 2u);
    // Even pages first, then the odd ones on the other side of the sheets.
    e2e::expectShape(e2e::decodedPlane(pages[0].red), e2e::decodedPlane(pages[0].black), e2e::kSeal,
                     "first sheet side: page 2");
    e2e::expectShape(e2e::decodedPlane(pages[1].red), e2e::decodedPlane(pages[1].black), e2e::kStamp,
                     "second side: page 1");
    expectNothingLeft(job);
    cupsSetServer(nullptr);
    setenv("MORV_BASE_DIR", montest::env().base.c_str(), 1);
}

}  // namespace
