#include "raster_row.h"

#include <cups/raster.h>

#include <algorithm>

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

unsigned bytesNeeded(Layout l, unsigned width)
{
    switch (l) {
    case Layout::Grey8:
    case Layout::Black8: return width;
    case Layout::Rgb8:
    case Layout::Cmy8: return width * 3;
    case Layout::Cmyk8: return width * 4;
    case Layout::Grey1:
    case Layout::Black1: return (width + 7) / 8;
    case Layout::None: break;
    }
    return 0;
}

uint8_t clampSum(unsigned a, unsigned b)
{
    return static_cast<uint8_t>(std::min(255u, a + b));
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
        for (unsigned x = 0; x < w; ++x, row += 3) {
            if ((row[0] & row[1] & row[2]) == 255) {
                out[x] = {};
                continue;
            }
            out[x] = splitRgb(row[0], row[1], row[2], colour);
            any = true;
        }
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
