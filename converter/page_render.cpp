#include "page_render.h"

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
}

void PageRenderer::addRow(int rasterY, const Inks *inks, bool any)
{
    const int height = static_cast<int>(rowOf_.size());
    // Plane rows are mapped to raster rows in increasing order, with -1 (off
    // the raster) only above and below; rows passed over stay white.
    while (nextY_ < height && rowOf_[static_cast<size_t>(nextY_)] < rasterY)
        ++nextY_;
    while (nextY_ < height && rowOf_[static_cast<size_t>(nextY_)] == rasterY) {
        if (any)
            renderRow(nextY_, inks);
        ++nextY_;
    }
}

void PageRenderer::renderRow(int y, const Inks *inks)
{
    uint8_t *b = black_.row(y);
    uint8_t *r = red_.row(y);
    const int width = static_cast<int>(columnOf_.size());
    for (int x0 = 0; x0 < width; x0 += 8) {
        uint8_t bb = 0;
        uint8_t rb = 0;
        const int n = (width - x0) < 8 ? width - x0 : 8;
        for (int i = 0; i < n; ++i) {
            const int src = columnOf_[static_cast<size_t>(x0 + i)];
            if (src < 0)
                continue;
            const Inks &ink = inks[src];
            if ((ink.black | ink.red) == 0)
                continue;
            const uint8_t t = ditherThreshold(x0 + i, y);
            const uint8_t bit = static_cast<uint8_t>(0x80 >> i);
            if (ink.black > t)
                bb |= bit;
            else if (ink.red > t)
                rb |= bit;
        }
        b[x0 >> 3] = bb;
        r[x0 >> 3] = rb;
    }
}

}  // namespace converter
