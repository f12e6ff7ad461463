// Conversion of a job's CUPS raster stream into the black and red plane
// files of its pages.
#pragma once

#include "conversion_result.h"
#include "job_settings.h"
#include "page_render.h"

#include <cups/raster.h>

#include <string>
#include <vector>

namespace converter {

struct ConversionJob {
    std::string jobId;
    std::string printFilesDir;   // with trailing '/'
    std::string binDir;          // with trailing '/' (watermark bitmaps)
    JobSettings settings;
};

// Converts page after page until the stream ends, `cancelled` returns true,
// or an error stops it.
ConversionResult convertPages(cups_raster_t *raster, const ConversionJob &job, bool (*cancelled)());

// Where a raster page lies on the paper.
RasterPlacement placementOf(const cups_page_header2_t &h);

}  // namespace converter
