/*
 * Runs a root-only private cupsd in a fresh /tmp tree with its own configuration, programs,
 * backends and data directory, and drives it through its local socket. start() must succeed before
 * any other call: it prepares the directories, writes the configuration, installs the programs and
 * then polls lpstat until the scheduler answers. Clients run through runCommand with CUPS_SERVER
 * pointed at the socket, and jobState asks the scheduler over IPP. stop() and the destructor end
 * the scheduler, and the destructor also deletes the tree unless MORV_KEEP_E2E is set.
 */
#include "private_cups.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The stock programs the scheduler runs besides the driver's.
constexpr const char *kStockServerBin = "/usr/lib/cups";
// These stock directories are linked whole into the private ServerBin; filter and backend are set
// up separately so the driver's programs can sit beside the stock ones.
constexpr const char *kStockDirs[] = {"cgi-bin", "daemon", "driver", "monitor", "notifier"};
constexpr const char *kStockDataDir = "/usr/share/cups";
constexpr const char *kCupsd = "/usr/sbin/cupsd";
// The scheduler gets ten seconds of 20 ms polls to answer.
constexpr int kStartMillis = 10000;

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    return bool(out);
}

std::string readText(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void sleepMillis(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// This process's environment with `changes` applied: a value replaces the
// variable of the same name, an empty value removes it.  Made before fork:
// a test process has threads, and its child may only exec.
std::vector<std::string> environmentWith(const std::map<std::string, std::string> &changes)
{
    std::vector<std::string> out;
    // An entry without '=' is compared by its whole text, since find returns npos and substr then
    // takes everything.
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!changes.count(entry.substr(0, entry.find('='))))
            out.push_back(entry);
    }
    // For example, {"LD_PRELOAD", ""} drops the variable from the copy and adds nothing back.
    for (const auto &[k, v] : changes)
        if (!v.empty())
            out.push_back(k + "=" + v);
    return out;
}

std::vector<char *> pointers(std::vector<std::string> &texts)
{
    // The pointers point into `texts`, which must stay alive and unchanged until exec; the
    // trailing null ends the list as execve requires.
    std::vector<char *> out;
    for (std::string &t : texts)
        out.push_back(&t[0]);
    out.push_back(nullptr);
    return out;
}

}  // namespace

int distinctFirstJobId(int jobsPerScheduler)
{
    static int scheduler = 0;
    // Spans are capped at 20, so five schedulers of one process fill a block of 100 ids.
    const int span = std::min(jobsPerScheduler, 20);
    // The process id picks a block of 100 and a per-process counter picks the span within it,
    // cycling after five schedulers: pid 4242 gives 1424200 first, 1424220 second, and 1424200
    // again on the sixth call.
    return 1000000 + (getpid() % 90000) * 100 + span * (scheduler++ % 5);
}

CommandResult runCommand(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env)
{
    CommandResult r;
    int out[2];
    // The read end is close-on-exec, so a child holds only the write end that dup2 copies onto its
    // output.
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    std::vector<std::string> argTexts = argv;
    std::vector<std::string> envTexts = environmentWith(env);
    const std::vector<char *> args = pointers(argTexts);
    const std::vector<char *> envp = pointers(envTexts);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        // execvpe searches PATH, so stock client names like "lpstat" need no directory; 127 is the
        // exit status when exec fails.
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    char buf[4096];
    ssize_t n;
    // Reading stops at end of file, which comes only when the child and everything that inherited
    // its output have closed it, so the loop waits for the command to finish writing.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        r.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A command ended by a signal reports -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

PrivateCups::PrivateCups(CupsSetup setup) : setup_(std::move(setup)) {}

PrivateCups::~PrivateCups()
{
    stop();
    // root_ is empty only when start() never got as far as making the tree.
    if (!root_.empty() && !std::getenv("MORV_KEEP_E2E")) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

std::string PrivateCups::base() const
{
    // The driver's private tree inside the scheduler's root; filters get this path as
    // MORV_BASE_DIR.
    return root_ + "/opt/morv/a4doubleprinter/";
}

std::string PrivateCups::errorLog() const
{
    return readText(root_ + "/logs/error_log");
}

bool PrivateCups::writeConfiguration(std::string &why)
{
    const std::string conf = root_ + "/conf";
    // Filters reach the driver's private tree and the test clock through
    // SetEnv; sanitizer settings of the test run go along.
    std::string env = "SetEnv MORV_BASE_DIR " + base() + "\nSetEnv MORV_TIME_SCALE " + setup_.timeScale + "\n";
    for (const std::string &setting : setup_.environment) {
        const size_t equals = setting.find('=');
        // A setting with no '=' or an empty name is refused; "NAME=" is accepted and gives an
        // empty value.
        if (equals == std::string::npos || equals == 0) {
            why = "not a NAME=value setting: " + setting;
            return false;
        }
        env += "SetEnv " + setting.substr(0, equals) + " " + setting.substr(equals + 1) + "\n";
    }
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char *v = std::getenv(name);
        if (!v)
            continue;
        std::string value = v;
        // A suppressions file goes along into the tree, where lp can read it.
        const size_t at = value.find("suppressions=");
        // For example, "halt_on_error=1:suppressions=/src/a.supp:verbosity=0" has "/src/a.supp"
        // copied to conf/ASAN_OPTIONS.supp and replaced by that path, leaving the other options as
        // they were.
        if (at != std::string::npos) {
            const size_t start = at + std::strlen("suppressions=");
            const size_t end = value.find(':', start);
            const std::string from = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::string to = root_ + "/conf/" + name + ".supp";
            std::error_code ec;
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
            // Mode 0644 lets the lp user's processes read the copied file.
            chmod(to.c_str(), 0644);
            value.replace(start, from.size(), to);
        }
        env += std::string("SetEnv ") + name + " " + value + "\n";
    }
    const std::string files = "ServerRoot " + conf + "\nServerBin " + root_ + "/bin\nRequestRoot " + root_
                              + "/spool\nTempDir " + root_ + "/spool/tmp\nStateDir " + root_ + "/state\nCacheDir "
                              + root_ + "/cache\nAccessLog " + root_ + "/logs/access_log\nErrorLog " + root_
                              + "/logs/error_log\nPageLog " + root_ + "/logs/page_log\nUser lp\nGroup lp\n"
                              + (setup_.ppds.empty() ? "" : "DataDir " + root_ + "/data\n") + env;
    // The scheduler listens only on its socket, keeps one unrotated debug log (MaxLogSize 0), and
    // the default policy admits every request without authentication.
    const std::string cupsd = "Listen " + socketPath()
                              + "\nLogLevel debug\nMaxLogSize 0\nWebInterface No\nBrowsing No\n"
                                "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                "  </Limit>\n</Policy>\n";
    // Job ids are the keys of the hand-off channels in the machine-wide IPC
    // tables: every private scheduler numbers its jobs apart.
    const std::string cache = "NextJobId " + std::to_string(setup_.firstJobId) + "\n";
    if (!writeText(conf + "/cups-files.conf", files) || !writeText(conf + "/cupsd.conf", cupsd)
        || !writeText(root_ + "/cache/job.cache", cache)) {
        why = "cannot write the configuration";
        return false;
    }
    for (const std::string &m : setup_.mimeFiles)
        fs::copy_file(m, conf + "/" + fs::path(m).filename().string(), fs::copy_options::overwrite_existing);
    return true;
}

bool PrivateCups::installPrograms(std::string &why)
{
    // cupsd runs filters only from root-owned files and directories that
    // nobody else may write: copies, not links into the build tree.
    const std::string bin = root_ + "/bin";
    for (const char *d : kStockDirs)
        fs::create_directory_symlink(std::string(kStockServerBin) + "/" + d, bin + "/" + d);
    if (DIR *d = opendir((std::string(kStockServerBin) + "/filter").c_str())) {
        while (const dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                fs::create_symlink(std::string(kStockServerBin) + "/filter/" + e->d_name,
                                   bin + "/filter/" + e->d_name);
        closedir(d);
    }
    auto installProgram = [&](const std::string &from, const std::string &to) {
        std::error_code ec;
        // The old file is removed first, so a copy over an existing file does not fail.
        fs::remove(to, ec);
        fs::copy_file(from, to, ec);
        return !ec && chmod(to.c_str(), 0755) == 0;
    };
    for (const std::string &f : setup_.filters)
        if (!installProgram(f, bin + "/filter/" + fs::path(f).filename().string())) {
            why = "cannot install " + f;
            return false;
        }
    if (!installBackends(why) || !installDataDir(why))
        return false;
    // Without a postinst, neither the shared tree nor the cancel program is installed.
    if (setup_.postinst.empty())
        return true;
    // The driver's shared tree, made as the package makes it.
    const CommandResult r = runCommand({"sh", setup_.postinst, "configure"}, {{"MORV_INSTALL_ROOT", root_}});
    if (r.status != 0) {
        why = "postinst failed: " + r.output;
        return false;
    }
    // The cancel program is installed after the postinst, into the directory the postinst made.
    if (!installProgram(setup_.cancelProgram, binDir() + "qzpdouble_cancel_job")) {
        why = "cannot install the cancel program";
        return false;
    }
    return true;
}

// The stock backends; on an emulated bus the usb backend behind a wrapper
// that puts it under the bus's preload.  Like the stock usb backend, the
// wrapper may be run by root only, so that the scheduler runs it as root.
bool PrivateCups::installBackends(std::string &why)
{
    const std::string dir = root_ + "/bin/backend";
    const std::string stock = std::string(kStockServerBin) + "/backend";
    // Without a preload, the stock backend directory is linked whole.
    if (setup_.usbPreload.empty()) {
        fs::create_directory_symlink(stock, dir);
        return true;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Every stock backend except usb is linked, so the wrapper can take its name.
    for (const auto &e : fs::directory_iterator(stock, ec))
        if (e.path().filename() != "usb")
            fs::create_symlink(e.path(), dir + "/" + e.path().filename().string(), ec);
    const std::string wrapper = dir + "/usb";
    if (ec || !writeText(wrapper, "#!/bin/sh\nLD_PRELOAD='" + setup_.usbPreload + "' exec " + stock + "/usb \"$@\"\n")
        || chmod(wrapper.c_str(), 0700) != 0) {
        why = "cannot install the usb backend wrapper";
        return false;
    }
    return true;
}

// The stock data directory with the driver's PPDs among the models.
bool PrivateCups::installDataDir(std::string &why)
{
    if (setup_.ppds.empty())
        return true;
    const std::string data = root_ + "/data";
    std::error_code ec;
    fs::create_directories(data + "/model/morv", ec);
    // Every stock data entry except model is linked, and model becomes a real directory that can
    // hold a morv subdirectory.
    for (const auto &e : fs::directory_iterator(kStockDataDir, ec))
        if (e.path().filename() != "model")
            fs::create_symlink(e.path(), data + "/" + e.path().filename().string(), ec);
    const std::string stockModels = std::string(kStockDataDir) + "/model";
    if (fs::is_directory(stockModels))
        for (const auto &e : fs::directory_iterator(stockModels, ec))
            fs::create_symlink(e.path(), data + "/model/" + e.path().filename().string(), ec);
    for (const std::string &ppd : setup_.ppds) {
        const std::string to = data + "/model/morv/" + fs::path(ppd).filename().string();
        // The copies stop at the first failure; ec then carries the reason reported below.
        if (!fs::copy_file(ppd, to, ec) || chmod(to.c_str(), 0644) != 0)
            break;
    }
    if (ec) {
        why = "cannot set up the data directory: " + ec.message();
        return false;
    }
    return true;
}

bool PrivateCups::start(std::string &why)
{
    if (geteuid() != 0) {
        why = "a private cupsd needs root";
        return false;
    }
    char pattern[] = "/tmp/morv-e2e.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the new directory's name.
    if (!mkdtemp(pattern)) {
        why = "mkdtemp failed";
        return false;
    }
    // root_ is set at once, so the destructor removes the tree even when a later step fails.
    root_ = pattern;
    // The filters run as lp: every directory on the way must be passable.
    chmod(root_.c_str(), 0755);
    for (const char *d : {"conf", "bin/filter", "spool/tmp", "state", "cache", "logs"})
        fs::create_directories(root_ + "/" + d);
    const group *lp = getgrnam("lp");
    if (!lp) {
        why = "no group lp";
        return false;
    }
    for (const char *d : {"spool", "spool/tmp", "cache", "state"})
        if (chown((root_ + "/" + d).c_str(), 0, lp->gr_gid) != 0 || chmod((root_ + "/" + d).c_str(), 0770) != 0) {
            why = std::string("cannot prepare ") + d;
            return false;
        }
    if (!writeConfiguration(why) || !installPrograms(why))
        return false;

    // The scheduler itself runs as installed, also when the test runs on an
    // emulated USB bus (the usb backend gets the bus's preload from its
    // wrapper).
    std::vector<std::string> argTexts = {kCupsd, "-f", "-c", root_ + "/conf/cupsd.conf", "-s",
                                         root_ + "/conf/cups-files.conf"};
    // An empty value removes LD_PRELOAD, so cupsd runs without a test's preload.
    std::vector<std::string> envTexts = environmentWith({{"LD_PRELOAD", ""}});
    const std::vector<char *> args = pointers(argTexts);
    const std::vector<char *> envp = pointers(envTexts);
    const std::string logPath = root_ + "/logs/cupsd.out";
    cupsd_ = fork();
    if (cupsd_ == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        // A scheduler of its own session: signals to the test's process
        // group do not reach it.
        setsid();
        // execve does not search PATH, which is why kCupsd is an absolute path.
        execve(kCupsd, args.data(), envp.data());
        _exit(127);
    }
    for (int waited = 0; waited < kStartMillis; waited += 20) {
        // "scheduler is running" in lpstat -r's output means the scheduler answers on its socket.
        const CommandResult r = run({"lpstat", "-r"});
        if (r.output.find("scheduler is running") != std::string::npos)
            return true;
        int status = 0;
        // A scheduler that exits during start-up is reaped here, and its output and error log
        // become the reason.
        if (waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
            cupsd_ = -1;
            why = "cupsd ended: " + readText(root_ + "/logs/cupsd.out") + errorLog();
            return false;
        }
        sleepMillis(20);
    }
    // On time-out cupsd_ still holds the child, so stop() in the destructor ends it.
    why = "cupsd did not come up: " + errorLog();
    return false;
}

void PrivateCups::stop()
{
    // A cupsd_ of 0 or less means there is no scheduler to stop, so stop() can be called again.
    if (cupsd_ <= 0)
        return;
    kill(cupsd_, SIGTERM);
    // The scheduler gets about five seconds to end on SIGTERM, polled every 10 ms, before SIGKILL
    // and a blocking wait.
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(cupsd_, nullptr, WNOHANG) == cupsd_) {
            cupsd_ = -1;
            return;
        }
        sleepMillis(10);
    }
    kill(cupsd_, SIGKILL);
    waitpid(cupsd_, nullptr, 0);
    cupsd_ = -1;
}

CommandResult PrivateCups::run(const std::vector<std::string> &argv) const
{
    // Stock clients, run as installed (without a test's preload).
    return runCommand(argv, {{"CUPS_SERVER", socketPath()}, {"LD_PRELOAD", ""}});
}

bool PrivateCups::addQueue(const std::string &name, const std::string &uri, const std::string &ppd, std::string &why)
{
    // -P installs the PPD from a file path, and -E enables the queue and makes it accept jobs.
    const CommandResult r = run({"lpadmin", "-p", name, "-E", "-v", uri, "-P", ppd});
    if (r.status != 0)
        why = r.output;
    return r.status == 0;
}

int PrivateCups::print(const std::string &queue, const std::string &file, const std::vector<std::string> &options,
                       std::string &why)
{
    std::vector<std::string> argv = {"lp", "-d", queue};
    for (const std::string &o : options) {
        argv.push_back("-o");
        argv.push_back(o);
    }
    argv.push_back(file);
    const CommandResult r = run(argv);
    // "request id is QUEUE-ID (1 file(s))"
    const std::string marker = "request id is " + queue + "-";
    const size_t at = r.output.find(marker);
    if (r.status != 0 || at == std::string::npos) {
        why = r.output;
        return 0;
    }
    // For "request id is q749-1000020 (1 file(s))", atoi reads from just after "q749-" and stops
    // at the space, giving 1000020.
    return std::atoi(r.output.c_str() + at + marker.size());
}

int PrivateCups::jobState(int jobId) const
{
    // The connection goes over the local socket without encryption, with one blocking try and a
    // 5-second timeout.
    http_t *http = httpConnect2(socketPath().c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    // 0 is no IPP job state, so a failed query never satisfies a wait for an ended job.
    if (!http)
        return 0;
    cups_job_t *jobs = nullptr;
    // With no user filter and every job asked for, completed and cancelled jobs are listed too, so
    // ended states can be read.
    const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == jobId)
            state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    httpClose(http);
    return state;
}

bool PrivateCups::waitJob(int jobId, const std::function<bool(int)> &done, int timeoutMs) const
{
    // The time counted is only the sleeps, so a wait runs longer than timeoutMs by the time the
    // queries take.
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (done(jobState(jobId)))
            return true;
        sleepMillis(20);
    }
    // One last check after the time-out, so a timeout of 0 still asks once.
    return done(jobState(jobId));
}

}  // namespace e2e
