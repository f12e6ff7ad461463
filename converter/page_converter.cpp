#include "page_converter.h"

#include "converter_log.h"
#include "jobfiles.h"
#include "page_geometry.h"
#include "page_render.h"
#include "page_writer.h"
#include "raster_row.h"
#include "watermark.h"

#include <cmath>
#include <string>
#include <optional>

namespace converter {

namespace {

// Larger planes than a 1200 dpi page of the largest size are a broken
// stream, not a page.
constexpr int kMaxSide = 20000;
constexpr int kCancelCheckRows = 64;
// The same bound for the raster itself, and a resolution no printer of the
// family comes near: every buffer of a page is sized from these values, so
// they are checked before anything is allocated.
constexpr unsigned kMaxRasterSide = kMaxSide;
constexpr unsigned kMaxDpi = 2400;
constexpr unsigned kMaxBytesPerLine = kMaxRasterSide * 4;   // 32 bits per pixel at most

// Why a page header cannot be a page (empty when it can).
std::string outOfBounds(const cups_page_header2_t &h)
{
    if (h.cupsWidth == 0 || h.cupsWidth > kMaxRasterSide || h.cupsHeight == 0 || h.cupsHeight > kMaxRasterSide)
        return "raster of " + std::to_string(h.cupsWidth) + "x" + std::to_string(h.cupsHeight)
               + " pixels (at most " + std::to_string(kMaxRasterSide) + " a side)";
    if (h.cupsBytesPerLine == 0 || h.cupsBytesPerLine > kMaxBytesPerLine)
        return "raster line of " + std::to_string(h.cupsBytesPerLine) + " bytes";
    if (h.HWResolution[0] > kMaxDpi || h.HWResolution[1] > kMaxDpi)
        return "resolution " + std::to_string(h.HWResolution[0]) + "x" + std::to_string(h.HWResolution[1]);
    return {};
}

// The watermark of the job, read once when the first page needs it.
class JobWatermark {
public:
    const Bitmap *get(const ConversionJob &job, const PageGeometry &grid)
    {
        if (!tried_) {
            tried_ = true;
            std::string why;
            mask_ = loadWatermark(job.binDir, job.settings.pageSize, grid, why);
            if (!mask_)
                logWarning("printing without watermark: %s", why.c_str());
        }
        return mask_ ? &*mask_ : nullptr;
    }

private:
    bool tried_ = false;
    std::optional<Bitmap> mask_;
};

// One raster axis: the raster covers the whole paper when its size is the
// paper's at its resolution (within rounding); otherwise it covers the
// imageable area and starts at the area's margin.
int originOf(unsigned rasterPixels, double paperPt, double marginPt, unsigned dpi)
{
    const double wholePaper = paperPt * dpi / 72.0;
    if (std::fabs(rasterPixels - wholePaper) <= 2.0)
        return 0;
    return -static_cast<int>(std::lround(marginPt * dpi / 72.0));
}

}  // namespace

RasterPlacement placementOf(const cups_page_header2_t &h)
{
    RasterPlacement p;
    p.width = static_cast<int>(h.cupsWidth);
    p.height = static_cast<int>(h.cupsHeight);
    p.dpiX = h.HWResolution[0] ? static_cast<int>(h.HWResolution[0]) : 600;
    p.dpiY = h.HWResolution[1] ? static_cast<int>(h.HWResolution[1]) : p.dpiX;
    const bool exact = h.cupsPageSize[0] > 0 && h.cupsPageSize[1] > 0;
    const double paperW = exact ? h.cupsPageSize[0] : h.PageSize[0];
    const double paperH = exact ? h.cupsPageSize[1] : h.PageSize[1];
    const bool exactBox = h.cupsImagingBBox[2] > 0 && h.cupsImagingBBox[3] > 0;
    const double left = exactBox ? h.cupsImagingBBox[0] : h.ImagingBoundingBox[0];
    const double top = exactBox ? h.cupsImagingBBox[3] : h.ImagingBoundingBox[3];
    p.originX = originOf(h.cupsWidth, paperW, left, static_cast<unsigned>(p.dpiX));
    // The box is in PostScript coordinates (from the bottom); rows run from
    // the top.
    p.originY = originOf(h.cupsHeight, paperH, top > 0 ? paperH - top : 0, static_cast<unsigned>(p.dpiY));
    return p;
}

ConversionResult convertPages(cups_raster_t *raster, const ConversionJob &job, bool (*cancelled)())
{
    ConversionResult result;
    PageWriter writer;
    // Every way out collects the page being written first.
    auto finish = [&]() -> ConversionResult {
        std::string why;
        if (!writer.wait(&why, &result) && result.error.empty())
            result.error = why;
        return result;
    };
    JobWatermark watermark;
    cups_page_header2_t h;
    std::vector<uint8_t> row;
    std::vector<Inks> inks;
    for (int page = 1; cupsRasterReadHeader2(raster, &h); ++page) {
        if (cancelled()) {
            result.cancelled = true;
            return finish();
        }
        const std::string hostile = outOfBounds(h);
        if (!hostile.empty()) {
            result.error = "page " + std::to_string(page) + ": " + hostile;
            return finish();
        }
        const RasterFormat f{static_cast<unsigned>(h.cupsColorSpace), h.cupsBitsPerColor, h.cupsBitsPerPixel,
                             static_cast<unsigned>(h.cupsColorOrder), h.cupsWidth, h.cupsBytesPerLine};
        const std::string unsupported = unsupportedReason(f);
        if (!unsupported.empty()) {
            result.error = "page " + std::to_string(page) + ": " + unsupported;
            return finish();
        }
        if (page == 1)
            result.copies = h.NumCopies >= 1 ? static_cast<int>(h.NumCopies) : 1;

        JobSettings s = job.settings;
        if (s.pageWidthPt <= 0 || s.pageLengthPt <= 0) {
            s.pageWidthPt = h.cupsPageSize[0] > 0 ? h.cupsPageSize[0] : h.PageSize[0];
            s.pageLengthPt = h.cupsPageSize[1] > 0 ? h.cupsPageSize[1] : h.PageSize[1];
        }
        const PageGeometry grid = pageGeometry(s);
        if (grid.width <= 0 || grid.height <= 0 || grid.width > kMaxSide || grid.height > kMaxSide) {
            result.error = "page " + std::to_string(page) + ": unusable page size";
            return finish();
        }
        const RasterPlacement placement = placementOf(h);
        logDebug("page %d: raster %ux%u at %dx%d dpi, planes %dx%d at %dx%d dpi%s", page, h.cupsWidth, h.cupsHeight,
                 placement.dpiX, placement.dpiY, grid.width, grid.height, grid.dpiX, grid.dpiY,
                 grid.announced ? "" : " (size not in the page header tables)");

        Bitmap black(grid.width, grid.height);
        Bitmap red(grid.width, grid.height);
        PageRenderer renderer(grid, placement, black, red);
        row.resize(h.cupsBytesPerLine);
        inks.resize(h.cupsWidth);
        for (unsigned y = 0; y < h.cupsHeight; ++y) {
            if (cupsRasterReadPixels(raster, row.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
                result.error = "page " + std::to_string(page) + ": raster data ends inside the page";
                return finish();
            }
            const bool any = decodeRow(f, row.data(), s.colour, inks.data());
            renderer.addRow(static_cast<int>(y), inks.data(), any);
            if (y % kCancelCheckRows == 0 && cancelled()) {
                result.cancelled = true;
                return finish();
            }
        }
        if (s.watermark)
            if (const Bitmap *mask = watermark.get(job, grid))
                applyWatermark(*mask, black, red);
        std::string why;
        if (!writer.wait(&why, &result)) {
            result.error = why;
            return result;
        }
        writer.start(std::move(black), std::move(red), jobfiles::blackPlanePath(job.printFilesDir, job.jobId, page),
                     jobfiles::redPlanePath(job.printFilesDir, job.jobId, page));
    }
    return finish();
}

}  // namespace converter
