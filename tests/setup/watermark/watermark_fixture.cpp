/*
 * Gives the designer's tests a private template tree and a way to measure and drive what the
 * window does. Folder makes a temporary base directory, points MORV_BASE_DIR at it and fills its
 * WaterMark folder with all-white grey templates from blankIndexed; it must exist before a window
 * is built. dragTo finds the slider handle through the slider's style, then feeds press, moves and
 * release straight into the slider's own mouse handling, whereas moveHeld only sets the position
 * while the handle counts as down. inkOf reduces any picture to the count, centroid and bounding
 * box of its dark pixels.
 */
#include "watermark_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest/QTest>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace wmtest {

// About a tenth of the real page rasters, in the order A4, B5, A5, A6, LTR: the real A4 base
// template of 4960 x 7016 becomes 496 x 701.
const QSize kSmallBase[5] = {{496, 701}, {430, 607}, {348, 496}, {246, 348}, {508, 659}};
const QSize kSmall1200[5] = {{992, 1403}, {860, 1214}, {697, 992}, {492, 697}, {1017, 1318}};

namespace {

// Same order as kSmallBase and kSmall1200, so index i names the paper whose sizes sit at i.
const char *kTags[5] = {"A4", "B5", "A5", "A6", "LTR"};

// Copies the slider's range, position, steps and orientation into a style option, so that the
// style computes the handle rectangle where the slider has it.
QStyleOptionSlider styleOption(const QSlider *s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = s->orientation();
    opt.maximum = s->maximum();
    opt.minimum = s->minimum();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    // A horizontal slider is upside down when inverted appearance and right-to-left layout
    // disagree; a vertical one is upside down unless inverted, since its minimum otherwise sits at
    // the bottom. The direction read here comes from initFrom, before the next line overrides it.
    opt.upsideDown = (s->orientation() == Qt::Horizontal) ? (s->invertedAppearance() != (opt.direction == Qt::RightToLeft))
                                                           : (!s->invertedAppearance());
    opt.direction = Qt::LeftToRight;
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    if (s->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return opt;
}

QPoint handleCentre(const QSlider *s)
{
    const QStyleOptionSlider opt = styleOption(s);
    // Centre of the handle rectangle, in the slider's own coordinates, so a press there grabs the
    // handle.
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

void send(QSlider *s, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // The causing button is always the left one; `buttons` is the held set, NoButton for the
    // release.
    QMouseEvent e(type, at, s->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the slider's position has already followed the event when
    // this returns.
    QApplication::sendEvent(s, &e);
}

}  // namespace

Folder::Folder()
{
    char pattern[] = "/tmp/morv-watermark-test.XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ + "/bin/WaterMark");
    // The last Folder made wins: the variable is overwritten each time.
    setenv("MORV_BASE_DIR", root_.c_str(), 1);
}

Folder::~Folder()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(root_, ec);
}

QString Folder::dir() const { return QString::fromStdString(root_ + "/bin/WaterMark/"); }

QString Folder::path(const std::string &name) const { return dir() + QString::fromStdString(name); }

void Folder::writeTemplates(const QSize *base, const QSize *fine)
{
    for (int i = 0; i < 5; ++i) {
        blankIndexed(base[i]).save(path(std::string("WaterMark1") + kTags[i] + ".bmp"), "BMP");
        blankIndexed(fine[i]).save(path(std::string("WaterMark1200") + kTags[i] + ".bmp"), "BMP");
    }
}

QImage blankIndexed(QSize size)
{
    QImage image(size, QImage::Format_Indexed8);
    QVector<QRgb> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = qRgb(i, i, i);
    image.setColorTable(grey);
    // On an indexed picture fill takes a palette index; 255 is white in the grey ramp set above.
    image.fill(255);
    return image;
}

void dragTo(QSlider *slider, int value)
{
    QPoint at = handleCentre(slider);
    send(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Pixel by pixel towards the value; the slider takes the value under
    // the handle.  Values grow to the right, and downwards on a vertical
    // slider only when its appearance is inverted.
    const bool horizontal = slider->orientation() == Qt::Horizontal;
    const bool growsAlongAxis = horizontal ? !slider->invertedAppearance() : slider->invertedAppearance();
    // Example: horizontal, not inverted, at 248 with value 100: (248 < 100) is false,
    // growsAlongAxis is true, so step is -1 and the mouse moves left.
    const int step = (slider->sliderPosition() < value) == growsAlongAxis ? 1 : -1;
    const bool upwards = slider->sliderPosition() < value;
    // At most 4000 one-pixel moves, so a value the handle cannot reach still ends the loop.
    for (int i = 0; i < 4000 && slider->sliderPosition() != value; ++i) {
        (horizontal ? at.rx() : at.ry()) += step;
        send(slider, QEvent::MouseMove, at, Qt::LeftButton);
        // Stops at the first position past the value in the direction of travel, e.g. moving up to
        // 100 and landing on 101 after 99.
        if ((slider->sliderPosition() > value) == upwards && slider->sliderPosition() != value)
            break;   // between two pixels: the nearest the mouse can reach
    }
    send(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void moveHeld(QSlider *slider, int value)
{
    slider->setSliderDown(true);
    slider->setSliderPosition(value);
    slider->setSliderDown(false);
}

Ink inkOf(const QImage &picture)
{
    const QImage grey = picture.format() == QImage::Format_Grayscale8
                            ? picture
                            : picture.convertToFormat(QImage::Format_Grayscale8);
    Ink ink;
    // The box starts inverted (x0 at the width, x1 at -1), so the first dark pixel sets all four
    // edges; with no dark pixel it stays inverted and the centroid stays 0.
    ink.x0 = grey.width();
    ink.y0 = grey.height();
    double sx = 0, sy = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Grey 0 to 127 counts as ink; 128 and above is paper.
            if (row[x] >= 128)
                continue;
            ++ink.count;
            sx += x;
            sy += y;
            ink.x0 = std::min(ink.x0, x);
            ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x);
            ink.y1 = std::max(ink.y1, y);
        }
    }
    if (ink.count) {
        ink.cx = sx / ink.count;
        ink.cy = sy / ink.count;
    }
    return ink;
}

}  // namespace wmtest
