// Figures of the filter, each against a reference measured in the same run:
// a job's wall time against the pauses that its own dialogue asked for (the
// real clock; both builds, a USB and a network queue each), and its peak
// memory at 500 pages against its peak at one page.
//
//   filter_bench [--repeat R]
//
// The wall-time runs go round the four queues R times in turn and keep each
// queue's best run, so that other work on the machine counts as little as
// possible and falls on every queue alike.
#include "bench_figure.h"
#include "job_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

double pausesOf(const std::string &err)
{
    std::smatch m;
    static const std::regex re("pauses of the dialogue: ([0-9.]+) s");
    return std::regex_search(err, m, re) ? std::atof(m[1].str().c_str()) : -1.0;
}

struct Queue {
    const char *label;
    const char *model;
    const char *uri;
    double bestRatio = 1e9;
    double wall = 0, pauses = 0;
};

// One job of three pages with the real clock; false when it failed.
bool timeOnce(Queue &q)
{
    JobFixture job(q.model);
    job.pages(3, 20000, 8000);
    job.run.deviceUri = q.uri;
    job.run.env.erase("MORV_TIME_SCALE");
    const auto t0 = std::chrono::steady_clock::now();
    const int status = job.runJob();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double pauses = pausesOf(job.bench.errText());
    if (status != 0 || pauses <= 0) {
        std::fprintf(stderr, "filter_bench: %s: exit %d, pauses %.3f s\n", q.label, status, pauses);
        return false;
    }
    if (wall / pauses < q.bestRatio) {
        q.bestRatio = wall / pauses;
        q.wall = wall;
        q.pauses = pauses;
    }
    return true;
}

struct Peak {
    long rss = 0, anon = 0;
    bool ok = false;
};

Peak peakOf(int pages)
{
    JobFixture job("749d");
    job.pages(pages, 60000, 20000);
    const int status = job.runJob();
    return {job.bench.peakRssKb(), job.bench.peakAnonKb(), status == 0 && job.bench.peakRssKb() > 0};
}

double ratio(long a, long b)
{
    return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0;
}

}  // namespace

int main(int argc, char **argv)
{
    int repeat = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--repeat"))
            repeat = std::max(1, std::atoi(argv[i + 1]));

    std::vector<Queue> queues = {{"QZP749D, USB queue", "749d", "usb://MORV/QZP7494DN"},
                                 {"QZP749D, network queue", "749d", "socket://127.0.0.1:9100"},
                                 {"QZP847D, USB queue", "847d", "usb://MORV/QZP8474DN"},
                                 {"QZP847D, network queue", "847d", "socket://127.0.0.1:9100"}};
    bool ok = true;
    std::printf("== filter: wall time of a 3-page job against the pauses its dialogue asked for (real clock), "
                "best of %d\n", repeat);
    bench::printLoad("before");
    for (int round = 0; round < repeat; ++round)
        for (Queue &q : queues)
            ok = timeOnce(q) && ok;
    for (const Queue &q : queues)
        if (q.pauses > 0)
            std::printf("  %-24s wall %7.3f s  pauses %7.3f s\n", q.label, q.wall, q.pauses);
    for (const Queue &q : queues)
        if (q.pauses > 0)
            bench::figure(std::string("filter wall / pauses, ") + q.label, q.bestRatio, 1.01, "", 4);
    bench::printLoad("after");

    std::printf("== filter: peak memory at 500 pages against 1 page (QZP749D)\n");
    const Peak one = peakOf(1);
    const Peak many = peakOf(500);
    if (!one.ok || !many.ok) {
        std::fprintf(stderr, "filter_bench: a memory run failed\n");
        return 1;
    }
    std::printf("  resident (shared libraries included): 1 page %ld KiB, 500 pages %ld KiB\n", one.rss, many.rss);
    std::printf("  private anonymous:                    1 page %ld KiB, 500 pages %ld KiB\n", one.anon, many.anon);
    bench::figure("filter peak resident, 500 pages / 1 page", ratio(many.rss, one.rss), 1.05);
    bench::figure("filter peak private anonymous, 500 pages / 1 page", ratio(many.anon, one.anon), 1.05);
    return ok ? 0 : 1;
}
