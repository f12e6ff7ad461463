// Faults injected on the real path of a print job: the scenario runner's
// shared pieces.  A scenario runs a number of jobs, each with one fault
// injected at a point drawn from the scenario's seeded generator, and checks
// after every job what must hold whatever the fault was.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace faults {

// What one run of a scenario found wrong ("" entries never appear).
using Failures = std::vector<std::string>;

struct Options {
    bool quick = false;          // the short run of the test suite
    unsigned long long seed = 0; // base seed; each scenario adds its index
};

struct Scenario {
    const char *name;
    const char *where;          // "bench" or "cupsd/tcp", "cupsd/usb"
    int quickRuns;
    int fullRuns;
    // Runs `runs` jobs; reports each run's failures through `report`.
    std::function<void(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)> run;
};

// The scenarios of each home.
std::vector<Scenario> benchScenarios();
std::vector<Scenario> tcpScenarios();
std::vector<Scenario> usbScenarios();

// A number in [lo, hi] from the scenario's generator.
long pick(std::mt19937_64 &random, long lo, long hi);

}  // namespace faults
