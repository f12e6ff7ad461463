// The raster converter as CUPS runs it: job arguments, the queue's PPD, a
// raster stream on standard input, a private base directory; the test
// plays the filter's side of the hand-off channel and decodes the planes.
#include "bitmap.h"
#include "bmp_writer.h"
#include "channel_reader.h"
#include "eventually.h"
#include "ipc_cleanup.h"
#include "jbig_codec.h"
#include "jobfiles.h"
#include "raster_writer.h"
#include "run_program.h"
#include "running_marker.h"
#include "temp_tree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/sem.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using converter::Bitmap;
using testutil::Rgb;

namespace {

// True once the process is seen blocked in a pause (nanosleep or
// clock_nanosleep, as /proc lists its current system call), within 10 s.
bool eventuallyPausing(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    for (int i = 0; i < 10000; ++i) {
        std::ifstream in(path);
        long number = -1;
        if (in >> number && (number == SYS_nanosleep || number == SYS_clock_nanosleep))
            return true;
        usleep(1000);
    }
    return false;
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};

struct Rect {
    int x0, y0, x1, y1;   // pixels, end exclusive
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A page of the given rectangles on white.
std::function<Rgb(int, int)> shapes(std::vector<std::pair<Rect, Rgb>> parts)
{
    return [parts](int x, int y) {
        for (const auto &[r, c] : parts)
            if (r.contains(x, y))
                return c;
        return kWhite;
    };
}

Bitmap expectedPlane(int w, int h, const std::vector<Rect> &rects)
{
    Bitmap b(w, h);
    for (const Rect &r : rects)
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                b.set(x, y);
    return b;
}

long countDots(const Bitmap &b, const Rect &area)
{
    long n = 0;
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x)
            n += b.get(x, y);
    return n;
}

long countDots(const Bitmap &b)
{
    return countDots(b, {0, 0, b.width, b.height});
}

class ConverterProgram : public ::testing::Test {
protected:
    testutil::TempTree tree;
    std::string dir = tree.printFiles();
    std::vector<int> jobs;

    // A job id (and channel key) of this test process only, so that tests
    // can run in parallel; its channel is removed after the test.
    std::string uniqueJobId(int salt)
    {
        jobs.push_back(800000000 + (getpid() % 100000) * 10 + salt);
        return std::to_string(jobs.back());
    }

    void TearDown() override
    {
        for (int job : jobs)
            testutil::removeChannel(job);
    }

    std::map<std::string, std::string> env(const char *ppd) const
    {
        return {{"MORV_BASE_DIR", tree.base()},
                {"PPD", std::string(PPD_DIR) + "/" + ppd},
                {"MORV_TIME_SCALE", "0.01"}};
    }

    std::vector<std::string> args(const std::string &job, const std::string &options) const
    {
        return {CONVERTER_PROGRAM, job, "user", "title", "1", options};
    }

    Bitmap plane(const std::string &path)
    {
        auto b = converter::decodeJbig(testutil::readFile(path));
        EXPECT_TRUE(b) << path;
        return b ? *b : Bitmap();
    }

    // The files that must be gone once the converter has ended.
    void expectNoBookkeepingLeft(const std::string &job)
    {
        EXPECT_FALSE(testutil::exists(jobfiles::markerPath(dir)));
        EXPECT_FALSE(testutil::exists(jobfiles::pidRecordPath(dir, job)));
    }
};

}  // namespace

TEST_F(ConverterProgram, TwoPagesOfBlackAndRed)
{
    const std::string job = uniqueJobId(1);
    testutil::ChannelReader filter(std::stoi(job));
    ASSERT_TRUE(filter.open());   // the filter came first

    // 200 dpi in colour: planes of 1632 x 2268 at 200 dpi (the raster of
    // the whole A4 paper is a little larger and is cut).
    const Rect text{100, 120, 700, 160}, stamp{1200, 1900, 1500, 2100}, second{50, 2200, 1632, 2268};
    testutil::RasterPage p1, p2;
    p1.dpi = p2.dpi = 200;
    p1.pixel = shapes({{text, kBlack}, {stamp, kRed}});
    p2.pixel = shapes({{second, kBlack}});
    const auto r = testutil::runProgram(args(job, "PageSize=A4 Resolution=200dpi"), env("QZP749.ppd"),
                                        testutil::rasterStream({p1, p2}));
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(filter.value(channel::ITEM_COPIES), "1");
    EXPECT_EQ(filter.value(channel::ITEM_PAGESCOUNT), "2");
    for (int page = 1; page <= 2; ++page) {
        const std::string black = jobfiles::blackPlanePath(dir, job, page);
        EXPECT_EQ(filter.name(black), black);
    }
    EXPECT_EQ(filter.name(jobfiles::blackPlanePath(dir, job, 3)), "convert-end");

    const Bitmap b1 = plane(jobfiles::blackPlanePath(dir, job, 1));
    const Bitmap r1 = plane(jobfiles::redPlanePath(dir, job, 1));
    EXPECT_EQ(b1.bits, expectedPlane(1632, 2268, {text}).bits);
    EXPECT_EQ(r1.bits, expectedPlane(1632, 2268, {stamp}).bits);
    EXPECT_EQ(b1.width, 1632);
    EXPECT_EQ(b1.height, 2268);
    EXPECT_EQ(plane(jobfiles::blackPlanePath(dir, job, 2)).bits, expectedPlane(1632, 2268, {second}).bits);
    EXPECT_EQ(countDots(plane(jobfiles::redPlanePath(dir, job, 2))), 0);
    expectNoBookkeepingLeft(job);
}

TEST_F(ConverterProgram, BlackOnlyAtLowResolutionPrintsAt600AndPlacesTheImageableArea)
{
    const std::string job = uniqueJobId(2);
    // The chain renders the imageable area (12 pt margins) at 300 dpi in
    // grey; black-only mode sends 300 dpi jobs at 600x600.
    testutil::RasterPage p;
    p.dpi = 300;
    p.grey = true;
    p.box[0] = p.box[1] = 12;
    p.box[2] = 595 - 12;
    p.box[3] = 842 - 12;
    const Rect square{0, 0, 100, 100};            // at the raster's top left corner
    const Rect redish{400, 400, 500, 500};
    const Rgb redAsGrey{76, 76, 76};              // what the chain makes of red in grey
    p.pixel = shapes({{square, kBlack}, {redish, redAsGrey}});
    const auto r = testutil::runProgram(args(job, "Resolution=300dpi ARCMode=CMBW"), env("QZP749.ppd"),
                                        testutil::rasterStream({p}));
    ASSERT_EQ(r.status, 0) << r.err;
    testutil::ChannelReader filter(std::stoi(job));
    ASSERT_TRUE(filter.open());   // the converter came first
    EXPECT_EQ(filter.value(channel::ITEM_PAGESCOUNT), "1");

    const Bitmap black = plane(jobfiles::blackPlanePath(dir, job, 1));
    EXPECT_EQ(black.width, 4960);
    EXPECT_EQ(black.height, 7016);
    // 12 pt at 600 dpi = 100 pixels; each raster pixel becomes 2 x 2.
    const Rect placed{100, 100, 300, 300};
    EXPECT_EQ(countDots(black, placed), 200L * 200);
    const Rect grey{100 + 800, 100 + 800, 100 + 1000, 100 + 1000};
    const long greyDots = countDots(black, grey);
    EXPECT_GT(greyDots, 200L * 200 * 60 / 100);   // 70 % ink, dithered
    EXPECT_LT(greyDots, 200L * 200 * 80 / 100);
    EXPECT_EQ(countDots(black), 200L * 200 + greyDots) << "dots outside the shapes";
    EXPECT_EQ(countDots(plane(jobfiles::redPlanePath(dir, job, 1))), 0);
}

TEST_F(ConverterProgram, QZP847PageSizesAndTheRastersCopyCount)
{
    const std::string job = uniqueJobId(3);
    testutil::RasterPage p;
    p.paperWidthPt = 297;
    p.paperHeightPt = 420;
    p.box[2] = 297;
    p.box[3] = 420;
    p.copies = 3;
    const Rect dot{2000, 3000, 2010, 3010};
    p.pixel = shapes({{dot, kRed}});
    const auto r = testutil::runProgram(args(job, "PageSize=A6"), env("QZP847.ppd"), testutil::rasterStream({p}));
    ASSERT_EQ(r.status, 0) << r.err;
    testutil::ChannelReader filter(std::stoi(job));
    ASSERT_TRUE(filter.open());
    EXPECT_EQ(filter.value(channel::ITEM_COPIES), "3");
    const Bitmap red = plane(jobfiles::redPlanePath(dir, job, 1));
    EXPECT_EQ(red.width, 2464);
    EXPECT_EQ(red.height, 3488);
    EXPECT_EQ(red.bits, expectedPlane(2464, 3488, {dot}).bits);
}

TEST_F(ConverterProgram, WatermarkUnderTheContent)
{
    const std::string job = uniqueJobId(4);
    std::filesystem::create_directories(tree.bin() + "WaterMark");
    // A 4 x 4 designer bitmap, dark in its top left quarter: stretched over
    // the page it covers the top left quarter of the paper.
    testutil::writeFile(tree.bin() + "WaterMark/WaterMarkdA4.bmp", testutil::makeBmp({"##..", "##..", "....", "...."}, 24));
    testutil::RasterPage p;
    p.dpi = 200;   // a watermark sends 200 dpi jobs at 600x600
    const Rect stamp{0, 0, 100, 100};
    p.pixel = shapes({{stamp, kRed}});
    const auto r = testutil::runProgram(args(job, "Resolution=200dpi WatermarkOptions=UserDesigned"),
                                        env("QZP749.ppd"), testutil::rasterStream({p}));
    ASSERT_EQ(r.status, 0) << r.err;
    const Bitmap black = plane(jobfiles::blackPlanePath(dir, job, 1));
    const Bitmap red = plane(jobfiles::redPlanePath(dir, job, 1));
    ASSERT_EQ(black.width, 4960);
    const Rect quarter{0, 0, 2480, 3508};
    const Rect stampAt600{0, 0, 300, 300};
    EXPECT_EQ(countDots(red), 300L * 300);
    EXPECT_EQ(countDots(black, stampAt600), 0) << "the watermark lies under the red stamp";
    EXPECT_EQ(countDots(black), 2480L * 3508 - 300L * 300);
    EXPECT_EQ(countDots(black, quarter), countDots(black));
}

TEST_F(ConverterProgram, MissingWatermarkPrintsWithoutAndSaysWhy)
{
    const std::string job = uniqueJobId(5);
    testutil::RasterPage p;
    p.dpi = 200;
    p.pixel = shapes({});
    const auto r = testutil::runProgram(args(job, "Resolution=200dpi WatermarkOptions=UserDesigned"),
                                        env("QZP749.ppd"), testutil::rasterStream({p}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("WARNING:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("WaterMarkdA4.bmp"), std::string::npos) << r.err;
    EXPECT_EQ(countDots(plane(jobfiles::blackPlanePath(dir, job, 1))), 0);
}

TEST_F(ConverterProgram, CancelledWhileConvertingLeavesNothing)
{
    const std::string job = uniqueJobId(6);
    testutil::RasterPage p;
    p.dpi = 200;
    p.pixel = shapes({{{10, 10, 20, 20}, kBlack}});
    const std::string two = testutil::rasterStream({p, p});
    testutil::Process converter(args(job, "Resolution=200dpi"), env("QZP749.ppd"));
    // Page 1 and half of page 2, then the chain stalls.
    ASSERT_TRUE(converter.writeInput(two.substr(0, two.size() * 3 / 4)));
    const std::string page1 = jobfiles::blackPlanePath(dir, job, 1);
    for (int i = 0; i < 1000 && !testutil::exists(page1); ++i)
        usleep(5000);
    ASSERT_TRUE(testutil::exists(page1)) << converter.err();
    EXPECT_TRUE(testutil::exists(jobfiles::markerPath(dir))) << "still converting";
    EXPECT_TRUE(testutil::exists(jobfiles::pidRecordPath(dir, job)));

    converter.signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(converter.waitFor(3000, status)) << "the converter did not end on SIGTERM";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testutil::listDir(dir), std::vector<std::string>{});
    testutil::ChannelReader filter(std::stoi(job));   // removes the channel the converter made
    filter.open();
}

TEST_F(ConverterProgram, TruncatedStreamPostsTheCompletePages)
{
    const std::string job = uniqueJobId(7);
    testutil::RasterPage p1, p2;
    p1.dpi = p2.dpi = 200;
    p1.pixel = shapes({{{10, 10, 20, 20}, kBlack}});
    // Noise does not compress: the stream ends well inside page 2's pixels.
    p2.pixel = [](int x, int y) {
        const uint8_t v = static_cast<uint8_t>((x * 7919 + y * 104729) >> 3);
        return Rgb{v, static_cast<uint8_t>(v * 3), static_cast<uint8_t>(v * 5)};
    };
    const std::string two = testutil::rasterStream({p1, p2});
    const auto r = testutil::runProgram(args(job, "Resolution=200dpi"), env("QZP749.ppd"),
                                        two.substr(0, two.size() - 10000));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR:"), std::string::npos) << r.err;
    testutil::ChannelReader filter(std::stoi(job));
    ASSERT_TRUE(filter.open());
    EXPECT_EQ(filter.value(channel::ITEM_PAGESCOUNT), "1");
    const std::string page1 = jobfiles::blackPlanePath(dir, job, 1);
    EXPECT_EQ(filter.name(page1), page1);
    EXPECT_EQ(filter.name(jobfiles::blackPlanePath(dir, job, 2)), "convert-end");
    EXPECT_FALSE(testutil::exists(jobfiles::blackPlanePath(dir, job, 2)));
    EXPECT_FALSE(testutil::exists(jobfiles::partPath(jobfiles::blackPlanePath(dir, job, 2))));
}

TEST_F(ConverterProgram, JobWithoutPagesEndsTheFiltersWaitToo)
{
    const std::string job = uniqueJobId(8);
    testutil::Process converter(args(job, ""), env("QZP749.ppd"));
    converter.closeInput();   // no raster at all
    testutil::ChannelReader filter(std::stoi(job));
    ASSERT_TRUE(filter.open());
    // What the filter needs to get past its waits: one page, one plane file
    // of the job, and "convert-end" in place of the page's name.
    EXPECT_EQ(filter.value(channel::ITEM_COPIES), "1");
    EXPECT_EQ(filter.value(channel::ITEM_PAGESCOUNT), "1");
    EXPECT_EQ(filter.name(jobfiles::blackPlanePath(dir, job, 1)), "convert-end");
    EXPECT_EQ(testutil::listDir(dir).size(), 2u) << "placeholder and process record";
    EXPECT_FALSE(testutil::exists(jobfiles::blackPlanePath(dir, job, 1)));
    // The converter waits for the filter's end: it is seen in the pause
    // between its looks at the channel, and still running.
    EXPECT_TRUE(eventuallyPausing(converter.pid())) << "the converter waits for the filter's end";
    int status = 0;
    EXPECT_FALSE(converter.waitFor(0, status)) << "the converter waits for the filter's end";

    filter.remove();
    ASSERT_TRUE(converter.waitFor(3000, status));
    EXPECT_EQ(status, 1);
    EXPECT_NE(converter.err().find("ERROR:"), std::string::npos);
    EXPECT_EQ(testutil::listDir(dir), std::vector<std::string>{});
}

// The filter dies (crashed, killed) while the converter waits on the
// channel: the reader of the converter's output pipe goes away.  The
// converter ends the job with an error and leaves nothing behind: no page
// file, no process record, no channel.
TEST_F(ConverterProgram, FilterGoneWhileWaitingOnTheChannelEndsTheJob)
{
    struct Case {
        const char *what;
        int heldByTheDeadFilter;   // a semaphore whose token the filter took, or -1
        bool withPage;
    };
    const Case cases[] = {
        {"the filter died holding the channel's lock", channel::SEM_LOCK, true},
        {"the filter never took the copies value", channel::SEM_COPIES_FREE, true},
        {"job without pages waiting for the channel's removal", -1, false},
    };
    testutil::RasterPage p;
    p.dpi = 200;
    p.pixel = shapes({{{10, 10, 20, 20}, kBlack}});
    const std::string raster = testutil::rasterStream({p});
    int salt = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string job = uniqueJobId(salt++);
        const int key = std::stoi(job);
        channel::Channel filter;   // the filter's side, left as a dead filter leaves it
        ASSERT_EQ(channel::initsender_jid(filter, "[test]", key), 1);
        if (c.heldByTheDeadFilter >= 0) {
            ASSERT_EQ(channel::waitSem(filter.semid, c.heldByTheDeadFilter, "[test]"), 0);
        }

        testutil::Process converter(args(job, "Resolution=200dpi"), env("QZP749.ppd"), true);
        if (c.withPage) {
            ASSERT_TRUE(converter.writeInput(raster));
        }
        converter.closeInput();
        if (c.heldByTheDeadFilter >= 0) {
            EXPECT_TRUE(testutil::eventually(
                [&] { return semctl(filter.semid, c.heldByTheDeadFilter, GETNCNT) > 0; }, 10000))
                << "the converter waits on the channel\n" << converter.err();
        } else {
            EXPECT_TRUE(eventuallyPausing(converter.pid())) << "the converter waits for the channel's removal";
        }
        int status = 0;
        ASSERT_FALSE(converter.waitFor(0, status)) << converter.err();

        converter.closeOutput();
        ASSERT_TRUE(converter.waitFor(5000, status)) << "the converter still waits\n" << converter.err();
        EXPECT_EQ(status, 1);
        EXPECT_NE(converter.err().find("ERROR: [morvrastertojbig] the printer filter of job " + job + " has gone"),
                  std::string::npos) << converter.err();
        EXPECT_EQ(testutil::listDir(dir), std::vector<std::string>{});
        EXPECT_FALSE(channel::present(key)) << "the channel is removed";
        channel::unlinkshm(filter.shm_send_receve);
    }
}

TEST_F(ConverterProgram, WithoutAReadablePpdConvertsForTheDefaults)
{
    // As the filter does: A4 at 600x600 in both colours.
    const std::string job = uniqueJobId(10);
    testutil::RasterPage p;
    p.pixel = shapes({{{100, 100, 110, 110}, kRed}});
    const auto r = testutil::runProgram(args(job, ""), env("missing.ppd"), testutil::rasterStream({p}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("WARNING:"), std::string::npos) << r.err;
    const Bitmap red = plane(jobfiles::redPlanePath(dir, job, 1));
    EXPECT_EQ(red.width, 4960);
    EXPECT_EQ(red.height, 7016);
    EXPECT_EQ(red.bits, expectedPlane(4960, 7016, {{100, 100, 110, 110}}).bits);
}

TEST_F(ConverterProgram, RefusesWhatItCannotWorkWith)
{
    struct Row {
        const char *name;
        std::vector<std::string> argv;
        const char *ppd;
    };
    const std::string job = uniqueJobId(9);
    const std::vector<Row> rows = {
        {"job id", args("12x", ""), "QZP749.ppd"},
        {"job id beyond an int", args("9999999999", ""), "QZP749.ppd"},
        {"job id 0 (IPC_PRIVATE as a channel key)", args("0", ""), "QZP749.ppd"},
        {"arguments", {CONVERTER_PROGRAM, job, "user"}, "QZP749.ppd"},
    };
    for (const Row &r : rows) {
        const auto result = testutil::runProgram(r.argv, env(r.ppd), "");
        EXPECT_EQ(result.status, 1) << r.name;
        EXPECT_EQ(testutil::listDir(dir), std::vector<std::string>{}) << r.name;
    }
    // Job 0 is refused for its id, before it converts anything.
    EXPECT_NE(testutil::runProgram(args("0", ""), env("QZP749.ppd"), "").err.find("is not a CUPS job id"),
              std::string::npos);
}

namespace {

// An uncompressed raster stream (version 1, in this machine's byte order)
// of one page whose header says what the row says; `rows` rows of
// `rowBytes` bytes of white follow.
std::string hostileStream(const cups_page_header2_t &h, size_t rows, size_t rowBytes)
{
    const unsigned sync = CUPS_RASTER_SYNCv1;
    std::string s(reinterpret_cast<const char *>(&sync), sizeof sync);
    s.append(reinterpret_cast<const char *>(&h), sizeof h);
    s.append(rows * rowBytes, '\xff');
    return s;
}

cups_page_header2_t headerOf(cups_cspace_t space, unsigned bitsPerPixel, unsigned width, unsigned height,
                             unsigned bytesPerLine, unsigned dpi = 600)
{
    cups_page_header2_t h{};
    h.cupsColorSpace = space;
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsBitsPerColor = 8;
    h.cupsBitsPerPixel = bitsPerPixel;
    h.cupsWidth = width;
    h.cupsHeight = height;
    h.cupsBytesPerLine = bytesPerLine;
    h.HWResolution[0] = h.HWResolution[1] = dpi;
    h.PageSize[0] = 595;
    h.PageSize[1] = 842;
    h.NumCopies = 1;
    return h;
}

}  // namespace

TEST_F(ConverterProgram, HostileRasterHeadersEndTheJobWithAnError)
{
    struct Row { const char *what; cups_page_header2_t h; size_t rows, rowBytes; };
    const Row rows[] = {
        // 2^30 + 1 pixels of 4 bytes make a line of 4 bytes in 32 bits, which
        // the stream's own check accepts.
        {"width times bytes per pixel beyond 32 bits", headerOf(CUPS_CSPACE_CMYK, 32, 0x40000001u, 4, 4), 4, 4},
        {"width beyond any page", headerOf(CUPS_CSPACE_SW, 8, 30000, 1, 30000), 1, 30000},
        {"height beyond any page", headerOf(CUPS_CSPACE_SW, 8, 100, 0x7fffffffu, 100), 4, 100},
        {"resolution beyond any printer", headerOf(CUPS_CSPACE_SW, 8, 100, 4, 100, 100000), 4, 100},
    };
    int salt = 20;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const std::string job = uniqueJobId(salt++);
        std::vector<std::string> argv = args(job, "");
#ifndef __SANITIZE_ADDRESS__
        // Room for a page, not for a buffer sized from a hostile header: a
        // converter that tried would be ended by the allocation failure.
        argv.insert(argv.begin(), {"/usr/bin/prlimit", "--as=1500000000", "--"});
#endif
        testutil::Process converter(argv, env("QZP749.ppd"));
        converter.writeInput(hostileStream(r.h, r.rows, r.rowBytes));
        converter.closeInput();
        // The converter posts an empty job for the filter and waits for
        // the filter's end, unless it died.
        testutil::ChannelReader filter(std::stoi(job));
        int status = 0;
        for (int i = 0; i < 100 && !converter.waitFor(50, status); ++i)
            if (testutil::exists(jobfiles::redPlanePath(dir, job, 1)))
                break;
        filter.open();
        filter.remove();
        ASSERT_TRUE(converter.waitFor(10000, status));
        EXPECT_EQ(status, 1) << converter.err();   // an error, not a death
        EXPECT_NE(converter.err().find("ERROR:"), std::string::npos) << converter.err();
        EXPECT_EQ(testutil::listDir(dir), std::vector<std::string>{});
    }
}
