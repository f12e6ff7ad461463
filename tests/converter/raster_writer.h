// CUPS raster streams made by the tests, through libcupsimage.
#pragma once

#include <cups/raster.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testutil {

using Rgb = std::array<uint8_t, 3>;

// One raster page: 8-bit RGB or grey (SW), chunky.  The raster covers the
// imageable box of the paper (all in points, PostScript coordinates).
struct RasterPage {
    int dpi = 600;
    double paperWidthPt = 595;
    double paperHeightPt = 842;
    double box[4] = {0, 0, 595, 842};   // left, bottom, right, top
    bool grey = false;
    unsigned copies = 1;
    std::function<Rgb(int x, int y)> pixel;   // raster coordinates
};

// The page's raster size in pixels.
int rasterWidth(const RasterPage &p);
int rasterHeight(const RasterPage &p);

std::string rasterStream(const std::vector<RasterPage> &pages);

}  // namespace testutil
