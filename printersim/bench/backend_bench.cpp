/*
 * Starts a filter as a child process with the descriptor layout cupsd gives it. A bench thread
 * then feeds the filter's standard output to the printer model, writes the model's answers to the
 * back channel, answers drain requests on the side channel and collects standard error. wait()
 * reaps the child against a deadline, sampling its memory meanwhile. It then stops the thread
 * through the wake pipe and reads whatever is left in the pipes. start() must run before wait();
 * closeInput() may run at any time.
 */
#include "backend_bench.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace printersim {

namespace {

// Status byte of every side-channel reply.
constexpr unsigned char kStatusOk = 1;   // CUPS_SC_STATUS_OK

// out_ and back_ are made non-blocking so that pumpOut can read until EAGAIN and writeAll can wait
// in poll instead of blocking the bench thread.
void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Retries on EINTR and waits up to 100 ms at a time while the pipe is full. Any other failure ends
// the write silently. SIGPIPE is ignored in the constructor, so a closed reader shows up here as a
// failed write rather than a signal.
void writeAll(int fd, const std::string &s)
{
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = write(fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return;  // the filter is gone
        off += static_cast<size_t>(n);
    }
}

// Deadlines and stall ends are measured on the monotonic clock, so changes to the wall clock do
// not move them.
double monotonic()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

BackendBench::BackendBench(PrinterModel &printer) : printer_(printer)
{
    // This setting is process-wide.
    std::signal(SIGPIPE, SIG_IGN);
}

// wait(0.0) passes its deadline at once, so a filter that is still running is killed here and then
// reaped.
BackendBench::~BackendBench()
{
    if (pid_ > 0 && !exited_)
        wait(0.0);
    if (thread_.joinable())
        thread_.join();
    for (int fd : {out_, err_, back_, side_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
    closeInput();
}

// Under inMu_ because this may race start(). inputClosed_ makes start() close the write end at
// once when this ran before it.
void BackendBench::closeInput()
{
    std::lock_guard<std::mutex> lock(inMu_);
    inputClosed_ = true;
    if (in_ >= 0)
        close(in_);
    in_ = -1;
}

void BackendBench::start(const FilterRun &run)
{
    int outPipe[2], errPipe[2], backPipe[2], side[2], inPipe[2];
    // All ends are close-on-exec. dup2 in the child gives the five ends the filter needs new
    // descriptors without that flag.
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC) || pipe2(backPipe, O_CLOEXEC) ||
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, side) || pipe2(wake_, O_CLOEXEC))
        throw std::runtime_error("bench: cannot make pipes");

    // argv[0] is the queue name. After it come either extraArgs verbatim or the five job fields in
    // cupsd's order.
    std::vector<std::string> args;
    args.push_back(run.queue);
    if (run.rawArgs) {
        args.insert(args.end(), run.extraArgs.begin(), run.extraArgs.end());
    } else {
        args.insert(args.end(), {run.jobId, run.user, run.title, run.copies, run.options});
    }
    // The child's environment holds only PATH, DEVICE_URI, PPD when given, the sanitizer options
    // of this process and run.env.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "DEVICE_URI=" + run.deviceUri};
    if (!run.ppd.empty())
        env.push_back("PPD=" + run.ppd);
    for (const char *pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *v = std::getenv(pass))
            env.push_back(std::string(pass) + "=" + v);
    for (const auto &kv : run.env)
        env.push_back(kv.first + "=" + kv.second);

    // These pointers point into args and env, which must stay unchanged until execve.
    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("bench: fork failed");
    if (pid_ == 0) {
        // Move the ends out of the way of 0..4 first, then into place.
        int fds[5] = {inPipe[0], outPipe[1], errPipe[1], backPipe[0], side[1]};
        // First every end is moved to a descriptor of 10 or more. Without this, if backPipe[0]
        // were fd 1, dup2 for stdout would close it before it was moved to 3.
        for (int &fd : fds)
            fd = fcntl(fd, F_DUPFD, 10);
        for (int i = 0; i < 5; ++i)
            dup2(fds[i], i);
        // O_NONBLOCK belongs to the open pipe, so the filter sees it on its fd 1.
        if (run.nonBlockingOutput)
            fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
        // Nothing else of the test process may reach the filter: an open
        // file with a lock on it would keep that lock alive in the child.
        close_range(5, ~0U, 0);
        execve(run.program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails, so wait() then returns 127.
        _exit(127);
    }
    // The parent closes the child's ends. Otherwise the reads on out_ and err_ would never see end
    // of file.
    close(inPipe[0]);
    {
        std::lock_guard<std::mutex> lock(inMu_);
        in_ = inPipe[1];
        if (inputClosed_) {
            close(in_);
            in_ = -1;
        }
    }
    close(outPipe[1]);
    close(errPipe[1]);
    close(backPipe[0]);
    close(side[1]);
    closeAfter_ = run.closeOutputAfter;
    stallAfter_ = run.stallOutputAfter;
    stallMs_ = run.stallOutputMs;
    out_ = outPipe[0];
    err_ = errPipe[0];
    back_ = backPipe[1];
    side_ = side[0];
    setNonBlocking(out_);
    setNonBlocking(back_);
    // The thread starts last, so every descriptor and limit is set before loop() reads them.
    thread_ = std::thread([this] { loop(); });
}

void BackendBench::loop()
{
    std::vector<char> buf(1 << 16);
    bool outOpen = true, errOpen = true, sideOpen = true;
    auto flushAnswers = [&] {
        std::string answer = printer_.takeOutput();
        if (!answer.empty())
            writeAll(back_, answer);
    };
    // Reads until the pipe is empty. Returns true while stdout stays open, and false at end of
    // file or once the close limit has been reached. Example: with closeOutputAfter 100000 and
    // 65536 bytes read, want becomes 34464. At 100000, want is 0 and out_ is closed, so the
    // filter's next write fails.
    auto pumpOut = [&]() -> bool {
        for (;;) {
            if (monotonic() < stallUntil_)
                return true;
            size_t want = buf.size();
            if (closeAfter_ && outBytes_ + want > closeAfter_)
                want = closeAfter_ - outBytes_;
            // Reads are capped so that they stop exactly at stallAfter_. Then reading pauses for
            // stallMs_; stalled_ makes this happen only once per run.
            if (stallAfter_ && !stalled_) {
                if (outBytes_ >= stallAfter_) {
                    stalled_ = true;
                    stallUntil_ = monotonic() + stallMs_ / 1000.0;
                    return true;
                }
                if (outBytes_ + want > stallAfter_)
                    want = stallAfter_ - outBytes_;
            }
            ssize_t n = want ? read(out_, buf.data(), want) : 0;
            if (n > 0) {
                outBytes_ += static_cast<size_t>(n);
                printer_.receive(buf.data(), static_cast<size_t>(n));
                continue;
            }
            if (want == 0) {
                // The printer went away: the filter's next write fails.
                close(out_);
                out_ = -1;
                return false;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A negative read, EAGAIN once the pipe is empty, keeps the stream open.
            return n != 0;  // false at end of file
        }
    };
    // Only stdout and stderr keep the loop running; an open side channel alone does not.
    while (outOpen || errOpen) {
        const bool stalled = monotonic() < stallUntil_;
        // poll skips entries with a negative fd. During a stall stdout is left out and the timeout
        // drops to 10 ms, so the end of the stall is noticed soon.
        pollfd fds[4] = {{outOpen && !stalled ? out_ : -1, POLLIN, 0},
                         {errOpen ? err_ : -1, POLLIN, 0},
                         {sideOpen ? side_ : -1, POLLIN, 0},
                         {wake_[0], POLLIN, 0}};
        if (poll(fds, 4, stalled ? 10 : 200) < 0 && errno != EINTR)
            break;
        // A byte from wait() ends the loop even while pipes are still open.
        if (fds[3].revents)
            break;
        if (fds[0].revents) {
            outOpen = pumpOut();
            flushAnswers();
        }
        if (fds[2].revents) {
            // The reply echoes the request's command byte, with kStatusOk and a zero two-byte data
            // length.
            unsigned char req[4 + 65536];
            ssize_t n = read(side_, req, sizeof req);
            if (n >= 4) {
                // Everything written before the request is in the pipe now.
                if (outOpen)
                    outOpen = pumpOut();
                printer_.drain();
                flushAnswers();
                unsigned char reply[4] = {req[0], kStatusOk, 0, 0};
                ssize_t w = write(side_, reply, sizeof reply);
                (void)w;
            } else if (n == 0) {
                sideOpen = false;
            }
        }
        if (fds[1].revents) {
            // errText_ is guarded by mu_ because errText() reads it from other threads.
            // partialLine_ belongs to this thread alone, and a last line without a newline never
            // reaches the observer.
            ssize_t n = read(err_, buf.data(), buf.size());
            if (n > 0) {
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    errText_.append(buf.data(), static_cast<size_t>(n));
                }
                partialLine_.append(buf.data(), static_cast<size_t>(n));
                size_t nl;
                while ((nl = partialLine_.find('\n')) != std::string::npos) {
                    std::string line = partialLine_.substr(0, nl + 1);
                    partialLine_.erase(0, nl + 1);
                    if (lineObserver_)
                        lineObserver_(line);
                }
            } else if (n == 0) {
                errOpen = false;
            }
        }
    }
    // Atomic, because wait() polls it from its own thread.
    done_ = true;
}

// Keeps the maxima across calls; /proc reports these values in kB. While the child's name is still
// this process's own, it has not yet executed the filter, and its figures are skipped.
void BackendBench::sampleMemory()
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    // Until it has executed the filter, the child is a copy of this process.
    static const std::string self = [] {
        std::ifstream comm("/proc/self/comm");
        std::string name;
        std::getline(comm, name);
        return "Name:\t" + name;
    }();
    if (!std::getline(status, line) || line == self)
        return;
    while (std::getline(status, line)) {
        auto field = [&](const char *key, long &peak) {
            size_t n = std::strlen(key);
            if (line.compare(0, n, key) == 0) {
                long v = std::atol(line.c_str() + n);
                if (v > peak)
                    peak = v;
            }
        };
        field("VmHWM:", peakRssKb_);
        field("RssAnon:", peakAnonKb_);
    }
}

int BackendBench::wait(double seconds)
{
    if (pid_ <= 0)
        return status_;
    // Every 2 ms the memory is sampled, then the child is checked with WNOHANG. The sample comes
    // first because the /proc entry is gone once the child is reaped.
    double deadline = monotonic() + seconds;
    for (;;) {
        int st = 0;
        sampleMemory();
        rusage usage{};
        pid_t r = wait4(pid_, &st, WNOHANG, &usage);
        if (r == pid_) {
            cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                          + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            // For example, a filter killed by signal 11 gives 139.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        // After SIGKILL, a blocking waitpid reaps the child. cpuSeconds_ stays 0 in this case.
        if (monotonic() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            status_ = -1;
            break;
        }
        usleep(2000);
    }
    exited_ = true;
    closeInput();
    // The filter's pipes may be held a moment longer by a program it started.
    if (thread_.joinable()) {
        double until = monotonic() + 5.0;
        while (!done_ && monotonic() < until)
            usleep(1000);
        char one = 1;
        ssize_t w = write(wake_[1], &one, 1);
        (void)w;
        thread_.join();
        // Whatever is left in the pipes.
        std::vector<char> buf(1 << 16);
        ssize_t n;
        while (out_ >= 0 && (n = read(out_, buf.data(), buf.size())) > 0)
            printer_.receive(buf.data(), static_cast<size_t>(n));
        setNonBlocking(err_);
        while ((n = read(err_, buf.data(), buf.size())) > 0) {
            std::lock_guard<std::mutex> lock(mu_);
            errText_.append(buf.data(), static_cast<size_t>(n));
        }
    }
    return status_;
}

std::string BackendBench::errText() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return errText_;
}

// Splits on '\n' and keeps each newline; a trailing piece without one becomes the last line. Empty
// text gives an empty vector.
std::vector<std::string> BackendBench::errLines() const
{
    std::string text = errText();
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, nl - pos + 1));
        pos = nl + 1;
    }
    return lines;
}

std::vector<std::string> BackendBench::messages() const
{
    std::vector<std::string> out;
    for (const auto &l : errLines())
        if (l.compare(0, 6, "DEBUG:") != 0 && l.compare(0, 6, "DEBUG[") != 0)
            out.push_back(l);
    return out;
}

}  // namespace printersim
