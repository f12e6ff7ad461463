// What the conversion of a job produced: its plane files, the copy count for
// the printer, and why it stopped early.  Filled page by page (page_writer.h)
// and handed over as a whole (page_converter.h).
#pragma once

#include <string>
#include <vector>

namespace converter {

struct ConversionResult {
    std::vector<std::string> blackFiles;   // complete black plane files, page order
    std::vector<std::string> files;        // every complete file, for a clean-up
    int copies = 1;                        // the raster's copy count for the printer
    bool cancelled = false;
    std::string error;                     // why the conversion stopped early
};

}  // namespace converter
