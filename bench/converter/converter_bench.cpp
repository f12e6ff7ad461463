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
// Each figure is the best of R rounds that measure both sides in turn, so
// that other work on the machine counts as little as possible and falls on
// both alike.
#include "bench_figure.h"
#include "jbig_codec.h"
#include "job_settings.h"
#include "page_converter.h"
#include "page_geometry.h"

#include <cups/raster.h>
#include <sys/resource.h>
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

double cpuOf(const rusage &u)
{
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time of this process (all its threads) so far.
double ownCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuOf(u);
}

// Runs the program; its exit status, and its CPU time in `cpu`.
int run_program(const std::vector<std::string> &argv, double &cpu)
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
    rusage u{};
    wait4(pid, &status, 0, &u);
    cpu = cpuOf(u);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    int pages = 6;
    int repeat = 5;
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
    std::printf("%-18s %14s %10s %16s %8s %12s %10s\n", "page", "converter s/p", "pages/s", "pbmtojbg -q s/p", "ratio",
                "JBIG bytes/p", "CPU ratio");
    int status = 0;
    std::vector<std::pair<std::string, double>> figures;
    for (const Kind &k : kinds) {
        if (!only.empty() && only != k.key)
            continue;
        const std::string raster = rasterOf(k.pixel);
        // Rounds in turn: the converter on all pages, then pbmtojbg on the
        // two planes of page 1 (made PBM files in the first round), so that
        // both sides meet the same load; each keeps its best round.
        double convert = 1e9, convertCpu = 1e9;
        double best[2] = {1e9, 1e9}, bestCpu[2] = {1e9, 1e9};
        size_t bytes = 0;
        bool ok = true;
        converter::ConversionResult result;
        for (int run = 0; run < repeat && ok; ++run) {
            for (const std::string &f : result.files)
                fs::remove(f);
            Reader reader{&raster, pages};
            cups_raster_t *r = cupsRasterOpenIO(readMemory, &reader, CUPS_RASTER_READ);
            const auto t0 = Clock::now();
            const double cpu0 = ownCpu();
            result = converter::convertPages(r, job, neverCancelled);
            convert = std::min(convert, seconds(t0) / pages);
            convertCpu = std::min(convertCpu, (ownCpu() - cpu0) / pages);
            cupsRasterClose(r);
            if (!result.error.empty() || static_cast<int>(result.blackFiles.size()) != pages) {
                std::fprintf(stderr, "%s: conversion failed: %s\n", k.name, result.error.c_str());
                ok = false;
                break;
            }
            for (int plane = 0; plane < 2 && ok; ++plane) {
                const std::string pbm = dir + "plane" + std::to_string(plane) + ".pbm";
                if (run == 0) {
                    std::ifstream in(result.files[static_cast<size_t>(plane)], std::ios::binary);
                    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    bytes += data.size();
                    const auto bitmap = converter::decodeJbig(data);
                    if (!bitmap) {
                        std::fprintf(stderr, "%s: a plane does not decode\n", k.name);
                        ok = false;
                        break;
                    }
                    writePbm(*bitmap, pbm);
                }
                const auto t1 = Clock::now();
                double cpu = 0;
                if (run_program({pbmtojbg, "-q", pbm, dir + "plane.jbg"}, cpu) != 0) {
                    std::fprintf(stderr, "cannot run %s\n", pbmtojbg.c_str());
                    ok = false;
                }
                best[plane] = std::min(best[plane], seconds(t1));
                bestCpu[plane] = std::min(bestCpu[plane], cpu);
            }
        }
        for (const std::string &f : result.files)
            fs::remove(f);
        if (!ok) {
            status = 1;
            continue;
        }
        const double reference = best[0] + best[1];
        const double referenceCpu = bestCpu[0] + bestCpu[1];
        std::printf("%-18s %14.3f %10.2f %16.3f %8.2f %12zu %10.2f\n", k.name, convert, 1.0 / convert, reference,
                    reference > 0 ? convert / reference : 0.0, bytes, referenceCpu > 0 ? convertCpu / referenceCpu : 0.0);
        figures.push_back({std::string("converter / pbmtojbg, ") + k.name, reference > 0 ? convert / reference : 0.0});
    }
    for (const auto &f : figures)
        bench::figure(f.first, f.second, 1.0, "", 2);
    // The converter draws a page while the previous one is encoded (two
    // cores), pbmtojbg has one: other work on the machine takes the
    // converter's second core first.  The CPU ratio (both sides' user and
    // system time) tells the work apart from the load.
    bench::printLoad("after");
    fs::remove_all(dir);
    return status;
}
