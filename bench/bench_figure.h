// One judged figure of a benchmark on one line of standard output:
//
//   figure: <label>   <value> <unit>   target <= <target> <unit>   met|MISSED
//
// scripts/bench.sh counts these lines for the summary of `./run.sh bench`.
// Every target of the package's benchmarks is an upper bound.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline bool figure(const std::string &label, double value, double target, const char *unit = "",
                   int decimals = 3)
{
    const bool met = value <= target;
    const std::string u = *unit ? std::string(" ") + unit : std::string();
    std::printf("figure: %-52s %9.*f%-4s target <= %.*f%-4s %s\n", label.c_str(), decimals, value, u.c_str(),
                decimals, target, u.c_str(), met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

// The load of the machine, printed beside wall-time figures.
inline void printLoad(const char *when)
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace bench
