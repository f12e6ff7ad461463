// monitor_bench [SECONDS]: memory and CPU of the running statemonitor while
// it polls the simulated printer over TCP with its shipped six-second timer.
// The queue comes from a private cupsd (needs root); the tray from a private
// Xvfb with trayer when they are installed (offscreen otherwise).  Prints
// figures; judges nothing.
#include "printer_model.h"
#include "private_cupsd.h"
#include "tcp_printer.h"
#include "xvfb_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/PID/smaps_rollup in KiB: "Rss", "Pss", "Private_Dirty".
// Rss counts the shared libraries' pages in full (Qt, fonts), which every
// Qt program of the desktop shares; Private_Dirty is the monitor's own.
long memoryKb(pid_t pid, const std::string &field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return 0;
}
long rssKb(pid_t pid) { return memoryKb(pid, "Rss"); }

// User plus system CPU time of the process in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14)
            utime = std::atol(f.c_str());
        if (i == 15) {
            stime = std::atol(f.c_str());
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    char pattern[] = "/tmp/morv-monitor-bench.XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string base = root + "/base/";
    fs::create_directories(base + "bin");   // no flag file: every poll asks the printer
    const std::string runtime = root + "/runtime";
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);

    printersim::PrinterModel printer;
    printer.setDefault("Status?", "0001,00");
    printersim::TcpPrinter tcp(printer);
    montest::PrivateCupsd cupsd;
    std::string why;
    if (!tcp.start() || !cupsd.start(why)
        || !cupsd.addQueue("Bench749", "QZP7494DN", "socket://127.0.0.1:" + std::to_string(tcp.port()), why)) {
        std::fprintf(stderr, "monitor_bench: cannot set up: %s\n", why.c_str());
        fs::remove_all(root);
        return 1;
    }
    montest::XvfbSession x;
    std::string noX;
    const bool haveX = x.start(noX);

    const pid_t pid = fork();
    if (pid == 0) {
        setenv("CUPS_SERVER", cupsd.socketPath().c_str(), 1);
        setenv("MORV_BASE_DIR", base.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("HOME", root.c_str(), 1);
        unsetenv("MORV_TIME_SCALE");
        setenv("QT_QPA_PLATFORM", haveX ? "xcb" : "offscreen", 1);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(STATEMONITOR, STATEMONITOR, static_cast<char *>(nullptr));
        _exit(127);
    }

    // Measure from the first exchange on: start-up (tray wait, CUPS) apart.
    const auto setupDeadline = Clock::now() + std::chrono::seconds(30);
    while (tcp.connectionsAccepted() == 0 && Clock::now() < setupDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = Clock::now();
    const int pollsBefore = tcp.connectionsAccepted();
    const double cpuStart = cpuSeconds(pid);
    const long rssStart = rssKb(pid);
    long rssPeak = rssStart;
    double quietCpu = 0;   // CPU in seconds without a poll in them
    int quietSeconds = 0;
    for (int s = 0; s < seconds; ++s) {
        const double cpu0 = cpuSeconds(pid);
        const int polls0 = tcp.connectionsAccepted();
        std::this_thread::sleep_until(start + std::chrono::seconds(s + 1));
        if (tcp.connectionsAccepted() == polls0) {
            quietCpu += cpuSeconds(pid) - cpu0;
            ++quietSeconds;
        }
        rssPeak = std::max(rssPeak, rssKb(pid));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds(pid) - cpuStart;
    const long rssEnd = rssKb(pid);
    const long pssEnd = memoryKb(pid, "Pss");
    const long privateEnd = memoryKb(pid, "Private_Dirty");
    const int polls = tcp.connectionsAccepted() - pollsBefore;

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    std::printf("statemonitor idle over %.1f s (%s, TCP printer simulator)\n", elapsed,
                haveX ? "Xvfb + trayer" : "offscreen, no tray");
    std::printf("  polls:            %d status exchanges\n", polls);
    std::printf("  RSS:              start %.1f MB, peak %.1f MB, end %.1f MB (target <= 30 MB)\n",
                rssStart / 1024.0, rssPeak / 1024.0, rssEnd / 1024.0);
    std::printf("  own memory:       PSS %.1f MB, private dirty %.1f MB at the end\n", pssEnd / 1024.0,
                privateEnd / 1024.0);
    std::printf("  CPU:              %.3f s in all, %.3f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    std::printf("  CPU between polls: %.3f s over %d quiet seconds (%.4f %%)\n", quietCpu, quietSeconds,
                quietSeconds ? 100.0 * quietCpu / quietSeconds : 0.0);
    fs::remove_all(root);
    return 0;
}
