// A job's CUPS raster stream (headers and rows, which come from whatever
// document any user prints) through the raster converter: pages decoded,
// drawn onto the planes and written as JBIG files.
//
// Input: two bytes choosing the job settings (model, resolution, colour,
// paper size in points), then the raster stream.  The paper is kept small
// so that a page is cheap; the raster header says what it likes.
#include "fuzz_support.h"
#include "page_converter.h"

#include <cups/raster.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

ssize_t readInput(void *ctx, unsigned char *buffer, size_t bytes)
{
    Input &in = *static_cast<Input *>(ctx);
    const size_t n = std::min(bytes, in.size - in.pos);
    std::memcpy(buffer, in.data + in.pos, n);
    in.pos += n;
    return static_cast<ssize_t>(n);
}

bool never()
{
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return -1;
    converter::ConversionJob job;
    job.jobId = "57";
    job.printFilesDir = fuzzsupport::scratchDir();
    job.binDir = fuzzsupport::scratchDir();   // no watermark bitmaps
    converter::JobSettings &s = job.settings;
    s.model = (data[0] & 1) ? converter::Model::QZP847D : converter::Model::QZP749D;
    s.resolutionChoice = (data[0] >> 1) % 5;
    s.colour = (data[0] & 0x10) == 0;
    s.watermark = (data[0] & 0x20) != 0;
    s.pageSize = "Fuzz";
    s.pageWidthPt = 1 + data[1] % 48;
    s.pageLengthPt = 1 + (data[1] / 48) * 9;

    Input in{data + 2, size - 2, 0};
    cups_raster_t *raster = cupsRasterOpenIO(readInput, &in, CUPS_RASTER_READ);
    if (!raster)
        return 0;
    const converter::ConversionResult result = converter::convertPages(raster, job, never);
    cupsRasterClose(raster);
    for (const std::string &file : result.files)
        unlink(file.c_str());
    if (result.blackFiles.size() * 2 != result.files.size())
        std::abort();   // every page has its two planes
    return 0;
}
