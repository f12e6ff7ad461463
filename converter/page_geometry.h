// Pixel grid of the planes: the width and height that the filter announces
// in its page header for the page size and resolution, at the resolution
// the printer images the planes with.
#pragma once

#include "job_settings.h"

namespace converter {

struct PageGeometry {
    int width = 0;          // pixels
    int height = 0;
    int dpiX = 600;         // pixel grid of the plane
    int dpiY = 600;
    bool announced = false; // the filter announces this size (else: the page size at dpi)
};

PageGeometry pageGeometry(const JobSettings &settings);

}  // namespace converter
