// From raster pixels to plane dots: the ink split, the raster formats, and
// the placement of the raster on the plane grid.
#include "bitmap.h"
#include "ink_split.h"
#include "page_render.h"
#include "raster_row.h"

#include <cups/raster.h>
#include <gtest/gtest.h>

#include <vector>

using namespace converter;

TEST(InkSplit, ColoursToInks)
{
    struct Row {
        uint8_t r, g, b;
        bool colour;
        int black, red;
    };
    const Row rows[] = {
        {255, 255, 255, true, 0, 0},      // paper
        {0, 0, 0, true, 255, 0},          // black
        {255, 0, 0, true, 0, 255},        // red
        {128, 128, 128, true, 127, 0},    // grey
        {128, 0, 0, true, 127, 255},      // dark red: both
        {255, 128, 128, true, 0, 127},    // pink: light red
        {0, 0, 255, true, 226, 0},        // blue is not red: black by luminance
        {0, 255, 0, true, 105, 0},        // green likewise
        {255, 0, 0, false, 179, 0},       // black only: red prints grey
        {0, 0, 0, false, 255, 0},
        {255, 255, 255, false, 0, 0},
    };
    for (const Row &r : rows) {
        const Inks i = splitRgb(r.r, r.g, r.b, r.colour);
        EXPECT_EQ(i.black, r.black) << int(r.r) << "," << int(r.g) << "," << int(r.b) << " colour " << r.colour;
        EXPECT_EQ(i.red, r.red) << int(r.r) << "," << int(r.g) << "," << int(r.b) << " colour " << r.colour;
    }
}

TEST(InkSplit, DitherPrintsFullInkAlwaysAndNoInkNever)
{
    int halfDots = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_LT(0, ditherThreshold(x, y));
            EXPECT_GT(255, ditherThreshold(x, y));
            halfDots += 128 > ditherThreshold(x, y);
        }
    EXPECT_EQ(halfDots, 32);   // half ink covers half the cells
}

namespace {

RasterFormat format(unsigned space, unsigned bitsPerColor, unsigned bitsPerPixel, unsigned width)
{
    return {space, bitsPerColor, bitsPerPixel, CUPS_ORDER_CHUNKED, width, (width * bitsPerPixel + 7) / 8};
}

}  // namespace

TEST(RasterRow, FormatsDecodeToTheSameInks)
{
    struct Row {
        const char *name;
        RasterFormat f;
        std::vector<uint8_t> data;   // two pixels: white, black
    };
    const std::vector<Row> rows = {
        {"W 8", format(CUPS_CSPACE_W, 8, 8, 2), {255, 0}},
        {"SW 8", format(CUPS_CSPACE_SW, 8, 8, 2), {255, 0}},
        {"K 8", format(CUPS_CSPACE_K, 8, 8, 2), {0, 255}},
        {"RGB 8", format(CUPS_CSPACE_RGB, 8, 24, 2), {255, 255, 255, 0, 0, 0}},
        {"sRGB 8", format(CUPS_CSPACE_SRGB, 8, 24, 2), {255, 255, 255, 0, 0, 0}},
        {"CMY 8", format(CUPS_CSPACE_CMY, 8, 24, 2), {0, 0, 0, 255, 255, 255}},
        {"CMYK 8", format(CUPS_CSPACE_CMYK, 8, 32, 2), {0, 0, 0, 0, 0, 0, 0, 255}},
        {"W 1", format(CUPS_CSPACE_W, 1, 1, 2), {0x80}},
        {"K 1", format(CUPS_CSPACE_K, 1, 1, 2), {0x40}},
    };
    for (const Row &r : rows) {
        ASSERT_EQ(unsupportedReason(r.f), "") << r.name;
        Inks out[2];
        EXPECT_TRUE(decodeRow(r.f, r.data.data(), true, out)) << r.name;
        EXPECT_EQ(out[0].black, 0) << r.name;
        EXPECT_EQ(out[1].black, 255) << r.name;
        EXPECT_EQ(out[0].red + out[1].red, 0) << r.name;
    }
}

TEST(RasterRow, RedSurvivesRgbAndCmykOnly)
{
    Inks out[1];
    const uint8_t rgb[] = {255, 0, 0};
    decodeRow(format(CUPS_CSPACE_RGB, 8, 24, 1), rgb, true, out);
    EXPECT_EQ(out[0].red, 255);
    const uint8_t cmyk[] = {0, 255, 255, 0};
    decodeRow(format(CUPS_CSPACE_CMYK, 8, 32, 1), cmyk, true, out);
    EXPECT_EQ(out[0].red, 255);
    EXPECT_EQ(out[0].black, 0);
}

TEST(RasterRow, BlankRowsAreReportedAsSuch)
{
    Inks out[3];
    const uint8_t white[] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_FALSE(decodeRow(format(CUPS_CSPACE_RGB, 8, 24, 3), white, true, out));
    const uint8_t grey[] = {255, 255, 254};
    EXPECT_TRUE(decodeRow(format(CUPS_CSPACE_W, 8, 8, 3), grey, true, out));
}

TEST(RasterRow, InkAnywhereInLongWhiteRows)
{
    // Blank stretches are skipped in blocks and words: ink at every kind of
    // position must still be found, and found exactly.
    const unsigned widths[] = {1, 13, 20, 1500, 4000};
    for (unsigned w : widths) {
        const unsigned places[] = {0, 7, 8, 17, 1365, 1366, w - 1};
        for (unsigned at : places) {
            if (at >= w)
                continue;
            std::vector<uint8_t> row(w * 3, 255);
            row[at * 3] = 200;   // a dark red pixel: both inks
            row[at * 3 + 1] = 10;
            row[at * 3 + 2] = 10;
            std::vector<Inks> out(w, Inks{9, 9});
            ASSERT_TRUE(decodeRow(format(CUPS_CSPACE_RGB, 8, 24, w), row.data(), true, out.data()))
                << w << " / " << at;
            const Inks expected = splitRgb(200, 10, 10, true);
            for (unsigned x = 0; x < w; ++x) {
                const Inks want = x == at ? expected : Inks{};
                ASSERT_EQ(out[x].black, want.black) << "width " << w << ", ink at " << at << ", pixel " << x;
                ASSERT_EQ(out[x].red, want.red) << "width " << w << ", ink at " << at << ", pixel " << x;
            }
        }
    }
}

TEST(RasterRow, UnsupportedFormatsAreNamed)
{
    const RasterFormat bad[] = {
        format(CUPS_CSPACE_RGB, 16, 48, 4),
        format(CUPS_CSPACE_CIELab, 8, 24, 4),
        {CUPS_CSPACE_RGB, 8, 24, CUPS_ORDER_PLANAR, 4, 12},
        {CUPS_CSPACE_RGB, 8, 24, CUPS_ORDER_CHUNKED, 4, 11},   // line shorter than the pixels
        format(CUPS_CSPACE_W, 8, 8, 0),
    };
    for (const RasterFormat &f : bad)
        EXPECT_NE(unsupportedReason(f), "") << f.colorSpace << "/" << f.bitsPerColor << "/" << f.colorOrder;
}

namespace {

// Renders a raster given as one ink per pixel (row strings: '.' none,
// 'k' black, 'r' red) onto a plane grid and returns the planes as strings.
std::vector<std::string> render(const std::vector<std::string> &raster, const PageGeometry &grid,
                                const RasterPlacement &place)
{
    Bitmap black(grid.width, grid.height), red(grid.width, grid.height);
    PageRenderer renderer(grid, place, black, red);
    for (size_t y = 0; y < raster.size(); ++y) {
        std::vector<Inks> inks;
        bool any = false;
        for (char c : raster[y]) {
            inks.push_back({static_cast<uint8_t>(c == 'k' ? 255 : 0), static_cast<uint8_t>(c == 'r' ? 255 : 0)});
            any |= c != '.';
        }
        renderer.addRow(static_cast<int>(y), inks.data(), any);
    }
    std::vector<std::string> out;
    for (int y = 0; y < grid.height; ++y) {
        std::string line;
        for (int x = 0; x < grid.width; ++x)
            line += black.get(x, y) ? (red.get(x, y) ? '!' : 'k') : (red.get(x, y) ? 'r' : '.');
        out.push_back(line);
    }
    return out;
}

PageGeometry grid(int w, int h, int dpi)
{
    PageGeometry g;
    g.width = w;
    g.height = h;
    g.dpiX = g.dpiY = dpi;
    return g;
}

}  // namespace

TEST(PageRender, SameResolutionWholePage)
{
    const std::vector<std::string> raster = {"k..r", ".kr.", "...."};
    EXPECT_EQ(render(raster, grid(4, 3, 600), {4, 3, 600, 600, 0, 0}), raster);
}

TEST(PageRender, RasterOfTheImageableAreaSitsAtItsMargins)
{
    // A 2x2 raster whose area starts one pixel right and two pixels down.
    const std::vector<std::string> raster = {"kr", "rk"};
    const std::vector<std::string> expected = {"....", "....", ".kr.", ".rk.", "...."};
    EXPECT_EQ(render(raster, grid(4, 5, 600), {2, 2, 600, 600, -1, -2}), expected);
}

TEST(PageRender, LowerResolutionIsEnlarged)
{
    const std::vector<std::string> raster = {"kr", ".k"};
    const std::vector<std::string> expected = {"kkrr", "kkrr", "..kk", "..kk"};
    EXPECT_EQ(render(raster, grid(4, 4, 600), {2, 2, 300, 300, 0, 0}), expected);
}

TEST(PageRender, HigherResolutionIsReduced)
{
    const std::vector<std::string> raster = {"kkrr", "kkrr", "..kk", "..kk"};
    const std::vector<std::string> expected = {"kr", ".k"};
    EXPECT_EQ(render(raster, grid(2, 2, 300), {4, 4, 600, 600, 0, 0}), expected);
}

TEST(PageRender, PlaneLargerThanRasterStaysWhiteOutside)
{
    const std::vector<std::string> raster = {"kk", "kk"};
    const std::vector<std::string> expected = {"kk..", "kk..", "....", "...."};
    EXPECT_EQ(render(raster, grid(4, 4, 600), {2, 2, 600, 600, 0, 0}), expected);
}

TEST(PageRender, RasterLargerThanPlaneIsCut)
{
    const std::vector<std::string> raster = {"krk", "rkr", "kkk"};
    const std::vector<std::string> expected = {"kr", "rk"};
    EXPECT_EQ(render(raster, grid(2, 2, 600), {3, 3, 600, 600, 0, 0}), expected);
}

TEST(PageRender, WidthsThatAreNoMultipleOfEight)
{
    std::string row(13, 'k');
    row[12] = 'r';
    const std::vector<std::string> raster = {row};
    EXPECT_EQ(render(raster, grid(13, 1, 600), {13, 1, 600, 600, 0, 0}), raster);
}

// The imageable area (where the raster starts) lies beyond the paper's
// right edge, as a header may say: nothing is drawn, and nothing is written
// past a row's bytes (the sanitizer build sees such a write).
TEST(PageRender, RasterBeyondTheRightEdgeLeavesThePlaneWhite)
{
    const std::vector<std::string> raster = {"kk", "rr"};
    for (int origin : {-4, -5, -13}) {
        SCOPED_TRACE(origin);
        EXPECT_EQ(render(raster, grid(4, 2, 600), {2, 2, 600, 600, origin, 0}),
                  (std::vector<std::string>{"....", "...."}));
    }
}
