// morv-faults: print jobs through the real path while faults are injected,
// and check after each job what must hold whatever the fault was.
//
//   morv-faults [--quick] [--seed N] [--only NAME]...
//
// One line per scenario (name, where it runs, runs, passed, the seed, what
// failed) and a summary; exit status 1 when any run failed.  The seed is
// drawn from the clock unless given; a scenario's generator is seeded with
// the one seed, so "--seed N --only NAME" repeats a scenario's runs.
#include "faults.h"
#include "preload.h"

#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The monitor's writer reports each write on Qt's debug output; the runner's
// output is its lines.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

int usage(const char *me)
{
    std::fprintf(stderr, "usage: %s [--quick] [--seed N] [--only NAME]...\n", me);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    faults::Options options;
    options.seed = static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007ULL;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick")
            options.quick = true;
        else if (arg == "--seed" && i + 1 < argc)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--only" && i + 1 < argc)
            only.push_back(argv[++i]);
        else
            return usage(argv[0]);
    }
    // The emulated USB bus needs this process under the umockdev preload.
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    if (geteuid() != 0) {
        std::fprintf(stderr, "faults: a private cupsd needs root\n");
        return 1;
    }
    qInstallMessageHandler(quiet);
    std::vector<faults::Scenario> scenarios;
    for (auto home : {faults::benchScenarios, faults::tcpScenarios, faults::usbScenarios})
        for (faults::Scenario &s : home())
            scenarios.push_back(std::move(s));

    std::printf("faults: seed %llu%s\n", options.seed, options.quick ? " (quick)" : "");
    std::fflush(stdout);
    int totalRuns = 0;
    int totalFailed = 0;
    int scenariosFailed = 0;
    int selected = 0;
    for (size_t index = 0; index < scenarios.size(); ++index) {
        const faults::Scenario &s = scenarios[index];
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end())
            continue;
        ++selected;
        const unsigned long long seed = options.seed;
        std::mt19937_64 random(seed);
        const int runs = options.quick ? s.quickRuns : s.fullRuns;
        int done = 0;
        int failed = 0;
        std::map<std::string, int> what;   // failure text -> count
        const auto began = std::chrono::steady_clock::now();
        s.run(runs, random, [&](const faults::Failures &f) {
            ++done;
            if (f.empty())
                return;
            ++failed;
            for (const std::string &text : f)
                ++what[text];
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::string failures;
        for (const auto &[text, n] : what) {
            if (failures.size() > 1500) {
                failures += "; ...";
                break;
            }
            failures += (failures.empty() ? "" : "; ") + text + (n > 1 ? " (x" + std::to_string(n) + ")" : "");
        }
        // A scenario that could not run all its jobs has failed too.
        const bool ok = failed == 0 && done == runs;
        if (done != runs && failures.empty())
            failures = "only " + std::to_string(done) + " of " + std::to_string(runs) + " runs made";
        std::printf("faults: %-24s %-10s runs %3d  passed %3d  seed %llu  %.0f s  %s%s\n", s.name, s.where, runs,
                    done - failed, seed, seconds, ok ? "ok" : "FAILED: ", failures.c_str());
        std::fflush(stdout);
        totalRuns += runs;
        totalFailed += runs - (done - failed);
        scenariosFailed += !ok;
    }
    if (selected == 0)
        return usage(argv[0]);
    std::printf("faults: %d scenarios, %d runs, %d failed runs, %d failed scenarios: %s\n", selected, totalRuns,
                totalFailed, scenariosFailed, scenariosFailed ? "FAILED" : "all passed");
    return scenariosFailed ? 1 : 0;
}
