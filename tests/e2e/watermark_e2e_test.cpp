// A watermark from the designer to the paper: designed and generated in the
// settings tool's window (offscreen), then a job printed with the watermark
// chosen through a private CUPS scheduler to a simulated QZP749D printer.
// The printer's black plane must hold the watermark's dot screen exactly
// where the design put it.
#include "e2e_jobs.h"
#include "jbig_codec.h"
#include "pdf_writer.h"
#include "printer_model.h"
#include "private_cups.h"
#include "tcp_printer.h"

#include "bmp_mask.h"
#include "watermark/watermark.h"
#include "ui_watermark.h"

#include <QImage>
#include <QSlider>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using converter::Bitmap;

namespace {

constexpr int kJobMillis = 60000;
constexpr int kJobsPerTest = 10;
constexpr int kWidth = 4960;    // the QZP749D's A4 page at 600 dpi, and the A4 template
constexpr int kHeight = 7016;
const char *kPapers[5] = {"A4", "B5", "A5", "A6", "LTR"};

// A black bar at the top left of the page (points, from the bottom left):
// the page's own content, away from the watermark.
const e2e::PdfRect kBar{40, 780, 200, 30, e2e::kPdfBlack};

struct Box {
    int x0, y0, x1, y1;   // pixels, x1 and y1 excluded
    bool has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Box barOnPlane(int margin)
{
    auto px = [](double pt) { return static_cast<int>(pt * 600 / 72.0); };
    return {px(kBar.x) - margin, px(842 - kBar.y - kBar.h) - margin, px(kBar.x + kBar.w) + margin,
            px(842 - kBar.y) + margin};
}

class WatermarkToPaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a private cupsd needs root";
        // Job ids apart from every other scheduler's: they are the keys
        // of the machine-wide hand-off channels.
        const e2e::CupsSetup setup = e2e::driverSetup(kJobsPerTest);
        firstJob = setup.firstJobId;
        cups = std::make_unique<e2e::PrivateCups>(setup);
        std::string why;
        ASSERT_TRUE(cups->start(why)) << why;
        ASSERT_TRUE(printer.start());
        ASSERT_TRUE(cups->addQueue("q749", "socket://127.0.0.1:" + std::to_string(printer.port()),
                                   PPD_DIR "/QZP749.ppd", why))
            << why;
        e2e::PdfPage page;
        page.rects = {kBar};
        document = cups->root() + "/page.pdf";
        std::ofstream(document) << e2e::pdfDocument({page});
    }

    void TearDown() override
    {
        if (HasFailure() && cups)
            e2e::reportJobLog(*cups);
        printer.stop();
        cups.reset();
        e2e::removeChannels(firstJob, kJobsPerTest);
    }

    // The package's templates as installed: the build's A4 ... letter base
    // templates (linked, they are large), small stand-ins at 1200 dpi (the
    // job prints at 600 dpi); then the package's own postinst, which makes
    // the outputs as copies of them.
    void installTemplates()
    {
        const std::string folder = cups->binDir() + "WaterMark/";
        fs::create_directories(folder);
        for (const char *paper : kPapers) {
            const std::string name = std::string("WaterMark1") + paper + ".bmp";
            fs::create_hard_link(std::string(TEMPLATE_DIR "/") + name, folder + name);
            QImage small(QSize(200, 280), QImage::Format_Indexed8);
            QVector<QRgb> grey(256);
            for (int i = 0; i < 256; ++i)
                grey[i] = qRgb(i, i, i);
            small.setColorTable(grey);
            small.fill(255);
            ASSERT_TRUE(small.save(QString::fromStdString(folder + "WaterMark1200" + paper + ".bmp"), "BMP"));
        }
        const e2e::CommandResult r =
            e2e::runCommand({"sh", POSTINST, "configure"}, {{"MORV_INSTALL_ROOT", cups->root()}});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(fs::exists(folder + "WaterMarkdA4.bmp"));
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::all);
    }

    Bitmap printedBlackPlane(const std::vector<std::string> &options)
    {
        std::string why;
        const size_t before = model.pages().size();
        const int job = cups->print("q749", document, options, why);
        EXPECT_GT(job, 0) << why;
        EXPECT_TRUE(e2e::waitEnded(*cups, job, kJobMillis));
        EXPECT_EQ(cups->jobState(job), IPP_JSTATE_COMPLETED);
        const auto pages = model.pages();
        if (pages.size() != before + 1) {
            ADD_FAILURE() << "pages received: " << pages.size();
            return Bitmap();
        }
        auto plane = converter::decodeJbig(pages.back().black);
        EXPECT_TRUE(plane) << "black plane does not decode";
        return plane ? *plane : Bitmap();
    }

    std::unique_ptr<e2e::PrivateCups> cups;
    int firstJob = 0;
    printersim::PrinterModel model;
    printersim::TcpPrinter printer{model};
    std::string document;
};

}  // namespace

TEST_F(WatermarkToPaper, DesignedWatermarkIsPrintedUnderThePage)
{
    installTemplates();
    if (HasFatalFailure())
        return;

    // The user's design: a text in the lower left third of the page,
    // larger than at start, tilted by 20 degrees; then "生成水印".
    setenv("MORV_BASE_DIR", cups->base().c_str(), 1);
    waterMark w;
    ASSERT_TRUE(w.ui->generate->isEnabled()) << w.ui->statusBar->text().toStdString();
    w.ui->textWater->setText(QStringLiteral("MORV 内部"));
    auto hold = [](QSlider *s, int value) {
        s->setSliderDown(true);
        s->setSliderPosition(value);
        s->setSliderDown(false);
    };
    hold(w.ui->horizontalSlider, kWidth / 3);
    hold(w.ui->verticalSlider, kHeight * 2 / 3);
    hold(w.ui->wordSize, 3);
    hold(w.ui->wordAngel, 20);
    w.ui->generate->click();
    ASSERT_EQ(w.ui->statusBar->text(), QStringLiteral("水印生成成功！"));
    const std::string output = cups->binDir() + "WaterMark/WaterMarkdA4.bmp";
    std::string why;
    const auto mask = converter::darkMaskFromBmpFile(output, why);
    ASSERT_TRUE(mask) << why;
    ASSERT_EQ(mask->width, kWidth);
    ASSERT_EQ(mask->height, kHeight);

    // Where the design put it: around the chosen centre, as a light dot
    // screen.
    long inked = 0;
    Box box{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (mask->get(x, y)) {
                ++inked;
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
            }
    ASSERT_GT(inked, 10000);
    EXPECT_NEAR((box.x0 + box.x1) / 2.0, kWidth / 3, 150);
    EXPECT_NEAR((box.y0 + box.y1) / 2.0, kHeight * 2 / 3, 150);
    EXPECT_LT(double(inked) / ((box.x1 - box.x0) * double(box.y1 - box.y0)), 0.25) << "a dot screen, not solid";
    EXPECT_FALSE(box.has(barOnPlane(0).x0, barOnPlane(0).y0)) << "the watermark keeps clear of the page's bar";

    // Printed with the watermark: outside the page's own bar the black
    // plane is the watermark, dot for dot; the bar is there as well.
    const Bitmap black = printedBlackPlane({"WatermarkOptions=UserDesigned"});
    ASSERT_EQ(black.width, kWidth);
    ASSERT_EQ(black.height, kHeight);
    const Box bar = barOnPlane(4);
    long differ = 0, wmDots = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (bar.has(x, y))
                continue;
            differ += black.get(x, y) != mask->get(x, y);
            wmDots += black.get(x, y);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(wmDots, inked);
    const Box inner = barOnPlane(-4);
    long barDots = 0;
    for (int y = inner.y0; y < inner.y1; ++y)
        for (int x = inner.x0; x < inner.x1; ++x)
            barDots += black.get(x, y);
    EXPECT_EQ(barDots, long(inner.x1 - inner.x0) * (inner.y1 - inner.y0));

    // Without the watermark chosen: nothing of it.
    const Bitmap plain = printedBlackPlane({});
    long stray = 0;
    for (int y = box.y0; y < box.y1 && plain.width == kWidth; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            stray += plain.get(x, y);
    EXPECT_EQ(plain.width, kWidth);
    EXPECT_EQ(stray, 0);
}
