/*
 * Runs Xvfb and trayer as child processes and waits until both are usable. start serialises starts
 * across processes with a lock file, then calls startOnce up to three times, ending the children
 * after each failed try. startOnce forks Xvfb with -displayfd and reads the chosen display number
 * from a pipe. It then exports DISPLAY, forks trayer and polls xwininfo until trayer's panel
 * appears. Each child's standard error goes to an unlinked temporary file, whose text ends up in
 * the failure reason.
 */
#include "xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace qttest {

namespace {

// `command -v` exits with 0 only when the shell can find the program.
bool onPath(const char *program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Sends SIGTERM and checks for the exit every 10 ms for up to 3000 ms, then SIGKILLs and reaps
// with a blocking wait. pid becomes -1 either way, so a second call does nothing.
void end(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 3000; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
}

// True once trayer's panel is on the display (it takes the tray selection
// as it makes the panel).
bool trayerPanelShown(const std::string &display)
{
    // Matches the line xwininfo prints for a window named "panel" whose class is "panel" "trayer".
    const std::string command =
        "DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null | grep -q '\"panel\": (\"panel\" \"trayer\")'";
    return std::system(command.c_str()) == 0;
}

std::string describeEnd(int status)
{
    // For example, exit code 1 gives "status 1" and SIGSEGV gives "signal 11".
    if (WIFEXITED(status))
        return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "?";
}

std::string readAllFrom(int fd)
{
    std::string text;
    if (fd < 0)
        return text;
    char buf[4096];
    ssize_t n;
    // pread from offset 0 reads the whole file, wherever the child's writes left the shared file
    // offset.
    for (off_t at = 0; (n = pread(fd, buf, sizeof buf, at)) > 0; at += n)
        text.append(buf, static_cast<size_t>(n));
    return text;
}

}  // namespace

XvfbSession::~XvfbSession()
{
    // trayer is a client of the Xvfb server, so it is ended before the server.
    end(trayer_);
    end(xvfb_);
    if (xvfbErr_ >= 0)
        close(xvfbErr_);
}

bool XvfbSession::installed(std::string &why)
{
    std::string missing;
    for (const char *program : {"Xvfb", "trayer", "xwininfo"}) {
        if (!onPath(program))
            missing += std::string(missing.empty() ? "" : ", ") + program;
    }
    if (missing.empty())
        return true;
    why = "not installed: " + missing + " (./run.sh deps installs them)";
    return false;
}

bool XvfbSession::start(std::string &why, int width, int height)
{
    if (!installed(why))
        return false;
    // Two X servers that start at the same time can both go for the same
    // free display number; the loser's clean-up then takes the winner's
    // socket away ("cannot open display" for its clients).  Test processes
    // start theirs one at a time, and try again on a display that nobody
    // can open (a server from elsewhere may still race).
    const int startLock = open("/tmp/morv-xvfb-start.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Waits up to 30 s in 10 ms steps. If the lock is still held, or the file cannot be opened,
    // the start goes ahead unlocked. Closing the descriptor releases the lock.
    for (int waited = 0; startLock >= 0 && flock(startLock, LOCK_EX | LOCK_NB) != 0 && waited < 30000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string reasons;
    bool up = false;
    // Each try overwrites `why`, so every try's reason is collected, e.g. "attempt 1: Xvfb did not
    // start\n".
    for (int attempt = 1; attempt <= 3 && !up; ++attempt) {
        up = startOnce(why, width, height);
        if (!up) {
            reasons += "attempt " + std::to_string(attempt) + ": " + why + "\n";
            // A failed try may leave Xvfb or trayer running; both are ended before the next one.
            end(trayer_);
            end(xvfb_);
        }
    }
    if (startLock >= 0)
        close(startLock);
    if (!up)
        why = reasons;
    return up;
}

bool XvfbSession::startOnce(std::string &why, int width, int height)
{
    // A retry reuses the object, so the previous try's error file is closed first.
    if (xvfbErr_ >= 0)
        close(xvfbErr_);
    int fds[2];
    if (pipe(fds) != 0) {
        why = "pipe failed";
        return false;
    }
    char xvfbErrName[] = "/tmp/morv-xvfb-err.XXXXXX";
    xvfbErr_ = mkostemp(xvfbErrName, O_CLOEXEC);
    // Unlinked at once, so the file lasts only while descriptors are open. dup2 in the child
    // clears close-on-exec, so Xvfb still gets it as standard error.
    unlink(xvfbErrName);
    xvfb_ = fork();
    if (xvfb_ == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(xvfbErr_ >= 0 ? xvfbErr_ : devnull, 2);
        // A session of its own keeps signals sent to the caller's terminal process group away from
        // the server.
        setsid();
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // Xvfb picks a free display number and writes it to the inherited write end of the pipe,
        // which pipe() made without close-on-exec.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, an Xvfb that dies gives end-of-file instead of a 10 s
    // wait.
    close(fds[1]);
    // Xvfb writes the display number it chose once it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // Each byte waits at most 10 s. A timeout, end-of-file or the newline ends the loop; for
    // example, "1\n" gives "1".
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        why = "Xvfb did not start";
        return false;
    }
    display_ = ":" + number;
    // Exported so that trayer, xwininfo and Qt in this process connect to this server.
    setenv("DISPLAY", display_.c_str(), 1);

    // trayer's messages are kept for the reason when it ends early.
    char errName[] = "/tmp/morv-trayer-err.XXXXXX";
    const int errFd = mkostemp(errName, O_CLOEXEC);
    unlink(errName);
    trayer_ = fork();
    if (trayer_ == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(errFd >= 0 ? errFd : devnull, 2);
        setsid();
        execlp("trayer", "trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "96",
               "--heighttype", "pixel", "--height", "32", "--SetDockType", "true", "--SetPartialStrut", "true",
               "--transparent", "false", "--tint", "0xdddddd", static_cast<char *>(nullptr));
        _exit(127);
    }
    // Checks every 50 ms for up to 10 s. It succeeds as soon as the panel appears and fails with
    // both children's messages if trayer exits first.
    for (int waited = 0; waited < 10000; waited += 50) {
        if (trayerPanelShown(display_)) {
            close(errFd);
            return true;
        }
        int status = 0;
        if (waitpid(trayer_, &status, WNOHANG) == trayer_) {
            // Already reaped, so -1 keeps end() from signalling a pid that may have been reused.
            trayer_ = -1;
            why = "trayer ended (" + describeEnd(status) + "): " + readAllFrom(errFd) + "\nXvfb: "
                  + readAllFrom(xvfbErr_);
            close(errFd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // trayer_ still holds the child here; start() ends it before the next try.
    why = "trayer did not come up: " + readAllFrom(errFd);
    close(errFd);
    return false;
}

}  // namespace qttest
