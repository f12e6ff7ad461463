// The job's options (the fifth filter argument, which any user who prints
// chooses) as the filter and the raster converter read them against the
// queue's PPD: parsed, marked in the PPD, and turned into the option state
// of the filter and the job settings and plane size of the converter.
//
// Input: one byte choosing the PPD (QZP749 or QZP847), then the option text.
#include "job_settings.h"
#include "options.h"
#include "page_geometry.h"
#include "state.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#ifndef MORV_PPD_DIR
#error "MORV_PPD_DIR names the package's PPD folder"
#endif

namespace {

const std::string kPpds[] = {MORV_PPD_DIR "/QZP749.ppd", MORV_PPD_DIR "/QZP847.ppd"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return -1;
    const std::string &ppd = kPpds[data[0] % 2];
    const std::string options(reinterpret_cast<const char *>(data + 1), size - 1);

    setenv("PPD", ppd.c_str(), 1);
    readOptions(options.c_str());
    if (resolutionChoice < 0 || resolutionChoice > 4)
        std::abort();   // the filter's tables have five rows

    converter::JobSettings settings;
    std::string why;
    if (converter::readJobSettings(ppd.c_str(), options.c_str(), settings, why)) {
        if (settings.resolutionChoice < 0 || settings.resolutionChoice > 4)
            std::abort();
        converter::pageGeometry(settings);
    }
    return 0;
}
