/*
 * Builds a throwaway environment for running a filter against a test converter: a temporary base
 * directory holding bin/ state files and a print-files directory, a job id that is also the System
 * V IPC key, and the filter's run settings and environment. start launches converter and filter in
 * a chosen order and ties the converter's exit to closing the filter's input, while finish waits
 * for the filter's status. The destructor removes the IPC objects and the directory. The other
 * helpers read back state files, remaining IPC, print files, stderr lines and the printer's
 * commands.
 */
#include "job_fixture.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

std::string uniqueJobId()
{
    // Distinct across the parallel test processes (the job id is also the
    // key of a system-wide IPC channel) and within 1..INT_MAX.
    static std::atomic<int> counter{0};
    // With pid 12345 and counter 7 this gives 1000000000 + 1234500 + 7 = 1001234507. The largest
    // value is 1099999999, below INT_MAX, and one process gets 100 ids before they repeat.
    long id = 1000000000L + (static_cast<long>(getpid()) % 1000000L) * 100L + (counter++ % 100);
    return std::to_string(id);
}

JobFixture::JobFixture(const std::string &m) : model(m)
{
    char tmpl[] = "/tmp/morv-job-XXXXXX";
    base = mkdtemp(tmpl);
    // The trailing slash lets every later path be built by plain concatenation.
    base += "/";
    bin = base + "bin/";
    printDir = base + "tmp/printfiles/";
    fs::create_directories(bin);
    fs::create_directories(printDir);
    // The three state files start out empty before each test.
    for (const char *f : {"PrinterState_qzpdouble", "duplexFlagInfo_qzpdouble", "qzpdouble_print_log"})
        writeBin(f, "");
    fs::copy_file(MORV_CANCEL_PROGRAM, bin + "qzpdouble_cancel_job");
    jobId = uniqueJobId();

    run.program = model == "749d" ? MORV_FILTER_749D : MORV_FILTER_847D;
    run.queue = model == "749d" ? "MORV_QZP749D" : "MORV_QZP847D";
    run.jobId = jobId;
    run.ppd = std::string(MORV_PPD_DIR) + (model == "749d" ? "/QZP749.ppd" : "/QZP847.ppd");
    run.options = "PageSize=A4 Resolution=600dpi";
    run.env["MORV_BASE_DIR"] = base;
    // At 0.001, 100 dialogue seconds pass in 0.1 s.
    run.env["MORV_TIME_SCALE"] = "0.001";
    run.env["CUPS_SERVER"] = base + "no-scheduler.sock";
    run.env["CUPS_USER"] = "alice";
    run.env["HOME"] = base;

    // uniqueJobId keeps the id within int range, so the conversion to key_t keeps its value.
    plan.key = static_cast<key_t>(std::atol(jobId.c_str()));
    plan.jobId = jobId;
    plan.printFilesDir = printDir;
}

JobFixture::~JobFixture()
{
    if (converter) {
        // A converter still blocked on a channel nobody will read: removing
        // the channel releases it.
        key_t key = plan.key;
        int sem = semget(key, 0, 0);
        if (sem >= 0)
            semctl(sem, 0, IPC_RMID);
        converter->join();
    }
    // This runs with or without a converter; after the removal above semget fails, so only what
    // still remains is removed.
    key_t key = plan.key;
    int sem = semget(key, 0, 0);
    if (sem >= 0)
        semctl(sem, 0, IPC_RMID);
    int shm = shmget(key, 0, 0);
    if (shm >= 0)
        shmctl(shm, IPC_RMID, nullptr);
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(base, ec);
}

std::string JobFixture::planeBytes(int page, int plane, size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((page * 31 + plane * 7 + i * 13) & 0xff);
    return s;
}

void JobFixture::pages(int n, size_t blackBytes, size_t redBytes)
{
    plan.pages.clear();
    for (int p = 1; p <= n; ++p)
        plan.pages.push_back({planeBytes(p, 0, blackBytes), planeBytes(p, 1, redBytes)});
}

void JobFixture::start(bool filterFirst)
{
    converter = std::make_unique<printersim::TestConverter>(plan);
    // The converter's output is the filter's input: it ends with the converter.
    converter->setOnExit([this] { bench.closeInput(); });
    // The exit hook is set before either process starts, so a converter that ends at once still
    // closes the filter's input.
    if (filterFirst) {
        bench.start(run);
        converter->start();
    } else {
        converter->start();
        bench.start(run);
    }
}

int JobFixture::finish(double seconds)
{
    int status = bench.wait(seconds);
    return status;
}

std::string JobFixture::readBin(const std::string &name) const
{
    std::ifstream f(bin + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void JobFixture::writeBin(const std::string &name, const std::string &content) const
{
    std::ofstream f(bin + name, std::ios::binary | std::ios::trunc);
    f << content;
}

bool JobFixture::ipcLeft() const
{
    return semget(plan.key, 0, 0) >= 0 || shmget(plan.key, 0, 0) >= 0;
}

std::vector<std::string> JobFixture::printFiles() const
{
    std::vector<std::string> out;
    // There is no error code here, so a missing printDir throws.
    for (const auto &e : fs::directory_iterator(printDir))
        out.push_back(e.path().filename().string());
    return out;
}

bool JobFixture::hasMessage(const std::string &line) const
{
    for (const auto &l : bench.errLines())
        if (l == line)
            return true;
    return false;
}

std::vector<std::string> JobFixture::commandsFrom(const std::string &first) const
{
    std::vector<std::string> all = printer.commands();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == first)
            return std::vector<std::string>(all.begin() + static_cast<long>(i), all.end());
    return {};
}

bool JobFixture::hasMessageStartingWith(const std::string &prefix) const
{
    for (const auto &m : bench.messages())
        if (m.rfind(prefix, 0) == 0)
            return true;
    return false;
}
