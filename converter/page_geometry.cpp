#include "page_geometry.h"

#include <cmath>
#include <cstring>

namespace converter {

namespace {

struct Size { int width; int height; };

// Page header tables of the two filter builds.  A zero size: the filter
// announces no width and height for that choice.
struct Row749 {
    const char *name;
    Size choice0and2, choice1, choice3, choice4;
};
constexpr Row749 kTable749[] = {
    {"A4", {4960, 7016}, {9920, 14032}, {2480, 3580}, {1632, 2268}},
    {"B5", {4300, 6070}, {8600, 12140}, {2150, 3035}, {1408, 1964}},
    {"C16K", {4576, 6358}, {9152, 12716}, {2288, 3179}, {1525, 2120}},
};

struct Row847 {
    const char *name;
    Size choice0and2, choice1;
};
constexpr Row847 kTable847[] = {
    {"A4", {4960, 7008}, {9920, 14032}},
    {"A5", {3488, 4960}, {6976, 9920}},
    {"A6", {2464, 3488}, {4928, 6976}},
    {"B5", {4288, 6048}, {8600, 12096}},
    {"B6", {3008, 4288}, {6016, 8576}},
    {"Letter", {5088, 6592}, {10176, 13184}},
    {"C16K", {4576, 6368}, {9152, 12716}},
    {"32K", {3168, 4576}, {6336, 9152}},
};

// Pixel grid per resolution choice.  The 1200x600 mode announces the pixel
// size of 600x600 in both tables, so its planes are made on that grid.
struct Dpi { int x; int y; };
constexpr Dpi kDpi[] = {{600, 600}, {1200, 1200}, {600, 600}, {300, 300}, {200, 200}};

Size announced(const JobSettings &s)
{
    const int c = s.resolutionChoice;
    if (s.model == Model::QZP749D) {
        for (const Row749 &r : kTable749)
            if (s.pageSize == r.name)
                return c == 1 ? r.choice1 : c == 3 ? r.choice3 : c == 4 ? r.choice4 : r.choice0and2;
        return {0, 0};
    }
    for (const Row847 &r : kTable847)
        if (s.pageSize == r.name)
            return c == 1 ? r.choice1 : (c == 0 || c == 2) ? r.choice0and2 : Size{0, 0};
    return {0, 0};
}

}  // namespace

PageGeometry pageGeometry(const JobSettings &s)
{
    PageGeometry g;
    const int c = (s.resolutionChoice >= 0 && s.resolutionChoice <= 4) ? s.resolutionChoice : 0;
    g.dpiX = kDpi[c].x;
    g.dpiY = kDpi[c].y;
    const Size a = announced(s);
    if (a.width > 0) {
        g.width = a.width;
        g.height = a.height;
        g.announced = true;
    } else {
        g.width = static_cast<int>(std::lround(s.pageWidthPt * g.dpiX / 72.0));
        g.height = static_cast<int>(std::lround(s.pageLengthPt * g.dpiY / 72.0));
    }
    return g;
}

}  // namespace converter
