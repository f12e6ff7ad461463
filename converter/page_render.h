// Puts the rows of one raster page onto the planes' pixel grid.
//
// The raster may have another resolution than the planes (the PPD's low
// resolutions, a watermark that forces 600x600) and may cover only the
// imageable area of the page: each plane pixel takes the raster pixel at the
// same place on the paper (nearest neighbour), and pixels outside the raster
// stay white.
#pragma once

#include "bitmap.h"
#include "ink_split.h"
#include "page_geometry.h"

#include <vector>

namespace converter {

// Where the raster lies on the paper: its pixel size and resolution, and the
// raster pixel position of the paper's top left corner (negative when the
// raster starts inside the page, at the imageable area).
struct RasterPlacement {
    int width = 0;
    int height = 0;
    int dpiX = 600;
    int dpiY = 600;
    int originX = 0;   // raster column of the paper's left edge
    int originY = 0;   // raster row of the paper's top edge
};

class PageRenderer {
public:
    PageRenderer(const PageGeometry &grid, const RasterPlacement &raster, Bitmap &black, Bitmap &red);

    // Raster rows in order from the top; `inks` has the raster's width.
    // `any` false: the row needs no ink at all.
    void addRow(int rasterY, const Inks *inks, bool any);

private:
    void renderRow(int y, const Inks *inks);
    void renderRowSameGrid(int y, const Inks *inks);

    Bitmap &black_;
    Bitmap &red_;
    std::vector<int> columnOf_;   // plane x -> raster x (-1: outside)
    std::vector<int> rowOf_;      // plane y -> raster y (-1: outside)
    int nextY_ = 0;               // next plane row to fill
    // Same horizontal resolution: plane x takes raster x + shift_, for x in
    // [firstX_, endX_) (the common case, drawn without the table).
    bool sameGrid_ = false;
    int shift_ = 0;
    int firstX_ = 0;
    int endX_ = 0;
};

}  // namespace converter
