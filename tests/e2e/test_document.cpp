/*
 * Lays out the two-page test document and checks received planes against it. Rectangles given in
 * PDF points are mapped onto 600 dpi pixel boxes, with y flipped so that rows run from the top.
 * Dots are then counted inside those boxes. expectShape compares counts in a shrunk box, a grown
 * box and a wider ring.
 */
#include "test_document.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {

namespace {

constexpr int kDpi = 600;
constexpr double kPaperHeight = 842;

}  // namespace

const PdfRect kHeading{72, 700, 220, 40, kPdfBlack};
const PdfRect kStamp{360, 560, 150, 90, kPdfRed};
const PdfRect kFooter{72, 100, 300, 30, kPdfBlack};
const PdfRect kSeal{300, 300, 60, 60, kPdfRed};

std::vector<PdfPage> testDocument()
{
    PdfPage one, two;
    one.rects = {kHeading, kStamp};
    one.texts = {{72, 600, 18, "Black text beside a red stamp", kPdfBlack}};
    two.rects = {kFooter, kSeal};
    return {one, two};
}

PixelBox onPlane(const PdfRect &r, int margin)
{
    // Truncates toward zero. kHeading {72,700,220,40} maps to x 600..2433 and y
    // px(102)=850..px(142)=1183.
    auto px = [](double pt) { return static_cast<int>(pt * kDpi / 72.0); };
    return {px(r.x) - margin, px(kPaperHeight - r.y - r.h) - margin, px(r.x + r.w) + margin,
            px(kPaperHeight - r.y) + margin};
}

long dots(const converter::Bitmap &b, const PixelBox &box)
{
    long n = 0;
    // Clamped to the bitmap, so a box that reaches past an edge counts only its part inside.
    for (int y = std::max(0, box.y0); y < std::min(b.height, box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(b.width, box.x1); ++x)
            n += b.get(x, y);
    return n;
}

long area(const PixelBox &b)
{
    return static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0);
}

converter::Bitmap decodedPlane(const std::string &data)
{
    auto b = converter::decodeJbig(data);
    EXPECT_TRUE(b) << "plane does not decode";
    // EXPECT rather than ASSERT lets the test go on. The empty Bitmap makes the later counts fail
    // instead of crashing.
    return b ? *b : converter::Bitmap();
}

void expectShape(const converter::Bitmap &own, const converter::Bitmap &other, const PdfRect &r,
                 const std::string &what)
{
    // Shrinking by 3 px keeps rounding at the edges out of the solidity check.
    const PixelBox inner = onPlane(r, -3);
    const PixelBox outer = onPlane(r, 3);
    const PixelBox ring = onPlane(r, 12);
    EXPECT_EQ(dots(own, inner), area(inner)) << what << ": not solid";
    EXPECT_EQ(dots(other, outer), 0) << what << ": in the other plane";
    // Equal counts mean there are no dots in the nine-pixel band between the grown box and the
    // ring.
    EXPECT_EQ(dots(own, ring), dots(own, outer)) << what << ": dots around it";
}

void expectTestDocumentPages(const converter::Bitmap &b1, const converter::Bitmap &r1, const converter::Bitmap &b2,
                             const converter::Bitmap &r2)
{
    EXPECT_EQ(b1.width, 4960);
    expectShape(b1, r1, kHeading, "page 1 heading");
    expectShape(r1, b1, kStamp, "page 1 stamp");
    expectShape(b2, r2, kFooter, "page 2 footer");
    expectShape(r2, b2, kSeal, "page 2 seal");
    // Rows px(224)=1866..px(242)=2016 cover the 18-point text line. Only the y range is used, with
    // x fixed to 600..3000.
    const PixelBox line = onPlane({72, 600, 10, 18, {}}, 0);
    const PixelBox text{600, line.y0, 3000, line.y1};
    EXPECT_GT(dots(b1, text), 10000);
    EXPECT_EQ(dots(r1, text), 0);
}

}  // namespace e2e
