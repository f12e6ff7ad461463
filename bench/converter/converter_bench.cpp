// Speed of the raster converter on 600 dpi A4 pages, against JBIG-KIT's
// own encoder pbmtojbg on the same planes.
//
//   converter_bench [--pages N] [--repeat R] [--kind text|halftone|blank] [--pbmtojbg PATH]
//
// For each kind of page (text with a red stamp, a dense halftone, a blank
// page) it converts N pages of CUPS raster (RGB, 8 bits, the whole paper,
// uncompressed as gstoraster sends it)
// into JBIG plane files as the filter chain does, then has "pbmtojbg -q"
// encode the same two planes of one page from PBM files, and prints seconds
// per page, pages per second and the ratio (the target is at most 1.0).
// Each figure is the best of R runs, so that other work on the machine counts
// as little as possible.
#include "bench_figure.h"
#include "jbig_codec.h"
#include "job_settings.h"
#include "page_converter.h"
#include "page_geometry.h"

#include <cups/raster.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using converter::Bitmap;

namespace {

using Clock = std::chrono::steady_clock;
using Rgb = std::array<uint8_t, 3>;

constexpr int kDpi = 600;
constexpr int kWidth = 4958;    // A4 at 600 dpi, as the CUPS chain makes it
constexpr int kHeight = 7017;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Page kinds, as functions of the raster pixel.
Rgb textPage(int x, int y)
{
    // Lines of "words": 40 px high glyph rows, 12 px letters with gaps,
    // inside 1 inch margins; a red stamp in the lower right.
    const bool stamp = x > 3300 && x < 4300 && y > 5200 && y < 5900
                       && ((x - 3300) % 997 < 40 || (y - 5200) % 697 < 40 || ((x / 16 + y / 24) % 5 == 0));
    if (stamp)
        return {220, 20, 20};
    if (x < 600 || x > kWidth - 600 || y < 600 || y > kHeight - 600)
        return {255, 255, 255};
    const int line = (y - 600) % 100;
    const int word = (x - 600 + (y / 100) * 37) % 420;
    const bool ink = line < 40 && word < 360 && (x % 14) < 10 && ((x / 14 + y / 7) % 9 != 0);
    return ink ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

Rgb halftonePage(int x, int y)
{
    // A photograph-like grey field with a red wash over a third of it.
    const double v = 127.5 + 127.5 * std::sin(x / 91.0) * std::cos(y / 67.0);
    const uint8_t g = static_cast<uint8_t>(v);
    if (y < kHeight / 3)
        return {255, static_cast<uint8_t>(g), static_cast<uint8_t>(g)};
    return {g, g, g};
}

Rgb blankPage(int, int)
{
    return {255, 255, 255};
}

ssize_t append(void *ctx, unsigned char *data, size_t len)
{
    static_cast<std::string *>(ctx)->append(reinterpret_cast<const char *>(data), len);
    return static_cast<ssize_t>(len);
}

// One page of raster: the stream's 4-byte sync word, then the page (its
// header and pixels).
std::string rasterOf(const std::function<Rgb(int, int)> &pixel)
{
    std::string out;
    // Uncompressed, as Ghostscript's cups device writes it in the chain.
    cups_raster_t *r = cupsRasterOpenIO(append, &out, CUPS_RASTER_WRITE);
    cups_page_header2_t h;
    std::memset(&h, 0, sizeof h);
    h.HWResolution[0] = h.HWResolution[1] = kDpi;
    h.PageSize[0] = 595;
    h.PageSize[1] = 842;
    h.cupsPageSize[0] = 595;
    h.cupsPageSize[1] = 842;
    h.NumCopies = 1;
    h.cupsWidth = kWidth;
    h.cupsHeight = kHeight;
    h.cupsBitsPerColor = 8;
    h.cupsBitsPerPixel = 24;
    h.cupsBytesPerLine = kWidth * 3;
    h.cupsColorSpace = CUPS_CSPACE_RGB;
    cupsRasterWriteHeader2(r, &h);
    std::vector<unsigned char> row(h.cupsBytesPerLine);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            std::memcpy(&row[static_cast<size_t>(x) * 3], pixel(x, y).data(), 3);
        cupsRasterWritePixels(r, row.data(), h.cupsBytesPerLine);
    }
    cupsRasterClose(r);
    return out;
}

// A stream of `pages` copies of the page, read as the converter reads its
// standard input.
struct Reader {
    const std::string *page;
    int pages;
    size_t at = 0;   // position in the whole stream

    size_t size() const { return 4 + (page->size() - 4) * static_cast<size_t>(pages); }
};

ssize_t readMemory(void *ctx, unsigned char *buf, size_t len)
{
    auto *r = static_cast<Reader *>(ctx);
    size_t done = 0;
    while (done < len && r->at < r->size()) {
        const size_t body = r->page->size() - 4;
        const size_t offset = r->at < 4 ? r->at : 4 + (r->at - 4) % body;
        const size_t end = r->at < 4 ? 4 : r->page->size();
        const size_t n = std::min(len - done, end - offset);
        std::memcpy(buf + done, r->page->data() + offset, n);
        done += n;
        r->at += n;
    }
    return static_cast<ssize_t>(done);
}

bool neverCancelled()
{
    return false;
}

void writePbm(const Bitmap &b, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << b.width << " " << b.height << "\n";
    out.write(reinterpret_cast<const char *>(b.bits.data()), static_cast<std::streamsize>(b.bits.size()));
}

int run_program(const std::vector<std::string> &argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    int pages = 6;
    int repeat = 3;
    std::string only;
    std::string pbmtojbg = "pbmtojbg";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--pages"))
            pages = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--repeat"))
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--kind"))
            only = argv[i + 1];
        else if (!std::strcmp(argv[i], "--pbmtojbg"))
            pbmtojbg = argv[i + 1];
    }
    char pattern[] = "/tmp/morv-bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string dir = std::string(pattern) + "/";

    converter::ConversionJob job;
    job.jobId = "1";
    job.printFilesDir = dir;
    job.binDir = dir;
    job.settings.pageSize = "A4";
    job.settings.pageWidthPt = 595;
    job.settings.pageLengthPt = 842;

    struct Kind {
        const char *key;
        const char *name;
        Rgb (*pixel)(int, int);
    };
    const Kind kinds[] = {{"text", "text + red stamp", textPage},
                          {"halftone", "dense halftone", halftonePage},
                          {"blank", "blank", blankPage}};
    std::printf("600 dpi A4 (%dx%d raster, planes %dx%d), %d page(s) per kind, best of %d\n", kWidth, kHeight,
                converter::pageGeometry(job.settings).width, converter::pageGeometry(job.settings).height, pages,
                repeat);
    std::printf("%-18s %14s %10s %16s %8s %12s\n", "page", "converter s/p", "pages/s", "pbmtojbg -q s/p", "ratio",
                "JBIG bytes/p");
    int status = 0;
    std::vector<std::pair<std::string, double>> figures;
    for (const Kind &k : kinds) {
        if (!only.empty() && only != k.key)
            continue;
        const std::string raster = rasterOf(k.pixel);
        double convert = 1e9;
        converter::ConversionResult result;
        for (int run = 0; run < repeat; ++run) {
            for (const std::string &f : result.files)
                fs::remove(f);
            Reader reader{&raster, pages};
            cups_raster_t *r = cupsRasterOpenIO(readMemory, &reader, CUPS_RASTER_READ);
            const auto t0 = Clock::now();
            result = converter::convertPages(r, job, neverCancelled);
            convert = std::min(convert, seconds(t0) / pages);
            cupsRasterClose(r);
        }
        if (!result.error.empty() || static_cast<int>(result.blackFiles.size()) != pages) {
            std::fprintf(stderr, "%s: conversion failed: %s\n", k.name, result.error.c_str());
            status = 1;
            continue;
        }
        // The same two planes of page 1 for pbmtojbg.
        size_t bytes = 0;
        double reference = 0;
        for (const std::string &plane : {result.files[0], result.files[1]}) {
            std::ifstream in(plane, std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += data.size();
            const auto bitmap = converter::decodeJbig(data);
            if (!bitmap) {
                status = 1;
                continue;
            }
            writePbm(*bitmap, dir + "plane.pbm");
            double best = 1e9;
            for (int run = 0; run < repeat; ++run) {
                const auto t1 = Clock::now();
                if (run_program({pbmtojbg, "-q", dir + "plane.pbm", dir + "plane.jbg"}) != 0) {
                    std::fprintf(stderr, "cannot run %s\n", pbmtojbg.c_str());
                    status = 1;
                }
                best = std::min(best, seconds(t1));
            }
            reference += best;
        }
        std::printf("%-18s %14.3f %10.2f %16.3f %8.2f %12zu\n", k.name, convert, 1.0 / convert, reference,
                    reference > 0 ? convert / reference : 0.0, bytes);
        figures.push_back({std::string("converter / pbmtojbg, ") + k.name, reference > 0 ? convert / reference : 0.0});
        for (const std::string &f : result.files)
            fs::remove(f);
    }
    for (const auto &f : figures)
        bench::figure(f.first, f.second, 1.0, "", 2);
    // The converter draws a page while the previous one is encoded (two
    // cores); other work on the machine slows it down first.
    bench::printLoad("after");
    fs::remove_all(dir);
    return status;
}
