// Names of the watermark bitmaps in "<bin>/WaterMark/": the blank templates
// that the package installs and the outputs that the settings tool's
// watermark designer renders from them and the raster converter lays under
// the pages.  Five papers at two resolutions (600 dpi, the base, and 1200).
// Plain C++, no Qt: the designer, the converter and the build's template
// generator share it.
#pragma once

#include <string>

namespace morv::watermark {

struct Paper {
    const char *pageSize;   // the PPD's page size name
    const char *tag;        // its part of the file names
};

// The designer's paper order: A4, B5, A5, A6, letter.
constexpr int kPaperCount = 5;
constexpr Paper kPapers[kPaperCount] = {
    {"A4", "A4"}, {"B5", "B5"}, {"A5", "A5"}, {"A6", "A6"}, {"Letter", "LTR"},
};

enum class Grid { Base, Dpi1200 };

inline const char *gridTag(Grid g) { return g == Grid::Dpi1200 ? "1200" : ""; }

// "WaterMark1A4.bmp", "WaterMark1200A4.bmp", ...
inline std::string templateName(int paper, Grid g)
{
    return std::string("WaterMark") + (g == Grid::Dpi1200 ? "1200" : "1") + kPapers[paper].tag + ".bmp";
}

// "WaterMarkdA4.bmp", "WaterMarkd1200A4.bmp", ...
inline std::string outputName(int paper, Grid g)
{
    return std::string("WaterMarkd") + gridTag(g) + kPapers[paper].tag + ".bmp";
}

// "<binDir>WaterMark/" (binDir with its trailing slash).
inline std::string folder(const std::string &binDir) { return binDir + "WaterMark/"; }

// Index into kPapers of a PPD page size name, or -1.
inline int paperIndex(const std::string &pageSize)
{
    for (int i = 0; i < kPaperCount; ++i)
        if (pageSize == kPapers[i].pageSize)
            return i;
    return -1;
}

}  // namespace morv::watermark
