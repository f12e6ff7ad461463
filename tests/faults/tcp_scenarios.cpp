// Scenarios through the private scheduler to simulated printers on TCP (the
// stock socket backend): the whole chain of a job (pdftopdf, the raster
// filters, the driver's converter and filter) runs as installed, and the
// filter runs as user lp, so that file modes mean what they mean on a
// desktop.
#include "cups_rig.h"
#include "faults.h"
#include "job_checks.h"
#include "jobfiles.h"
#include "printer_model.h"
#include "printer_qzp7494dn.h"
#include "process_record.h"
#include "tcp_printer.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <map>
#include <memory>
#include <thread>

namespace faults {

namespace {

using printersim::PrinterModel;
using printersim::TcpPrinter;
using printersim::ZqlEvent;

// The scheduler's filters run at MORV_TIME_SCALE 0.05 (the fixture's
// SetEnv).  The longest chain of bounded waits in the dialogue (six
// unanswered lock requests, 6 x 6 s; CheckStatus's four unanswered rounds
// and CancelJob?'s retries, about 25 s; one second per update for a state
// file whose lock is held) stays below 100 dialogue seconds, 5 s here.  The
// bound adds the rest of the chain (pdftopdf, the raster filters, the
// converter, the socket backend), a few seconds on a loaded machine.
constexpr double kTcpBoundSeconds = 40.0;

std::string errorText(const std::string &why)
{
    return "set-up: " + why.substr(0, 200);
}

// One scheduler with `n` QZP749 printers on TCP, queues q749a, q749b, ...
struct TcpBench {
    explicit TcpBench(int n)
    {
        for (int i = 0; i < n; ++i) {
            models.push_back(std::make_unique<PrinterModel>());
            printers.push_back(std::make_unique<TcpPrinter>(*models.back()));
        }
    }

    bool start(std::string &why)
    {
        if (!rig.start(why))
            return false;
        for (size_t i = 0; i < printers.size(); ++i) {
            if (!printers[i]->start()) {
                why = "no port for a printer";
                return false;
            }
            const std::string uri = "socket://127.0.0.1:" + std::to_string(printers[i]->port());
            if (!rig.addQueue(queue(i), uri, PPD_DIR "/QZP749.ppd", why))
                return false;
        }
        return true;
    }

    static std::string queue(size_t i) { return std::string("q749") + static_cast<char>('a' + i); }

    // The printer's commands from `from` on (one model serves every run).
    std::vector<std::string> commandsSince(size_t i, size_t from) const
    {
        std::vector<std::string> all = models[i]->commands();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }

    CupsRig rig;
    std::vector<std::unique_ptr<PrinterModel>> models;
    std::vector<std::unique_ptr<TcpPrinter>> printers;
};

// Prints one job on printer 0 and applies the common checks; `during` runs
// while the job runs (the fault), `completes` says the job must complete.
void oneJob(TcpBench &b, const std::vector<std::string> &options, bool completes,
            const std::function<void(int job, Failures &f)> &during, Failures &f)
{
    const size_t from = b.models[0]->commands().size();
    std::string why;
    const int job = b.rig.print(TcpBench::queue(0), options, why);
    if (job <= 0) {
        f.push_back("lp failed: " + why.substr(0, 120));
        return;
    }
    if (during)
        during(job, f);
    const int state = b.rig.awaitEnd(job, kTcpBoundSeconds, f);
    if (completes && state != IPP_JSTATE_COMPLETED)
        f.push_back("job not completed (state " + std::to_string(state) + ")");
    // What the backend still carries reaches the printer within moments.
    eventually([&] { return printerUnlocked(b.commandsSince(0, from)); }, 3.0);
    checkLeftovers(f, b.commandsSince(0, from), job, b.rig.cups().printFilesDir(), std::to_string(job));
}

// ---- the printer goes silent in the middle of a plane --------------------

void silentMidPlane(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)
{
    TcpBench b(1);
    std::string why;
    if (!b.start(why))
        return report({errorText(why)});
    std::atomic<long> packages{0};
    std::atomic<long> silentFrom{-1};
    std::atomic<int> silentLeft{0};
    PrinterModel &model = *b.models[0];
    model.setObserver([&](const ZqlEvent &e, size_t) {
        if (e.kind == ZqlEvent::Package)
            ++packages;
    });
    model.setHook([&](const ZqlEvent &, size_t) -> std::optional<std::string> {
        if (silentFrom >= 0 && packages >= silentFrom && silentLeft > 0) {
            --silentLeft;
            return std::string();
        }
        return std::nullopt;
    });
    for (int i = 0; i < runs; ++i) {
        // The silence begins with the request that follows one of the job's
        // first four raster packages (a page's plane is under way: the
        // test document's planes are a package each) and lasts for up to a
        // dozen requests, from a retry that gets its answer to a printer
        // that the dialogue gives up as lost.
        const long after = pick(random, 1, 4);
        const int length = static_cast<int>(pick(random, 1, 12));
        silentLeft = length;
        silentFrom = packages + after;
        Failures f;
        oneJob(b, {}, false, nullptr, f);
        silentFrom = -1;
        silentLeft = 0;
        for (std::string &s : f)
            s = "silent after package " + std::to_string(after) + " for " + std::to_string(length) + " requests: " + s;
        report(f);
    }
}

// ---- the converter killed ------------------------------------------------

void converterKilled(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)
{
    TcpBench b(1);
    std::string why;
    if (!b.start(why))
        return report({errorText(why)});
    const std::string dir = b.rig.cups().printFilesDir();
    for (int i = 0; i < runs; ++i) {
        const long delayMs = pick(random, 0, 300);
        std::string point;
        Failures f;
        oneJob(b, {}, false, [&](int job, Failures &) {
            const std::string record = jobfiles::pidRecordPath(dir, std::to_string(job));
            std::optional<jobfiles::ProcessRecord> converter;
            eventually([&] { return bool(converter = jobfiles::readRecord(record)); }, 30.0);
            if (!converter) {
                point = "converter never seen";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            if (jobfiles::isRunning(*converter) && kill(converter->pid, SIGKILL) == 0)
                point = "killed " + std::to_string(delayMs) + " ms in";
            else
                point = "converter done before " + std::to_string(delayMs) + " ms";
        }, f);
        for (std::string &s : f)
            s = point + ": " + s;
        report(f);
    }
}

// ---- state files missing or read-only ------------------------------------

void stateFiles(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)
{
    TcpBench b(1);
    std::string why;
    if (!b.start(why))
        return report({errorText(why)});
    const std::string bin = b.rig.cups().binDir();
    struct Variant { const char *file; bool missing; };
    std::vector<Variant> variants;
    for (const char *file : {"PrinterState_qzpdouble", "duplexFlagInfo_qzpdouble", "qzpdouble_print_log"})
        for (bool missing : {true, false})
            variants.push_back({file, missing});
    std::shuffle(variants.begin(), variants.end(), random);
    for (int i = 0; i < runs; ++i) {
        const Variant v = variants[static_cast<size_t>(i) % variants.size()];
        const std::string path = bin + v.file;
        struct stat before {};
        stat(path.c_str(), &before);
        if (v.missing)
            unlink(path.c_str());
        else
            chmod(path.c_str(), 0444);
        Failures f;
        oneJob(b, {}, true, nullptr, f);
        // As installed again.
        if (v.missing) {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT, before.st_mode & 07777);
            if (fd >= 0) {
                fchown(fd, before.st_uid, before.st_gid);
                fchmod(fd, before.st_mode & 07777);
                close(fd);
            }
        } else {
            chmod(path.c_str(), before.st_mode & 07777);
        }
        const std::string what = std::string(v.file) + (v.missing ? " missing: " : " read-only: ");
        for (std::string &s : f)
            s = what + s;
        report(f);
    }
}

// ---- another process holds a file's lock ---------------------------------

// A process that holds an exclusive lock on `path` until it is killed.
pid_t holdLock(const std::string &path)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        if (write(ready[1], "L", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c = 0;
    const bool locked = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (!locked) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void lockHeld(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)
{
    TcpBench b(1);
    std::string why;
    if (!b.start(why))
        return report({errorText(why)});
    std::vector<std::string> files = {"duplexFlagInfo_qzpdouble", "PrinterState_qzpdouble", "qzpdouble_print_log"};
    std::shuffle(files.begin(), files.end(), random);
    for (int i = 0; i < runs; ++i) {
        const std::string file = files[static_cast<size_t>(i) % files.size()];
        const pid_t holder = holdLock(b.rig.cups().binDir() + file);
        Failures f;
        if (holder < 0) {
            f.push_back(file + ": the lock could not be taken for the test");
            report(f);
            continue;
        }
        oneJob(b, {}, true, nullptr, f);
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        for (std::string &s : f)
            s = file + " locked: " + s;
        report(f);
    }
}

// ---- three two-sided jobs and the monitor write the flag file ------------

void threeJobsAndMonitor(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)
{
    TcpBench b(3);
    std::string why;
    if (!b.start(why))
        return report({errorText(why)});
    const std::string flags = b.rig.flagFile();
    for (int round = 0; round < runs; ++round) {
        std::vector<size_t> from;
        std::vector<int> jobs;
        Failures f;
        // The three jobs start together, in an order of the generator.
        std::vector<size_t> order = {0, 1, 2};
        std::shuffle(order.begin(), order.end(), random);
        for (size_t i : order) {
            from.resize(3);
            jobs.resize(3);
            from[i] = b.models[i]->commands().size();
            jobs[i] = b.rig.print(TcpBench::queue(i), {"Duplex=DuplexNoTumble"}, why);
            if (jobs[i] <= 0)
                f.push_back("lp failed: " + why.substr(0, 120));
        }
        if (!f.empty()) {
            report(f);
            continue;
        }
        // The monitor of each queue: when its job asks for the turn-over it
        // writes the confirmation once, through its own writer (as its
        // "确定" button does); a writer that found the file busy tries again.
        std::atomic<bool> stop{false};
        std::vector<int> confirmed(3, 0);
        std::thread monitor([&] {
            std::vector<std::unique_ptr<PrinterQZP7494DN>> models;
            for (size_t i = 0; i < 3; ++i) {
                models.push_back(std::make_unique<PrinterQZP7494DN>());
                models.back()->printerName = QString::fromStdString(TcpBench::queue(i));
                models.back()->stateFile = QString::fromStdString(flags);
            }
            while (!stop) {
                std::ifstream in(flags);
                const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                for (size_t i = 0; i < 3; ++i) {
                    const std::string request = std::to_string(jobs[i]) + "->" + TcpBench::queue(i) + "->CODE=4477";
                    if (!confirmed[i] && content.find(request) != std::string::npos
                        && models[i]->writeStateToFile(models[i]->stateFile, QStringLiteral("7777")))
                        confirmed[i] = 1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        std::vector<Failures> perJob(3);
        for (size_t i = 0; i < 3; ++i)
            b.rig.awaitEnd(jobs[i], kTcpBoundSeconds, perJob[i]);
        stop = true;
        monitor.join();
        for (size_t i = 0; i < 3; ++i) {
            Failures &g = perJob[i];
            const int state = b.rig.cups().jobState(jobs[i]);
            if (!confirmed[i])
                g.push_back("no turn-over request seen");
            else if (b.models[i]->pages().size() < 2 * static_cast<size_t>(round + 1))
                g.push_back("lost confirmation (odd page not printed)");
            if (state != IPP_JSTATE_COMPLETED)
                g.push_back("job not completed (state " + std::to_string(state) + ")");
            eventually([&] { return printerUnlocked(b.commandsSince(i, from[i])); }, 3.0);
            checkLeftovers(g, b.commandsSince(i, from[i]), jobs[i], b.rig.cups().printFilesDir(),
                           std::to_string(jobs[i]));
            for (const std::string &s : g)
                f.push_back(TcpBench::queue(i) + ": " + s);
        }
        report(f);
    }
}

}  // namespace

std::vector<Scenario> tcpScenarios()
{
    return {
        {"silent-mid-plane", "cupsd/tcp", 2, 16, silentMidPlane},
        {"converter-killed", "cupsd/tcp", 2, 16, converterKilled},
        {"state-files", "cupsd/tcp", 2, 12, stateFiles},
        {"lock-held", "cupsd/tcp", 1, 6, lockHeld},
        {"three-jobs-and-monitor", "cupsd/tcp", 1, 5, threeJobsAndMonitor},
    };
}

}  // namespace faults
