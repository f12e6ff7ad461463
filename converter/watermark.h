// The watermark: the bitmaps that the settings tool's watermark designer
// renders for each paper size and resolution, laid onto the black plane.
#pragma once

#include "bitmap.h"
#include "page_geometry.h"

#include <optional>
#include <string>

namespace converter {

// "<binDir>WaterMark/WaterMarkd<paper>.bmp", or "WaterMarkd1200<paper>.bmp"
// for the 1200 dpi grid.  Papers: A4, B5, A5, A6 and Letter ("LTR"); other
// page sizes have no watermark (nothing).
std::optional<std::string> watermarkPath(const std::string &binDir, const std::string &pageSize, bool grid1200);

// The dark pixels of the job's watermark, or nothing (with the reason).
std::optional<Bitmap> loadWatermark(const std::string &binDir, const std::string &pageSize,
                                    const PageGeometry &grid, std::string &why);

// The bitmaps cover the whole paper: the mask is stretched to the plane
// when their sizes differ.  The watermark lies under the page's content:
// its dots go into the black plane only where the page has no red.
void applyWatermark(const Bitmap &mask, Bitmap &black, const Bitmap &red);

}  // namespace converter
