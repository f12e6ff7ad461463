// The watermark designer as a user drives it (offscreen): the form, the
// sliders and what they store, the rendering rule, preview and generation,
// and the faults around its files.
#include "watermark/watermark.h"
#include "ui_watermark.h"

#include "bmp_mask.h"
#include "watermark_fixture.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>

using wmtest::Folder;
using wmtest::kSmall1200;
using wmtest::kSmallBase;

namespace {

// Paper order of the window's per-paper arrays: index 0 is A4, 1 B5, 2 A5, 3 A6, 4 letter.
const char *kTags[5] = {"A4", "B5", "A5", "A6", "LTR"};

// outName(1, true) is "WaterMarkd1200B5.bmp", outName(0, false) "WaterMarkdA4.bmp".
std::string outName(int paper, bool fine)
{
    return std::string("WaterMarkd") + (fine ? "1200" : "") + kTags[paper] + ".bmp";
}

// templateName(0, false) is "WaterMark1A4.bmp", templateName(0, true) "WaterMark1200A4.bmp".
std::string templateName(int paper, bool fine)
{
    return std::string("WaterMark") + (fine ? "1200" : "1") + kTags[paper] + ".bmp";
}

class Designer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The templates are written before the window is built, since FormAtStart shows the window
        // holding their sizes right after construction. `folder` is declared before `w`, so the
        // window is destroyed before the tree is removed.
        folder.writeTemplates(kSmallBase, kSmall1200);
        w = std::make_unique<waterMark>();
    }

    Folder folder;
    std::unique_ptr<waterMark> w;
};

// Messages Qt writes while a piece of a test runs.
class QtMessages {
public:
    // Installs the handler and keeps the one before, which the destructor restores; seen() is one
    // static list shared by all instances, so a test clears it itself.
    QtMessages() { previous_ = qInstallMessageHandler(&QtMessages::handle); }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    static QStringList &seen()
    {
        static QStringList s;
        return s;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Debug output is ignored; warnings and worse are recorded.
        if (type != QtDebugMsg)
            seen() << text;
    }
    QtMessageHandler previous_;
};

}  // namespace

TEST_F(Designer, FormAtStart)
{
    EXPECT_EQ(w->windowTitle(), "waterMark");
    EXPECT_EQ(w->size(), QSize(730, 650));
    EXPECT_EQ(w->minimumSize(), QSize(730, 650));
    EXPECT_EQ(w->maximumSize(), QSize(730, 650));
    EXPECT_EQ(w->ui->statusBar->text(), "请输入水印文字");
    EXPECT_TRUE(w->ui->textWater->text().isEmpty());
    EXPECT_EQ(w->ui->angel->text(), "偏转 0 度");
    EXPECT_EQ(w->ui->generateBar->value(), 0);
    EXPECT_TRUE(w->ui->viewWater->isEnabled());
    EXPECT_TRUE(w->ui->generate->isEnabled());
    EXPECT_EQ(w->ui->viewWater->text(), "水印预览");
    EXPECT_EQ(w->ui->generate->text(), "生成水印");

    EXPECT_EQ(w->ui->wordSize->minimum(), 1);
    EXPECT_EQ(w->ui->wordSize->maximum(), 10);
    EXPECT_EQ(w->ui->wordSize->value(), 2);
    EXPECT_EQ(w->ui->wordSize->pageStep(), 1);
    EXPECT_EQ(w->ui->wordAngel->maximum(), 360);
    EXPECT_EQ(w->ui->wordAngel->value(), 0);
    EXPECT_EQ(w->textSize, 2);
    EXPECT_EQ(w->angle, 0);
    EXPECT_TRUE(w->ui->verticalSlider->invertedAppearance());
    EXPECT_EQ(w->ui->verticalSlider->orientation(), Qt::Vertical);

    const int n = w->ui->wordFront->count();
    ASSERT_GE(n, 4);
    EXPECT_EQ(w->ui->wordFront->itemText(n - 4), "宋体");
    EXPECT_EQ(w->ui->wordFront->itemText(n - 1), "楷体");
    EXPECT_EQ(w->ui->wordFront->currentIndex(), 0);

    // The A4 base template is the reference of the sliders; every centre is
    // the middle of its template.
    EXPECT_EQ(w->ui->horizontalSlider->maximum(), 496);
    EXPECT_EQ(w->ui->verticalSlider->maximum(), 701);
    // Middles by integer division: 496 / 2 = 248 and 701 / 2 = 350.
    EXPECT_EQ(w->ui->horizontalSlider->value(), 248);
    EXPECT_EQ(w->ui->verticalSlider->value(), 350);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->pageWidth[i], kSmallBase[i].width());
        EXPECT_EQ(w->pageHeight1200[i], kSmall1200[i].height());
        EXPECT_EQ(w->centerX[i], kSmallBase[i].width() / 2);
        EXPECT_EQ(w->centerY[i], kSmallBase[i].height() / 2);
        EXPECT_EQ(w->centerX1200[i], kSmall1200[i].width() / 2);
        EXPECT_EQ(w->centerY1200[i], kSmall1200[i].height() / 2);
    }
    // The picture of the page fits 800 x 600 with the page's proportions.
    const QPixmap picture = w->ui->labelImage->pixmap(Qt::ReturnByValue);
    // A4 is 496 x 701, so at a height of 600 the width is 496 x 600 / 701, about 424.5, shown as
    // 424.
    EXPECT_EQ(picture.height(), 600);
    EXPECT_EQ(picture.width(), 424);
}

TEST_F(Designer, PositionIsCarriedToEveryPaperAndResolution)
{
    // Middle of A4 is the middle of every paper (up to truncation), and any
    // other place the same fraction of each page.
    for (int x : {248, 0, 165, 496}) {
        wmtest::moveHeld(w->ui->horizontalSlider, x);
        // Example: x = 165 gives r = 0.3327, so B5 (430 wide) gets int(143.06) = 143.
        const double r = x / 496.0;
        EXPECT_EQ(w->centerX[0], x);
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(w->centerX[i], static_cast<int>(kSmallBase[i].width() * r)) << i << " at " << x;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(w->centerX1200[i], static_cast<int>(kSmall1200[i].width() * r)) << i << " at " << x;
    }
    wmtest::moveHeld(w->ui->horizontalSlider, 248);
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(std::abs(w->centerX[i] - kSmallBase[i].width() / 2), 1) << i;
    for (int y : {100, 350, 701}) {
        wmtest::moveHeld(w->ui->verticalSlider, y);
        // Fraction of the A4 base height, the vertical slider's maximum.
        const double r = y / 701.0;
        EXPECT_EQ(w->centerY[0], y);
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(w->centerY[i], static_cast<int>(kSmallBase[i].height() * r)) << i << " at " << y;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(w->centerY1200[i], static_cast<int>(kSmall1200[i].height() * r)) << i << " at " << y;
    }
}

TEST_F(Designer, DragsChangeTheDesignKeyboardAndGrooveClicksDoNot)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QSlider *h = w->ui->horizontalSlider;
    QSlider *v = w->ui->verticalSlider;

    // Keyboard and a click into the groove move the slider only.
    h->setFocus();
    QTest::keyClick(h, Qt::Key_Right);
    QTest::keyClick(h, Qt::Key_PageUp);
    // The keyboard moves the value away from 248, yet centerX[0] below stays 248: only a drag of
    // the handle reaches the design.
    EXPECT_NE(h->value(), 248);
    // Three pixels from the groove's right end, away from the handle, so the click hits the
    // groove.
    const QPoint groove(h->width() - 3, h->height() / 2);
    QTest::mouseClick(h, Qt::LeftButton, Qt::NoModifier, groove);
    QTest::keyClick(w->ui->wordSize, Qt::Key_Right);
    EXPECT_EQ(w->ui->wordSize->value(), 3);
    QTest::keyClick(w->ui->wordAngel, Qt::Key_End);
    EXPECT_EQ(w->ui->wordAngel->value(), 360);
    EXPECT_EQ(w->centerX[0], 248);
    EXPECT_EQ(w->centerX1200[0], kSmall1200[0].width() / 2);
    EXPECT_EQ(w->textSize, 2);
    EXPECT_EQ(w->angle, 0);
    EXPECT_EQ(w->ui->angel->text(), "偏转 0 度");

    // Drags change them; the vertical slider has its minimum at the top.
    h->setValue(248);
    wmtest::dragTo(h, 100);
    // A pixel of mouse motion can span more than one value (496 values across the slider), hence
    // the tolerance; the vertical one, 701 values, gets 6.
    EXPECT_NEAR(h->value(), 100, 3);
    EXPECT_EQ(w->centerX[0], h->value());
    EXPECT_EQ(w->centerX[3], static_cast<int>(kSmallBase[3].width() * (h->value() / 496.0)));
    wmtest::dragTo(v, 600);
    EXPECT_NEAR(v->value(), 600, 6);
    EXPECT_EQ(w->centerY[0], v->value());
    wmtest::dragTo(w->ui->wordSize, 7);
    EXPECT_EQ(w->textSize, 7);
    // Set to 100 so the angle drag below can show it resets the bar.
    w->ui->generateBar->setValue(100);
    wmtest::dragTo(w->ui->wordAngel, 90);
    EXPECT_NEAR(w->angle, 90, 2);
    EXPECT_EQ(w->ui->angel->text(), QStringLiteral("偏转 %1 度").arg(w->ui->wordAngel->value()));
    EXPECT_EQ(w->ui->generateBar->value(), 0) << "a slider move resets the progress";
}

TEST_F(Designer, AngleLabel)
{
    // moveHeld gives sliderMoved exactly 90, so label and angle can be compared without tolerance.
    wmtest::moveHeld(w->ui->wordAngel, 90);
    EXPECT_EQ(w->ui->angel->text(), "偏转 90 度");
    EXPECT_EQ(w->angle, 90);
}

TEST_F(Designer, FontSizeFollowsSizePositionAndTheA4Reference)
{
    w->ui->textWater->setText("HHH");
    wmtest::moveHeld(w->ui->wordSize, 2);
    // Pixel size = size x 100 x x / 496: 100 at x = 248, 50 at x = 124;
    // the glyphs are then scaled by the size.
    const wmtest::Ink full = wmtest::inkOf(w->imageWater(w->templatePath[0], 248, 350));
    const wmtest::Ink half = wmtest::inkOf(w->imageWater(w->templatePath[0], 124, 350));
    ASSERT_GT(full.count, 0);
    ASSERT_GT(half.count, 0);
    // Ratio of ink heights at x = 248 and x = 124, where the pixel size is 100 and 50, so about 2.
    const double ratio = double(full.y1 - full.y0) / (half.y1 - half.y0);
    EXPECT_NEAR(ratio, 2.0, 0.15);
    // The same x on another paper gives the same size: the reference is the
    // A4 base template, not the page's own width.
    const wmtest::Ink onB5 = wmtest::inkOf(w->imageWater(w->templatePath[1], 124, 300));
    EXPECT_NEAR(onB5.y1 - onB5.y0, half.y1 - half.y0, 2);
    // Size 4 doubles the pixel size and the scale.
    wmtest::moveHeld(w->ui->wordSize, 4);
    // Size 4 at x = 248 gives pixel size 200 and twice the glyph scale of size 2, so the ink is
    // about four times as tall as `full`.
    const QImage big = w->imageWater(w->templatePath1200[0], 248, 700);
    const wmtest::Ink four = wmtest::inkOf(big);
    EXPECT_NEAR(double(four.y1 - four.y0) / (full.y1 - full.y0), 4.0, 0.3);
}

TEST_F(Designer, AtTheLeftEdgeTheTextHasTheFontsDefaultSize)
{
    w->ui->textWater->setText("HHH");
    // Alive while imageWater runs; at x = 0 the formula gives a pixel size of 0, and Qt warns
    // through setPixelSize if that reaches the font.
    QtMessages messages;
    QtMessages::seen().clear();
    const wmtest::Ink ink = wmtest::inkOf(w->imageWater(w->templatePath[0], 0, 350));
    EXPECT_GT(ink.count, 0) << "the text is drawn";
    EXPECT_LE(ink.x0, 8) << "centred on x = 0: its left half is off the page";
    EXPECT_LT(ink.x1, 400);
    for (const QString &m : QtMessages::seen())
        EXPECT_FALSE(m.contains("setPixelSize")) << m.toStdString();
}

TEST_F(Designer, QuarterTurnIsClockwise)
{
    // Its ink lies at its right end: turned clockwise on the page (y
    // pointing down), that end goes below the centre.
    w->ui->textWater->setText("..........M");
    wmtest::moveHeld(w->ui->wordSize, 1);
    // 496, 701 is the middle of the 992 x 1403 A4 1200 template.
    const wmtest::Ink flat = wmtest::inkOf(w->imageWater(w->templatePath1200[0], 496, 701));
    wmtest::moveHeld(w->ui->wordAngel, 90);
    const wmtest::Ink turned = wmtest::inkOf(w->imageWater(w->templatePath1200[0], 496, 701));
    ASSERT_GT(flat.count, 100);
    EXPECT_GT(flat.x1 - flat.x0, 3 * (flat.y1 - flat.y0));
    EXPECT_GT(flat.cx, 496 + 30);
    EXPECT_GT(turned.y1 - turned.y0, 3 * (turned.x1 - turned.x0)) << "upright after a quarter turn";
    // Turned clockwise with y pointing down, an offset to the right becomes the same offset
    // downwards.
    EXPECT_NEAR(turned.cy - 701, flat.cx - 496, 5) << "clockwise";
    EXPECT_NEAR(turned.cx, 496, 5);
    // Same ink, only turned.
    EXPECT_NEAR(double(turned.count) / flat.count, 1.0, 0.1);
}

TEST_F(Designer, TextIsALightDotScreen)
{
    w->ui->textWater->setText("MMMM");
    const QImage page = w->imageWater(w->templatePath1200[0], 496, 701);
    const wmtest::Ink ink = wmtest::inkOf(page);
    ASSERT_GT(ink.count, 1000);
    // Area of the inclusive bounding box; ink under a quarter of it means the text is screened
    // with dots rather than filled.
    const double box = double(ink.x1 - ink.x0 + 1) * (ink.y1 - ink.y0 + 1);
    EXPECT_LT(ink.count / box, 0.25) << "not solid";
}

TEST_F(Designer, PreviewShowsTheA4PageAndWritesNothing)
{
    w->ui->textWater->setText("MORV");
    // Records each value the bar takes, in order.
    QSignalSpy bar(w->ui->generateBar, &QProgressBar::valueChanged);
    QTest::mouseClick(w->ui->viewWater, Qt::LeftButton);
    EXPECT_EQ(w->ui->statusBar->text(), "预览水印");
    EXPECT_EQ(w->ui->generateBar->value(), 100);
    QList<int> values;
    for (const auto &args : bar)
        values << args.at(0).toInt();
    // Preview moves the bar exactly through 90, 99 and 100.
    EXPECT_EQ(values, (QList<int>{90, 99, 100}));
    EXPECT_GT(wmtest::inkOf(w->ui->labelImage->pixmap(Qt::ReturnByValue).toImage()).count, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(QFile::exists(folder.path(outName(i, false))));
        EXPECT_FALSE(QFile::exists(folder.path(outName(i, true))));
    }
}

TEST_F(Designer, GenerationWritesTheTenOutputsInOrder)
{
    w->ui->textWater->setText("MORV");
    wmtest::moveHeld(w->ui->wordAngel, 30);
    wmtest::moveHeld(w->ui->horizontalSlider, 150);
    // Which outputs exist at each step of the progress bar.
    std::vector<std::pair<int, QStringList>> steps;
    QObject::connect(w->ui->generateBar, &QProgressBar::valueChanged, [&](int v) {
        QStringList there;
        for (bool fine : {false, true})
            for (int i = 0; i < 5; ++i)
                if (QFile::exists(folder.path(outName(i, fine))))
                    there << QString::fromStdString(outName(i, fine));
        steps.emplace_back(v, there);
    });
    QTest::mouseClick(w->ui->generate, Qt::LeftButton);
    EXPECT_EQ(w->ui->statusBar->text(), "水印生成成功！");
    EXPECT_EQ(w->ui->generateBar->value(), 100);

    QStringList base, all;
    for (int i = 0; i < 5; ++i)
        base << QString::fromStdString(outName(i, false));
    all = base;
    for (int i = 0; i < 5; ++i)
        all << QString::fromStdString(outName(i, true));
    // Nothing is written up to 30; the base outputs appear one per step from 31 to 35; the 1200
    // ones for A4 to A6 appear at 60 to 90, letter at 95.
    const std::vector<std::pair<int, QStringList>> expected = {
        {10, {}}, {20, {}}, {30, {}}, {31, base.mid(0, 1)}, {32, base.mid(0, 2)}, {33, base.mid(0, 3)},
        {34, base.mid(0, 4)}, {35, base}, {40, base}, {50, base}, {60, all.mid(0, 6)}, {70, all.mid(0, 7)},
        {80, all.mid(0, 8)}, {90, all.mid(0, 9)}, {95, all}, {100, all},
    };
    EXPECT_EQ(steps, expected);

    // Each output: its template's size and format, the watermark at its own
    // paper's centre, which the converter reads back dot for dot.
    for (bool fine : {false, true}) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(outName(i, fine));
            const QString path = folder.path(outName(i, fine));
            QImage out(path);
            ASSERT_FALSE(out.isNull());
            EXPECT_EQ(out.size(), fine ? kSmall1200[i] : kSmallBase[i]);
            EXPECT_EQ(out.format(), QImage::Format_Indexed8);
            EXPECT_EQ(out.colorCount(), 256);
            const QImage grey = out.convertToFormat(QImage::Format_Grayscale8);
            const wmtest::Ink ink = wmtest::inkOf(grey);
            ASSERT_GT(ink.count, 0);
            const int cx = fine ? w->centerX1200[i] : w->centerX[i];
            const int cy = fine ? w->centerY1200[i] : w->centerY[i];
            // The middle of the ink's box must lie within a twentieth of the page from this
            // paper's centre, e.g. 24.8 pixels across the A4 base.
            EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, cx, out.width() / 20.0);
            EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, cy, out.height() / 20.0);

            std::string why;
            // The converter's own reader; every pixel it calls dark must be exactly a pixel below
            // grey 128 here, so `same` must reach width x height.
            const auto mask = converter::darkMaskFromBmpFile(path.toStdString(), why);
            ASSERT_TRUE(mask) << why;
            long same = 0;
            for (int y = 0; y < grey.height(); ++y)
                for (int x = 0; x < grey.width(); ++x)
                    same += mask->get(x, y) == (grey.constScanLine(y)[x] < 128);
            EXPECT_EQ(same, long(grey.width()) * grey.height());
            // Readable by the print system's user.
            EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOther);
        }
    }
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(folder.dir()).entryList(QDir::Files).size(), 20);
}

TEST_F(Designer, EmptyTextGivesCopiesOfTheTemplates)
{
    // Earlier outputs are overwritten completely.
    w->ui->textWater->setText("MORV");
    QTest::mouseClick(w->ui->generate, Qt::LeftButton);
    w->ui->textWater->clear();
    // The second run overwrites the outputs of the first, with no text this time.
    QTest::mouseClick(w->ui->generate, Qt::LeftButton);
    EXPECT_EQ(w->ui->statusBar->text(), "水印生成成功！");
    for (bool fine : {false, true}) {
        for (int i = 0; i < 5; ++i) {
            const QImage t(folder.path(templateName(i, fine)));
            const QImage o(folder.path(outName(i, fine)));
            // Compared after conversion to grey, so only the pixel values count, not the palettes.
            EXPECT_EQ(o.convertToFormat(QImage::Format_Grayscale8), t.convertToFormat(QImage::Format_Grayscale8))
                << outName(i, fine);
        }
    }
}

TEST(DesignerTemplates, MissingOrUnreadableTemplateIsReportedAndStopsTheWindow)
{
    struct Case {
        const char *what;
        // Spoils a freshly filled folder before the window is built.
        std::function<void(Folder &)> spoil;
    };
    const Case cases[] = {
        {"no templates at all", [](Folder &f) { QDir(f.dir()).removeRecursively(); }},
        {"A4 base missing", [](Folder &f) { QFile::remove(f.path("WaterMark1A4.bmp")); }},
        {"a 1200 template missing", [](Folder &f) { QFile::remove(f.path("WaterMark1200A6.bmp")); }},
        {"not a picture",
         [](Folder &f) {
             QFile file(f.path("WaterMark1B5.bmp"));
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             // Starts with a BMP's "BM" signature but has nothing valid after it.
             file.write("BM not really");
         }},
        {"a picture far larger than any page",
         [](Folder &f) {
             // Only the header of a 30000 x 30000 picture: refused on its size.
             QImage small = wmtest::blankIndexed(QSize(8, 8));
             small.save(f.path("WaterMark1200LTR.bmp"), "BMP");
             QFile file(f.path("WaterMark1200LTR.bmp"));
             file.open(QIODevice::ReadWrite);
             // Offset 18 is where a BMP's info header keeps the width and then the height, four
             // little-endian bytes each.
             file.seek(18);
             const char side[8] = {0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0};
             file.write(side, 8);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree per case, re-pointing MORV_BASE_DIR; declared before `w`, it outlives the
        // window.
        Folder folder;
        folder.writeTemplates(kSmallBase, kSmall1200);
        c.spoil(folder);
        waterMark w;
        EXPECT_EQ(w.ui->statusBar->text(), "水印模板文件丢失，请重新安装!");
        EXPECT_TRUE(w.ui->statusBar->styleSheet().contains("red"));
        EXPECT_FALSE(w.ui->viewWater->isEnabled());
        EXPECT_FALSE(w.ui->generate->isEnabled());
        // A drag reaches the slots all the same: no ratio of a zero size.
        for (const char *slot : {"on_horizontalSlider_sliderMoved", "on_verticalSlider_sliderMoved"})
            EXPECT_TRUE(QMetaObject::invokeMethod(&w, slot, Q_ARG(int, 0)));
        // The button is disabled, so the click must start nothing; the next line checks no output
        // appeared.
        QTest::mouseClick(w.ui->generate, Qt::LeftButton);
        EXPECT_EQ(QDir(folder.dir()).entryList({"WaterMarkd*"}, QDir::Files), QStringList{});
    }
}

TEST_F(Designer, TemplateGoneBeforeGenerationIsReportedAndNothingOfItsResolutionWritten)
{
    w->ui->textWater->setText("MORV");
    // Removed after the window was built, so the constructor found every template.
    QFile::remove(folder.path("WaterMark1200B5.bmp"));
    QTest::mouseClick(w->ui->generate, Qt::LeftButton);
    EXPECT_EQ(w->ui->statusBar->text(), "水印模板文件丢失，请重新安装!");
    // The bar stops short of 100 when generation fails.
    EXPECT_NE(w->ui->generateBar->value(), 100);
    EXPECT_FALSE(w->ui->generate->isEnabled());
    // No 1200 output at all, not even for the papers whose templates are still there.
    EXPECT_EQ(QDir(folder.dir()).entryList({"WaterMarkd1200*"}, QDir::Files), QStringList{});
}

TEST_F(Designer, FailedSaveNamesTheFileAndIsNoSuccess)
{
    w->ui->textWater->setText("MORV");
    // An output that cannot be replaced (a folder in its place).
    ASSERT_TRUE(QDir(folder.dir()).mkdir(QString::fromStdString(outName(1, true))));
    QTest::mouseClick(w->ui->generate, Qt::LeftButton);
    const QString status = w->ui->statusBar->text();
    EXPECT_TRUE(status.contains("WaterMarkd1200B5.bmp")) << status.toStdString();
    EXPECT_FALSE(status.contains("水印生成成功")) << status.toStdString();
    EXPECT_TRUE(w->ui->statusBar->styleSheet().contains("red"));
    EXPECT_NE(w->ui->generateBar->value(), 100);
    // The other nine are written.
    for (bool fine : {false, true})
        for (int i = 0; i < 5; ++i)
            if (fine != true || i != 1) {
                EXPECT_FALSE(QImage(folder.path(outName(i, fine))).isNull()) << outName(i, fine);
            }
}

TEST_F(Designer, AWriteThatFailsHalfWayLeavesTheEarlierOutputWhole)
{
    // A first design, written completely.
    w->ui->textWater->setText("ONE");
    QTest::mouseClick(w->ui->generate, Qt::LeftButton);
    ASSERT_EQ(w->ui->statusBar->text(), "水印生成成功！");
    // Each output's bytes, to compare after the failed run.
    std::map<std::string, QByteArray> before;
    for (bool fine : {false, true})
        for (int i = 0; i < 5; ++i) {
            QFile f(folder.path(outName(i, fine)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            before[outName(i, fine)] = f.readAll();
        }
    // The second one runs out of room in the middle of every file: no file
    // may grow beyond 64 kB (each output is larger).
    w->ui->textWater->setText("TWO");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Passing RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default; ignored, the write
    // fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The smallest output, A6 base, has 248-byte rows (246 padded to 4) x 348 = 86304 bytes of
    // pixels, so every file crosses 64 kB.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::mouseClick(w->ui->generate, Qt::LeftButton);
    // Restored right after the click, so the checks and later tests write without the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(w->ui->statusBar->text().contains("水印生成成功"));
    for (const auto &[name, data] : before) {
        QFile f(folder.path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == data) << name << " changed";
        // The status names every output the failed run could not replace.
        EXPECT_TRUE(w->ui->statusBar->text().contains(QString::fromStdString(name))) << name;
    }
    // No half-written file is left beside them.
    EXPECT_EQ(QDir(folder.dir()).entryList(QDir::Files).size(), 20);
}

TEST(DesignerUsers, EachUserReplacesTheOutputsOfTheOneBefore)
{
    // The installed folder: every user may write to it (not sticky); the
    // outputs start as root's copies of the templates.  Two ordinary users
    // generate one after the other, each replacing the other's files.
    if (geteuid() != 0)
        GTEST_SKIP() << "running as other users needs root";
    Folder folder;
    folder.writeTemplates(kSmallBase, kSmall1200);
    const QString dir = folder.dir();
    QDir up(dir);
    for (int i = 0; i < 2; ++i) {
        // mkdtemp makes the root 0700; the folder's two parents are opened to 0755 so the other
        // users can reach it.
        up.cdUp();
        chmod(QFile::encodeName(up.absolutePath()).constData(), 0755);
    }
    // Writable by all and not sticky, so any user may replace files another user owns.
    ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), 0777), 0);
    for (bool fine : {false, true})
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(QFile::copy(folder.path(templateName(i, fine)), folder.path(outName(i, fine))));
            chmod(QFile::encodeName(folder.path(outName(i, fine))).constData(), 0644);
        }
    // Each number is used as both user and group id.
    const uid_t users[] = {65534, 1};   // nobody, daemon
    for (uid_t user : users) {
        SCOPED_TRACE(user);
        const pid_t pid = fork();
        if (pid == 0) {
            // Supplementary groups and the group go first: after setuid the process may no longer
            // change them. Exit 3 and 4 tell these failures from the helper's own 1 and 2.
            if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)
                _exit(3);
            // Each user writes a different text, so the second really replaces the first's design.
            execl(GENERATE_HELPER, GENERATE_HELPER, user == 1 ? "second" : "first", static_cast<char *>(nullptr));
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        for (bool fine : {false, true})
            for (int i = 0; i < 5; ++i) {
                struct stat st {};
                ASSERT_EQ(stat(QFile::encodeName(folder.path(outName(i, fine))).constData(), &st), 0);
                // Owned by the user who just ran: the root-owned 0644 copy was replaced by a new
                // file, not written in place.
                EXPECT_EQ(st.st_uid, user) << outName(i, fine);
                EXPECT_EQ(st.st_mode & 0777, 0644u) << outName(i, fine);
            }
    }
    // Still twenty files: no temporary copies left by either user.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 20);
}
