// What the converter must make of a job, decided from the queue's PPD
// choices by the same rules as the filter that sends the pages, so that the
// planes have the size that the filter announces in its page headers.
#pragma once

#include <string>

namespace converter {

enum class Model { QZP749D, QZP847D };

// Resolution choice as the filter numbers it: 0 600x600, 1 1200x1200,
// 2 1200x600, 3 300x300, 4 200x200.
struct JobSettings {
    Model model = Model::QZP749D;
    int resolutionChoice = 0;
    bool colour = true;        // split black and red; false: everything is black
    bool watermark = false;
    std::string pageSize;      // marked PPD page size name ("A4", "C16K", ...)
    double pageWidthPt = 0;    // its size in points
    double pageLengthPt = 0;
};

// The marked choices as text; an absent option is nullptr.
struct MarkedChoices {
    const char *model = nullptr;        // the PPD's "MORVModel" attribute
    const char *resolution = nullptr;   // "Resolution"
    const char *colourMode = nullptr;   // "ARCMode"
    const char *watermark = nullptr;    // "WatermarkOptions"
};

JobSettings settingsFrom(const MarkedChoices &choices);

// Reads the PPD named by `ppdPath` (nullptr: none), marks its defaults and
// the job's options (the sixth filter argument), and fills the settings.
// False when the PPD cannot be opened or the options cannot be parsed.
bool readJobSettings(const char *ppdPath, const char *options, JobSettings &out, std::string &why);

}  // namespace converter
