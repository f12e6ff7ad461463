// Whole jobs through the backend bench: the command stream, the CUPS
// messages, the state files and the print log.
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using printersim::ReceivedPage;


// A single 749d page whose planes each fit in one package. The whole wire sequence is compared
// item for item, so any reordering, extra command or missing command fails the test.
TEST(JobFlow, QZP749DOnePageUsbExactDialogue)
{
    JobFixture job("749d");
    job.pages(1, 300, 120);
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();

    // In each "Data#n=" or "RedData#n=" item, n is the package's byte count. Here the 300 black
    // bytes and 120 red bytes each go in one package, and each package is followed by its end
    // event and a status request.
    const std::vector<std::string> expected = {
        "LockPrinter?", "OSVersion=Linux;", "Event=StartOfJob0;", "HostName=\\\\alice;", "ExtendArea=0;",
        "IgnorePaper=0;", "AutoContinue=0;",
        "Resolution=600x600;", "MediaSize=na_a4_210x297mm;", "MediaType=plain;", "MediaInputTrayCheck=auto;",
        "Copies=1;", "PrintMode=TRUE;", "Sides=OneSided;", "Origin.Top=+50;", "Origin.Left=+50;",
        "RasterObject.Compression=JBIG;", "RasterObject.Width=4960;", "RasterObject.Height=7016;",
        "RasterObject.Planes=000000,1P0000;", "RasterObject.BitsPerPixel=1;",
        "RasterObject.Data#300=;", "Event=EndofPlane;", "Status?",
        "RasterObject.RedData#120=;", "NumberOfDots=1740;", "Event=EndOfPage;", "Status?",
        "Event=EndOfJob;", "UnlockPrinter?"};
    EXPECT_EQ(job.printer.wireItems(), expected);
    EXPECT_TRUE(job.printer.errors().empty());

    std::vector<ReceivedPage> pages = job.printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    // planeBytes gives each page and plane its own contents. Equality therefore shows that the
    // right file reached the right plane: plane 0 is black and plane 1 is red.
    EXPECT_EQ(pages[0].black, JobFixture::planeBytes(1, 0, 300));
    EXPECT_EQ(pages[0].red, JobFixture::planeBytes(1, 1, 120));

    std::vector<std::string> msgs = job.bench.messages();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.front(), "PAGE: 1 1\n");
    EXPECT_EQ(msgs.back(), "INFO:打印机就绪\n");
    EXPECT_TRUE(job.hasMessage("STATE: -打印任务已删除\n"));

    // The duplex flag file and the printer state file each hold one line of the form
    // "<jobId>->MORV_QZP749D->…", rewritten for this job.
    EXPECT_EQ(job.readBin("duplexFlagInfo_qzpdouble"), job.jobId + "->MORV_QZP749D->CODE=1\n");
    EXPECT_EQ(job.readBin("PrinterState_qzpdouble"), job.jobId + "->MORV_QZP749D->OK\n");
    std::string log = job.readBin("qzpdouble_print_log");
    // Calling rfind with position 0 is a starts-with test: the log entry must open with these
    // lines, each ended by ';'.
    EXPECT_EQ(log.rfind("打印页数：1;\n纸张尺寸：A4;\n分辨率：600dpi;\n打印份数：1;\n打印状态：" + job.jobId +
                            "->MORV_QZP749D->OK\n;\nEndTime:",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("\n\n==================================\n\n"), std::string::npos);

    EXPECT_FALSE(job.ipcLeft());
    EXPECT_TRUE(job.printFiles().empty());
}

// On the 847d, a status request comes before the lock and the start event carries no number. The
// header arrives in its own order, with the B5, THICK and TRAY2 options and the converter's copies
// value of 2 written into it.
TEST(JobFlow, QZP847DStatusBeforeLockAndItsHeader)
{
    JobFixture job("847d");
    job.pages(1, 300, 120);
    job.run.options = "PageSize=B5 Resolution=600dpi MediaType=THICK InputSlot=TRAY2";
    job.plan.copiesPosts = {"2"};
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();

    std::vector<std::string> cmds = job.printer.commands();
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds[0], "Status?");
    EXPECT_EQ(cmds[1], "LockPrinter?");
    EXPECT_EQ(cmds[2], "Event=StartOfJob;");
    const std::vector<std::string> header = {
        "Sides=OneSided;", "PrintMode=TRUE;", "Resolution=600x600;", "MediaSize=na_b5_182x257mm;",
        "MediaType=thick;", "MediaInputTrayCheck=TRAY2;", "Copies=2;", "RasterObject.Compression=JBIG;",
        "RasterObject.Planes=000000,1P0000;", "RasterObject.BitsPerPixel=1;", "Origin.Top=+50;",
        "Origin.Left=+50;", "RasterObject.Width=4288;", "RasterObject.Height=6048;"};
    // This compares the slice right after the first three commands. header.size() is cast to long
    // for the iterator arithmetic.
    EXPECT_EQ(std::vector<std::string>(cmds.begin() + 3, cmds.begin() + 3 + static_cast<long>(header.size())),
              header);
    EXPECT_EQ(job.printer.count("NumberOfDots=1740;"), 0u);
    EXPECT_EQ(cmds.back(), "UnlockPrinter?");

    // This model sends no "PAGE:" message at all, unlike the 749d test above.
    for (const auto &m : job.bench.messages())
        EXPECT_NE(m.rfind("PAGE:", 0), 0u) << m;
    std::vector<std::string> msgs = job.bench.messages();
    ASSERT_GE(msgs.size(), 1u);
    EXPECT_EQ(msgs.back(), "INFO:打印机就绪\n");
    // The last reports are the codes 3 and 0: the flag file holds the last.
    EXPECT_EQ(job.readBin("duplexFlagInfo_qzpdouble"), job.jobId + "->MORV_QZP847D->CODE=0\n");
    std::string log = job.readBin("qzpdouble_print_log");
    // On this model the log lines have no trailing ';'.
    EXPECT_EQ(log.rfind("打印页数：1\n纸张尺寸：B5\n分辨率：600dpi\n打印状态：", 0), 0u) << log;
    EXPECT_FALSE(job.ipcLeft());
    EXPECT_TRUE(job.printFiles().empty());
}

TEST(JobFlow, NetworkQueuePrefixesEveryCommandAndPackage)
{
    for (const char *model : {"749d", "847d"}) {
        SCOPED_TRACE(model);
        JobFixture job(model);
        job.pages(2, 40000, 10);
        job.run.deviceUri = "socket://192.0.2.7:9100";
        job.run.options = "PageSize=C16K Resolution=600dpi";
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        size_t commands = 0;
        for (const auto &e : job.printer.transcript()) {
            // Filler events are skipped because they are not commands and carry no network flag.
            if (e.kind == printersim::ZqlEvent::Filler)
                continue;
            EXPECT_TRUE(e.net) << e.text;
            ++commands;
        }
        EXPECT_GT(commands, 40u);
        std::vector<std::string> wire = job.printer.wireItems();
        std::string c16k = std::string(model) == "749d" ? "NET.MediaSize=na_c16k_195x270mm;"
                                                        : "NET.MediaSize=na_16k_195x270mm;";
        EXPECT_NE(std::find(wire.begin(), wire.end(), c16k), wire.end());
        // A 40000-byte black plane opens with a full 32768-byte package, sent with the "NET."
        // prefix.
        EXPECT_NE(std::find(wire.begin(), wire.end(), "NET.RasterObject.Data#32768=;"), wire.end());
        EXPECT_EQ(job.printer.pages().size(), 2u);
    }
}

// A zero-byte plane still sends one empty package. An exact multiple of 32768 ends with an extra
// zero-length package, so 65536 gives 32768, 32768, 0. Any other size ends with its remainder:
// 70000 − 65536 = 4464.
TEST(JobFlow, PlanesAreCutIntoPackagesOfAtMost32768Bytes)
{
    struct Case { size_t bytes; std::vector<size_t> packages; };
    const Case cases[] = {
        {0, {0}},
        {65536, {32768, 32768, 0}},
        {70000, {32768, 32768, 4464}},
        {32767, {32767}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        JobFixture job("749d");
        // Both planes get the same size, so one list of expected package sizes checks both.
        job.pages(1, c.bytes, c.bytes);
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        std::vector<ReceivedPage> pages = job.printer.pages();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].blackPackages, c.packages);
        EXPECT_EQ(pages[0].redPackages, c.packages);
        EXPECT_EQ(pages[0].black, JobFixture::planeBytes(1, 0, c.bytes));
        EXPECT_TRUE(job.printer.errors().empty());
    }
}

TEST(JobFlow, HeaderValuesFollowResolutionAndPageSize)
{
    struct Case {
        const char *model, *options;
        std::vector<std::string> expected;   // commands that must be there
        std::vector<std::string> absent;     // prefixes that must not
    };
    // In these cases the CMBW mode and a UserDesigned watermark on the 749d, and 1200 dpi on the
    // 847d, all end in a 600x600 header. The other resolutions choose their own StartOfJob number
    // and raster size.
    const Case cases[] = {
        {"749d", "PageSize=A4 Resolution=300dpi ARCMode=CMColor",
         {"Event=StartOfJob2;", "Resolution=300x300;", "RasterObject.Width=2480;", "RasterObject.Height=3580;"}, {}},
        {"749d", "PageSize=A4 Resolution=300dpi ARCMode=CMBW",
         {"Event=StartOfJob0;", "Resolution=600x600;", "RasterObject.Width=4960;"}, {}},
        {"749d", "PageSize=A4 Resolution=300dpi WatermarkOptions=UserDesigned",
         {"Resolution=600x600;"}, {"Resolution=300x300;"}},
        {"749d", "PageSize=B5 Resolution=1200dpi",
         {"Event=StartOfJob4;", "Resolution=1200x1200;", "MediaSize=na_b5_182x257mm;", "RasterObject.Width=8600;",
          "RasterObject.Height=12140;"}, {}},
        {"749d", "PageSize=C16K Resolution=200dpi",
         {"Event=StartOfJob3;", "Resolution=200x200;", "RasterObject.Width=1525;", "RasterObject.Height=2120;"}, {}},
        {"847d", "PageSize=A5 Resolution=1200dpi",
         {"Resolution=600x600;", "MediaSize=na_a5_148x210mm;", "RasterObject.Width=3488;"}, {"Resolution=1200x1200;"}},
        {"847d", "PageSize=Letter Resolution=600dpi",
         {"MediaSize=na_LETTER_216x279mm;", "RasterObject.Width=5088;", "RasterObject.Height=6592;"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.options);
        JobFixture job(c.model);
        // Ten-byte planes keep the jobs short; only the header commands are checked.
        job.pages(1, 10, 10);
        job.run.options = c.options;
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        std::vector<std::string> cmds = job.printer.commands();
        for (const auto &e : c.expected)
            EXPECT_TRUE(std::find(cmds.begin(), cmds.end(), e) != cmds.end()) << "missing " << e;
        // Absent entries are looked up as whole commands, the same way as the expected ones.
        for (const auto &a : c.absent)
            EXPECT_TRUE(std::find(cmds.begin(), cmds.end(), a) == cmds.end()) << "unexpected " << a;
    }
}

TEST(JobFlow, ConverterOrFilterMayStartFirst)
{
    for (bool filterFirst : {false, true}) {
        SCOPED_TRACE(filterFirst);
        JobFixture job("749d");
        job.pages(3);
        // When the filter starts first, the converter's plan also delays it by 50 ms.
        job.plan.startDelayMs = filterFirst ? 50 : 0;
        job.plan.copiesPosts = {"0", "3"};   // a useless 0 is skipped
        ASSERT_EQ(job.runJob(filterFirst), 0) << job.bench.errText();
        EXPECT_EQ(job.printer.pages().size(), 3u);
        std::string log = job.readBin("qzpdouble_print_log");
        // The log keeps the command line's copies; the header shows one copy.
        EXPECT_NE(log.find("打印份数：1;\n"), std::string::npos);
        EXPECT_FALSE(job.ipcLeft());
        EXPECT_TRUE(job.printFiles().empty());
    }
}

// Stray files whose names share or contain the job id's digits must survive the job. This shows
// the filter takes only names that begin with "<jobId>-".
TEST(JobFlow, OnlyThisJobsPageFilesAreTaken)
{
    JobFixture job("749d");
    job.pages(2);
    // Another job whose id starts with the same digits, and one that
    // contains them, leave files in the same directory.
    job.writeBin("../tmp/printfiles/" + job.jobId + "0-outredelsejbg1.jbg", "x");
    job.writeBin("../tmp/printfiles/9" + job.jobId + "-outredelsejbg1.jbg", "y");
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(job.printer.pages().size(), 2u);
    std::vector<std::string> left = job.printFiles();
    // Both lists are sorted so that the directory listing order does not matter.
    std::sort(left.begin(), left.end());
    std::vector<std::string> foreign = {"9" + job.jobId + "-outredelsejbg1.jbg",
                                        job.jobId + "0-outredelsejbg1.jbg"};
    std::sort(foreign.begin(), foreign.end());
    EXPECT_EQ(left, foreign);
}
