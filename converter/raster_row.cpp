#include "raster_row.h"

#include <cups/raster.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace converter {

namespace {

enum class Layout { Grey8, Black8, Rgb8, Cmy8, Cmyk8, Grey1, Black1, None };

Layout layoutOf(const RasterFormat &f)
{
    const bool chunky = f.colorOrder == CUPS_ORDER_CHUNKED;
    switch (f.colorSpace) {
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW:
        if (f.bitsPerColor == 8 && f.bitsPerPixel == 8)
            return Layout::Grey8;
        if (f.bitsPerColor == 1 && f.bitsPerPixel == 1)
            return Layout::Grey1;
        break;
    case CUPS_CSPACE_K:
        if (f.bitsPerColor == 8 && f.bitsPerPixel == 8)
            return Layout::Black8;
        if (f.bitsPerColor == 1 && f.bitsPerPixel == 1)
            return Layout::Black1;
        break;
    case CUPS_CSPACE_RGB:
    case CUPS_CSPACE_SRGB:
    case CUPS_CSPACE_ADOBERGB:
        if (chunky && f.bitsPerColor == 8 && f.bitsPerPixel == 24)
            return Layout::Rgb8;
        break;
    case CUPS_CSPACE_CMY:
        if (chunky && f.bitsPerColor == 8 && f.bitsPerPixel == 24)
            return Layout::Cmy8;
        break;
    case CUPS_CSPACE_CMYK:
        if (chunky && f.bitsPerColor == 8 && f.bitsPerPixel == 32)
            return Layout::Cmyk8;
        break;
    default:
        break;
    }
    return Layout::None;
}

// In 64 bits: a header's width times the bytes of a pixel must not wrap
// around to a small number that a short line would satisfy.
unsigned long long bytesNeeded(Layout l, unsigned width)
{
    const unsigned long long w = width;
    switch (l) {
    case Layout::Grey8:
    case Layout::Black8: return w;
    case Layout::Rgb8:
    case Layout::Cmy8: return w * 3;
    case Layout::Cmyk8: return w * 4;
    case Layout::Grey1:
    case Layout::Black1: return (w + 7) / 8;
    case Layout::None: break;
    }
    return 0;
}

uint8_t clampSum(unsigned a, unsigned b)
{
    return static_cast<uint8_t>(std::min(255u, a + b));
}

// Number of leading bytes of `row` (of `n`) that are paper white (0xFF),
// rounded down to whole 8-byte words.  Whole blocks are compared with the
// library's memcmp, which is much faster than a loop of our own.
size_t whiteBytes(const uint8_t *row, size_t n)
{
    static const std::array<uint8_t, 4096> kWhite = [] {
        std::array<uint8_t, 4096> a;
        a.fill(0xFF);
        return a;
    }();
    size_t i = 0;
    while (i + kWhite.size() <= n && std::memcmp(row + i, kWhite.data(), kWhite.size()) == 0)
        i += kWhite.size();
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, row + i, sizeof word);
        if (word != ~uint64_t{0})
            break;
    }
    return i;
}

// RGB rows.  Paper white comes in long runs: blank rows are found by a
// word-wise scan that writes nothing, and within a row eight pixels are
// looked at as one before they are looked at one by one.
bool decodeRgb(const uint8_t *row, unsigned w, bool colour, Inks *out)
{
    const size_t white = whiteBytes(row, static_cast<size_t>(w) * 3);
    if (white == static_cast<size_t>(w) * 3)
        return false;   // the caller draws nothing of a blank row
    bool any = false;
    auto pixel = [&](const uint8_t *p) {
        if ((p[0] & p[1] & p[2]) == 255)
            return Inks{};
        any = true;
        return splitRgb(p[0], p[1], p[2], colour);
    };
    // The white start of the row in whole groups of eight pixels.
    unsigned x = static_cast<unsigned>(white / 24) * 8;
    std::fill(out, out + x, Inks{});
    row += static_cast<size_t>(x) * 3;
    for (; x + 8 <= w; x += 8, row += 24) {
        uint64_t words[3];
        std::memcpy(words, row, sizeof words);
        if ((words[0] & words[1] & words[2]) == ~uint64_t{0}) {
            std::fill(out + x, out + x + 8, Inks{});
            continue;
        }
        for (unsigned i = 0; i < 8; ++i)
            out[x + i] = pixel(row + 3 * i);
    }
    for (; x < w; ++x, row += 3)
        out[x] = pixel(row);
    return any;
}

}  // namespace

std::string unsupportedReason(const RasterFormat &f)
{
    const Layout l = layoutOf(f);
    if (l == Layout::None)
        return "raster format not supported (colour space " + std::to_string(f.colorSpace) + ", "
               + std::to_string(f.bitsPerColor) + " bits per colour, " + std::to_string(f.bitsPerPixel)
               + " bits per pixel, order " + std::to_string(f.colorOrder) + ")";
    if (f.width == 0)
        return "raster page of width 0";
    if (f.bytesPerLine < bytesNeeded(l, f.width))
        return "raster line too short for its width";
    return {};
}

bool decodeRow(const RasterFormat &f, const uint8_t *row, bool colour, Inks *out)
{
    bool any = false;
    const unsigned w = f.width;
    switch (layoutOf(f)) {
    case Layout::Grey8:
        for (unsigned x = 0; x < w; ++x) {
            out[x] = {static_cast<uint8_t>(255 - row[x]), 0};
            any |= row[x] != 255;
        }
        break;
    case Layout::Black8:
        for (unsigned x = 0; x < w; ++x) {
            out[x] = {row[x], 0};
            any |= row[x] != 0;
        }
        break;
    case Layout::Rgb8:
        any = decodeRgb(row, w, colour, out);
        break;
    case Layout::Cmy8:
        for (unsigned x = 0; x < w; ++x, row += 3) {
            out[x] = splitRgb(255 - row[0], 255 - row[1], 255 - row[2], colour);
            any |= (out[x].black | out[x].red) != 0;
        }
        break;
    case Layout::Cmyk8:
        for (unsigned x = 0; x < w; ++x, row += 4) {
            const uint8_t k = row[3];
            out[x] = splitRgb(255 - clampSum(row[0], k), 255 - clampSum(row[1], k), 255 - clampSum(row[2], k), colour);
            any |= (out[x].black | out[x].red) != 0;
        }
        break;
    case Layout::Grey1:
    case Layout::Black1: {
        const bool setIsBlack = layoutOf(f) == Layout::Black1;
        for (unsigned x = 0; x < w; ++x) {
            const bool set = (row[x >> 3] >> (7 - (x & 7))) & 1;
            const bool black = set == setIsBlack;
            out[x] = {static_cast<uint8_t>(black ? 255 : 0), 0};
            any |= black;
        }
        break;
    }
    case Layout::None:
        break;
    }
    return any;
}

}  // namespace converter
