#include "page_render.h"

#include <algorithm>
#include <cstring>

namespace converter {

namespace {

// Raster index of plane index `i`: the same place on the paper.
int rasterIndex(int i, int planeDpi, int rasterDpi, int origin, int rasterSize)
{
    const long long r = static_cast<long long>(i) * rasterDpi / planeDpi + origin;
    return (r >= 0 && r < rasterSize) ? static_cast<int>(r) : -1;
}

}  // namespace

PageRenderer::PageRenderer(const PageGeometry &grid, const RasterPlacement &raster, Bitmap &black, Bitmap &red)
    : black_(black), red_(red), columnOf_(static_cast<size_t>(grid.width)), rowOf_(static_cast<size_t>(grid.height))
{
    for (int x = 0; x < grid.width; ++x)
        columnOf_[static_cast<size_t>(x)] = rasterIndex(x, grid.dpiX, raster.dpiX, raster.originX, raster.width);
    for (int y = 0; y < grid.height; ++y)
        rowOf_[static_cast<size_t>(y)] = rasterIndex(y, grid.dpiY, raster.dpiY, raster.originY, raster.height);
    if (grid.dpiX == raster.dpiX) {
        sameGrid_ = true;
        shift_ = raster.originX;
        // A raster that starts beyond the plane's right edge covers none of
        // it: the first covered pixel is then the plane's end, so that no
        // group past the plane is written.
        firstX_ = std::min(grid.width, std::max(0, -shift_));
        endX_ = std::max(firstX_, std::min(grid.width, raster.width - shift_));
    }
}

void PageRenderer::addRow(int rasterY, const Inks *inks, bool any)
{
    const int height = static_cast<int>(rowOf_.size());
    // Plane rows are mapped to raster rows in increasing order, with -1 (off
    // the raster) only above and below; rows passed over stay white.
    while (nextY_ < height && rowOf_[static_cast<size_t>(nextY_)] < rasterY)
        ++nextY_;
    while (nextY_ < height && rowOf_[static_cast<size_t>(nextY_)] == rasterY) {
        if (any) {
            if (sameGrid_)
                renderRowSameGrid(nextY_, inks);
            else
                renderRow(nextY_, inks);
        }
        ++nextY_;
    }
}

void PageRenderer::renderRow(int y, const Inks *inks)
{
    uint8_t *b = black_.row(y);
    uint8_t *r = red_.row(y);
    const uint8_t *t = ditherRow(y);
    const int width = static_cast<int>(columnOf_.size());
    for (int x0 = 0; x0 < width; x0 += 8) {
        uint8_t bb = 0;
        uint8_t rb = 0;
        const int n = std::min(8, width - x0);
        for (int i = 0; i < n; ++i) {
            const int src = columnOf_[static_cast<size_t>(x0 + i)];
            if (src < 0)
                continue;
            const Inks &ink = inks[src];
            const unsigned black = ink.black > t[i];
            bb |= static_cast<uint8_t>(black << (7 - i));
            rb |= static_cast<uint8_t>((!black & (ink.red > t[i])) << (7 - i));
        }
        b[x0 >> 3] = bb;
        r[x0 >> 3] = rb;
    }
}

void PageRenderer::renderRowSameGrid(int y, const Inks *inks)
{
    uint8_t *b = black_.row(y);
    uint8_t *r = red_.row(y);
    const uint8_t *t = ditherRow(y);
    // inks[x + shift_] is the ink of plane pixel x.
    for (int x0 = firstX_ & ~7; x0 < endX_; x0 += 8) {
        const bool whole = x0 >= firstX_ && x0 + 8 <= endX_;
        if (whole) {
            // Eight pixels without ink are the rule on most pages.
            uint64_t group[2];
            std::memcpy(group, inks + (x0 + shift_), sizeof group);
            if ((group[0] | group[1]) == 0)
                continue;
        }
        uint8_t bb = 0;
        uint8_t rb = 0;
        for (int i = 0; i < 8; ++i) {
            const int x = x0 + i;
            if (!whole && (x < firstX_ || x >= endX_))
                continue;
            const Inks ink = inks[x + shift_];
            // Without branches: on halftones the outcome is random.
            const unsigned black = ink.black > t[i];
            bb |= static_cast<uint8_t>(black << (7 - i));
            rb |= static_cast<uint8_t>((!black & (ink.red > t[i])) << (7 - i));
        }
        b[x0 >> 3] = bb;
        r[x0 >> 3] = rb;
    }
}

}  // namespace converter
