// monitor_bench [--seconds S] [--mappings] [--rows N]: the idle memory of the running
// statemonitor against a minimal Qt tray program (monitor_tray_reference:
// one window of the same size with a combo box, a Chinese label and a
// button, one tray icon), both started together under the same private Xvfb
// with trayer and measured side by side.  The monitor polls the simulated
// printer over TCP with its shipped six-second timer; its queue comes from a
// private cupsd (needs root).
//
// Figures: the monitor's resident memory against the reference's (target at
// most 1.15 times), its private dirty memory (target at most 5 MB), and for
// information its proportional and private memory against the reference's
// and its CPU time.  When a target is missed, or with --mappings, it prints
// where the memory goes, mapping by mapping (N rows, default 16), beside
// the reference.
//
// The idle period (default 24 s) holds three or four polls of the monitor
// after its first; memory is sampled every second on both sides and printed
// at the start, the peak and the end, so that growth from poll to poll shows.  (The
// monitor's resident memory takes one step at its second poll and then
// stays flat to the kilobyte over a whole minute; its private memory is flat
// from the first poll: three polls show both.)
#include "bench_figure.h"
#include "printer_model.h"
#include "private_cupsd.h"
#include "smaps.h"
#include "tcp_printer.h"
#include "xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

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

// A program of the run with the environment this process has set up plus
// `extra`; its standard output on a pipe (`out`) when asked, its error
// output discarded.
pid_t launch(const char *program, const std::vector<std::pair<const char *, const char *>> &extra, int *out)
{
    int fds[2] = {-1, -1};
    if (out && pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto &e : extra)
            setenv(e.first, e.second, 1);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(out ? fds[1] : devnull, 1);
        dup2(devnull, 2);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    if (out) {
        close(fds[1]);
        *out = fds[0];
    }
    return pid;
}

void end(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 3000; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

bool readsReady(int fd, int timeoutMs)
{
    std::string got;
    pollfd p{fd, POLLIN, 0};
    char c;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (poll(&p, 1, static_cast<int>(std::max<long>(1, left))) <= 0 || read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return got == "ready";
        got += c;
    }
    return false;
}

struct Track {
    benchmem::Usage start, peak, end;

    void sample(const benchmem::Usage &u, bool first)
    {
        if (first)
            start = u;
        peak.rss = std::max(peak.rss, u.rss);
        peak.pss = std::max(peak.pss, u.pss);
        peak.privateDirty = std::max(peak.privateDirty, u.privateDirty);
        end = u;
    }
};

double mb(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

void printTrack(const char *name, const Track &t)
{
    std::printf("  %-22s resident %6.1f / %6.1f / %6.1f MB   proportional %6.1f / %6.1f / %6.1f MB   "
                "private dirty %5.1f / %5.1f / %5.1f MB\n",
                name, mb(t.start.rss), mb(t.peak.rss), mb(t.end.rss), mb(t.start.pss), mb(t.peak.pss),
                mb(t.end.pss), mb(t.start.privateDirty), mb(t.peak.privateDirty), mb(t.end.privateDirty));
}

}  // namespace

int main(int argc, char **argv)
{
    int seconds = 24;
    bool mappings = false;
    int rows = 16;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--mappings"))
            mappings = true;
        else if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            rows = std::max(1, std::atoi(argv[++i]));
    }
    char pattern[] = "/tmp/morv-monitor-bench.XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string base = root + "/base/";
    fs::create_directories(base + "bin");   // no flag file: every poll asks the printer
    const std::string runtime = root + "/runtime";
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    struct Cleanup {
        std::string dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{root};

    printersim::PrinterModel printer;
    printer.setDefault("Status?", "0001,00");
    printersim::TcpPrinter tcp(printer);
    montest::PrivateCupsd cupsd;
    qttest::XvfbSession x;
    std::string why;
    if (!tcp.start() || !cupsd.start(why)
        || !cupsd.addQueue("Bench749", "QZP7494DN", "socket://127.0.0.1:" + std::to_string(tcp.port()), why)
        || !x.start(why)) {
        std::fprintf(stderr, "monitor_bench: cannot set up: %s\n", why.c_str());
        return 1;
    }

    // The same environment for both programs.  The monitor chooses its own
    // QT_XCB_GL_INTEGRATION; the reference is given the same choice, so that
    // neither carries the OpenGL stack and the figures compare what the
    // monitor adds to a plain widget program.
    setenv("CUPS_SERVER", cupsd.socketPath().c_str(), 1);
    setenv("MORV_BASE_DIR", base.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("MORV_TIME_SCALE");
    unsetenv("QT_XCB_GL_INTEGRATION");
    // A program file written moments ago (by the build) still has dirty
    // pages in the page cache, and the kernel counts them as private dirty
    // memory of the process that maps them: write both files out first.
    for (const char *program : {STATEMONITOR, TRAY_REFERENCE}) {
        const int fd = open(program, O_RDONLY);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    int referenceOut = -1;
    const pid_t reference = launch(TRAY_REFERENCE, {{"QT_XCB_GL_INTEGRATION", "none"}}, &referenceOut);
    const pid_t monitor = launch(STATEMONITOR, {}, nullptr);
    struct Children {
        pid_t a, b;
        ~Children()
        {
            end(a);
            end(b);
        }
    } children{monitor, reference};

    // Measure from the monitor's first exchange on: start-up (tray wait,
    // CUPS) apart.
    const bool referenceUp = readsReady(referenceOut, 30000);
    close(referenceOut);
    const auto setupDeadline = Clock::now() + std::chrono::seconds(30);
    while (tcp.connectionsAccepted() == 0 && Clock::now() < setupDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!referenceUp || tcp.connectionsAccepted() == 0) {
        std::fprintf(stderr, "monitor_bench: %s did not come up\n", referenceUp ? "statemonitor" : "the reference");
        return 1;
    }

    const auto start = Clock::now();
    const int pollsBefore = tcp.connectionsAccepted();
    const double cpuStart = cpuSeconds(monitor), referenceCpuStart = cpuSeconds(reference);
    Track mon, ref;
    benchmem::Smaps monEnd, refEnd;
    for (int s = 0; s <= seconds; ++s) {
        if (s > 0)
            std::this_thread::sleep_until(start + std::chrono::seconds(s));
        monEnd = benchmem::readSmaps(monitor);
        refEnd = benchmem::readSmaps(reference);
        if (!monEnd.ok || !refEnd.ok) {
            std::fprintf(stderr, "monitor_bench: %s ended during the run\n", monEnd.ok ? "the reference" : "statemonitor");
            return 1;
        }
        mon.sample(monEnd.total, s == 0);
        ref.sample(refEnd.total, s == 0);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds(monitor) - cpuStart;
    const double referenceCpu = cpuSeconds(reference) - referenceCpuStart;
    const int polls = tcp.connectionsAccepted() - pollsBefore;

    std::printf("== monitor: idle memory against a minimal Qt tray program, both under Xvfb + trayer, "
                "%.0f s after the first poll\n", elapsed);
    std::printf("  %-22s (start / peak / end)\n", "");
    printTrack("statemonitor", mon);
    printTrack("minimal tray program", ref);
    std::printf("  statemonitor: %d status exchanges, CPU %.3f s (%.3f %% of one core); reference CPU %.3f s\n",
                polls, cpu, 100.0 * cpu / elapsed, referenceCpu);
    const auto ratio = [](long a, long b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    std::printf("  proportional / reference %.3f, private dirty / reference %.3f (for information)\n",
                ratio(mon.end.pss, ref.end.pss), ratio(mon.end.privateDirty, ref.end.privateDirty));
    bool met = bench::figure("monitor resident / minimal tray program", ratio(mon.end.rss, ref.end.rss), 1.15);
    met = bench::figure("monitor private dirty memory", mb(mon.end.privateDirty), 5.0, "MB", 2) && met;
    if (!met || mappings) {
        std::printf("== where the monitor's memory goes, by mapping, beside the reference (largest excess first)\n");
        benchmem::printMappingsSideBySide(monEnd, "statemonitor", refEnd, "tray reference", rows);
    }
    return 0;
}
