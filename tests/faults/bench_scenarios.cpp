// Scenarios on the backend bench: the filter run as the scheduler runs it,
// with the simulated printer behind a played backend.  SIGTERM at 100
// points of a job runs here: a bench job takes a fraction of a second at the
// bench's clock, where a job through the scheduler takes seconds, and the
// point of the signal is an exact event of the printer's stream.
#include "faults.h"
#include "job_checks.h"
#include "job_fixture.h"

#include <atomic>
#include <csignal>
#include <memory>

namespace faults {

namespace {

// A job of three pages, the black planes two packages long: every kind of
// exchange of the dialogue is in it.
void prepare(JobFixture &job)
{
    job.pages(3, 40000, 9000);
}

// The converter's side runs to its end before the filter starts (it never
// waits for the filter: the channel's value places are free and it has 500
// name slots), so every page file that is left afterwards is the filter's.
void startConverted(JobFixture &job)
{
    job.converter = std::make_unique<printersim::TestConverter>(job.plan);
    job.converter->start();
    job.converter->join();
    job.bench.start(job.run);
}

// The printer events (commands, fillers, packages) of the undisturbed job.
long eventsOfAWholeJob()
{
    JobFixture job("749d");
    prepare(job);
    startConverted(job);
    if (job.finish(30) != 0)
        return 0;
    return static_cast<long>(job.printer.transcript().size());
}

// The bench's clock runs at 0.001: the dialogue's longest bounded chain
// (CheckStatus's four unanswered rounds, CancelJob?'s retries, the
// clean-up's waits) is below 60 dialogue seconds, 60 ms here.  What the
// bound allows beyond that is process start and the cancel program.
constexpr double kBenchBoundSeconds = 10.0;

void sigtermAtPoints(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)
{
    const long events = eventsOfAWholeJob();
    if (events <= 0) {
        report({"the undisturbed job did not finish"});
        return;
    }
    for (int i = 0; i < runs; ++i) {
        // 0: the filter's first line, before its first command; k: when
        // the printer has taken the k-th event of the stream.
        const long point = pick(random, 0, events - 1);
        JobFixture job("749d");
        prepare(job);
        long seen = 0;
        job.printer.setObserver([&](const printersim::ZqlEvent &, size_t) {
            if (++seen == point)
                kill(job.bench.pid(), SIGTERM);
        });
        // Point 0: as soon as the filter says its first word, before its
        // first command.  (A signal that comes before the filter's first
        // instruction meets the default action: no program can catch it.)
        std::atomic<bool> announced{false};
        job.bench.setLineObserver([&](const std::string &) {
            if (point == 0 && !announced.exchange(true))
                kill(job.bench.pid(), SIGTERM);
        });
        startConverted(job);
        Failures f;
        const int status = job.finish(kBenchBoundSeconds);
        if (status == -1)
            f.push_back("point " + std::to_string(point) + ": filter still running after the bound");
        else if (status != 0)
            f.push_back("point " + std::to_string(point) + ": filter exit " + std::to_string(status));
        Failures left;
        checkLeftovers(left, job.printer.commands(), static_cast<int>(job.plan.key), job.printDir, job.jobId);
        for (const std::string &l : left)
            f.push_back("point " + std::to_string(point) + ": " + l);
        report(f);
    }
}

}  // namespace

std::vector<Scenario> benchScenarios()
{
    return {{"sigterm-at-points", "bench", 10, 100, sigtermAtPoints}};
}

}  // namespace faults
