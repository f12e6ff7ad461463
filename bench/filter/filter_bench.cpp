// Figures of the filter: how close a job's wall time comes to the pauses
// that its dialogue asks for (with the real clock), and how its memory grows
// with the number of pages.
#include "job_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

double pausesOf(const std::string &err)
{
    std::smatch m;
    static const std::regex re("pauses of the dialogue: ([0-9.]+) s");
    return std::regex_search(err, m, re) ? std::atof(m[1].str().c_str()) : -1.0;
}

void timing(const char *label, const char *model, const char *uri, int pages)
{
    JobFixture job(model);
    job.pages(pages, 20000, 8000);
    job.run.deviceUri = uri;
    job.run.env.erase("MORV_TIME_SCALE");   // the real clock
    auto t0 = std::chrono::steady_clock::now();
    int status = job.runJob();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double pauses = pausesOf(job.bench.errText());
    std::printf("%-34s pages=%d exit=%d wall=%.3f s pauses=%.3f s ratio=%.4f (target <= 1.02)\n", label, pages,
                status, wall, pauses, pauses > 0 ? wall / pauses : 0.0);
}

struct Peak { long rss, anon; };

Peak peakOf(int pages)
{
    JobFixture job("749d");
    job.pages(pages, 60000, 20000);
    job.runJob();
    return {job.bench.peakRssKb(), job.bench.peakAnonKb()};
}

}  // namespace

int main(int argc, char **argv)
{
    bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    std::printf("== wall time against the dialogue's own pauses (real clock)\n");
    timing("QZP749D, USB queue", "749d", "usb://MORV/QZP7494DN", 3);
    if (!quick) {
        timing("QZP749D, network queue", "749d", "socket://127.0.0.1:9100", 3);
        timing("QZP847D, USB queue", "847d", "usb://MORV/QZP8474DN", 3);
    }
    std::printf("== peak memory (resident, KiB)\n");
    int n = quick ? 50 : 500;
    Peak one = peakOf(1);
    Peak many = peakOf(n);
    auto ratio = [](long a, long b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    std::printf("resident (shared libraries included): 1 page %ld KiB, %d pages %ld KiB, ratio %.3f\n", one.rss, n,
                many.rss, ratio(many.rss, one.rss));
    std::printf("private anonymous memory:             1 page %ld KiB, %d pages %ld KiB, ratio %.3f\n", one.anon, n,
                many.anon, ratio(many.anon, one.anon));
    std::printf("(targets: ratio <= 1.05; the filter's own memory under 4096 KiB)\n");
    return 0;
}
