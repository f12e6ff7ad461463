// morv-watermark-templates DIR: writes the ten blank watermark templates
// ("WaterMark1A4.bmp" ... "WaterMark1200LTR.bmp") into DIR; run by the build.
//
// Size: the page raster that the print filter announces for the paper at
// 600 dpi (the base) and 1200 dpi, taken from the converter's copy of the
// filter's page header tables.  A4 and B5 take the QZP749D build's figures
// (those of the QZP847D build differ by a few rows; the converter stretches
// a watermark onto its page's raster when the sizes differ), A5, A6 and
// letter the QZP847D build's, the only one that announces them.
//
// Format: Windows BMP, 8 bits per pixel, a 256-entry grey palette (entry i
// is grey level i), every pixel white.  Qt reads it as an indexed picture
// whose bytes are grey levels, so the designer paints on the same bytes
// with antialiasing (Qt's 8-bit greyscale format) and saves the same format
// again; the converter reads it one row at a time.  One byte per pixel: a
// 1200 dpi A4 page is 139 MB, a quarter of 32-bit colour.
#include "page_geometry.h"
#include "watermark_files.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace wm = morv::watermark;

void put16(std::vector<uint8_t> &s, uint32_t v)
{
    s.push_back(static_cast<uint8_t>(v & 0xFF));
    s.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t> &s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

converter::PageGeometry announcedSize(const char *pageSize, wm::Grid grid)
{
    converter::JobSettings s;
    s.pageSize = pageSize;
    s.resolutionChoice = grid == wm::Grid::Dpi1200 ? 1 : 0;
    for (converter::Model m : {converter::Model::QZP749D, converter::Model::QZP847D}) {
        s.model = m;
        const converter::PageGeometry g = converter::pageGeometry(s);
        if (g.announced)
            return g;
    }
    return {};
}

bool writeBlank(const std::string &path, int width, int height, int dpi)
{
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3) / 4 * 4;
    const uint32_t offset = 14 + 40 + 256 * 4;
    const uint64_t fileSize = offset + static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height);
    const uint32_t pelsPerMetre = static_cast<uint32_t>(dpi * 10000 / 254);
    std::vector<uint8_t> head = {'B', 'M'};
    put32(head, static_cast<uint32_t>(fileSize));
    put32(head, 0);
    put32(head, offset);
    put32(head, 40);
    put32(head, static_cast<uint32_t>(width));
    put32(head, static_cast<uint32_t>(height));   // bottom-up
    put16(head, 1);
    put16(head, 8);
    put32(head, 0);   // uncompressed
    put32(head, rowBytes * static_cast<uint32_t>(height));
    put32(head, pelsPerMetre);
    put32(head, pelsPerMetre);
    put32(head, 256);
    put32(head, 0);
    for (uint32_t i = 0; i < 256; ++i)
        put32(head, i << 16 | i << 8 | i);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<uint8_t> row(rowBytes, 0xFF);
    for (int y = 0; ok && y < height; ++y)
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    for (wm::Grid grid : {wm::Grid::Base, wm::Grid::Dpi1200}) {
        for (int paper = 0; paper < wm::kPaperCount; ++paper) {
            const converter::PageGeometry g = announcedSize(wm::kPapers[paper].pageSize, grid);
            const std::string path = dir + wm::templateName(paper, grid);
            if (g.width <= 0 || !writeBlank(path, g.width, g.height, g.dpiX)) {
                std::fprintf(stderr, "%s: cannot make %s\n", argv[0], path.c_str());
                std::remove(path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
