// Conversion of a job's CUPS raster stream into the black and red plane
// files of its pages.
#pragma once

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

struct ConversionResult {
    std::vector<std::string> blackFiles;   // complete black plane files, page order
    std::vector<std::string> files;        // every complete file, for a clean-up
    int copies = 1;                        // the raster's copy count for the printer
    bool cancelled = false;
    std::string error;                     // why the conversion stopped early
};

// Converts page after page until the stream ends, `cancelled` returns true,
// or an error stops it.
ConversionResult convertPages(cups_raster_t *raster, const ConversionJob &job, bool (*cancelled)());

// Where a raster page lies on the paper.
RasterPlacement placementOf(const cups_page_header2_t &h);

}  // namespace converter
