/*
 * Starts the launcher as a child process and talks to it over its control socket. command connects
 * lazily, then sends one line and reads back one newline-terminated reply, keeping any extra bytes
 * for the next call. wait reaps the child and caches its status, which signal and the destructor
 * consult so a reaped process is not signalled again.
 */
#include "launcher_client.h"

#include "text_escapes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace printersim::usb {

namespace {

// How long the launcher may take to come up, and to answer one command.
constexpr auto kStartupLimit = std::chrono::seconds(10);
constexpr int kReplyLimitMs = 10000;

}  // namespace

std::vector<std::string> mergedEnvironment(const std::vector<std::string> &settings)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    for (const std::string &setting : settings) {
        // The name keeps its '=', so for "PATH=/x" the prefix "PATH=" removes "PATH=/usr/bin" but
        // not "PATHS=..."; a later setting of one name replaces an earlier one.
        const std::string name = setting.substr(0, setting.find('=') + 1);
        for (auto it = env.begin(); it != env.end();)
            it = it->compare(0, name.size(), name) == 0 ? env.erase(it) : it + 1;
        env.push_back(setting);
    }
    return env;
}

LauncherProcess::LauncherProcess(const Setup &setup)
{
    // mkdtemp rewrites the six X characters in place, so the array must be writable, and creates
    // the directory with mode 0700.
    char dir[] = "/tmp/morv-usbsim-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("cannot create a directory for the control socket");
    dir_ = dir;
    socket_ = dir_ + "/control";

    std::vector<std::string> args = {setup.launcher, "--control", socket_};
    for (const std::string &p : setup.printers)
        args.insert(args.end(), {"--printer", p});
    for (const std::string &c : setup.commands)
        args.insert(args.end(), {"--do", c});
    args.push_back("--");
    args.insert(args.end(), setup.program.begin(), setup.program.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env = mergedEnvironment(setup.environment);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!setup.outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, setup.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // After fd 1 is opened on the file, fd 2 becomes a copy of it, so both streams land in one
        // file.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // posix_spawn does no PATH search, unlike posix_spawnp, so the launcher must be given as a
    // path.
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        rmdir(dir_.c_str());
        throw std::runtime_error("cannot start " + setup.launcher + ": " + std::strerror(error));
    }
}

LauncherProcess::~LauncherProcess()
{
    if (fd_ >= 0)
        close(fd_);
    // An already finished launcher is reaped at once; otherwise it gets SIGTERM and up to ten
    // seconds, then SIGKILL and a wait without limit.
    if (!wait(0)) {
        signal(SIGTERM);
        if (!wait(10000)) {
            signal(SIGKILL);
            wait(-1);
        }
    }
    unlink(socket_.c_str());
    rmdir(dir_.c_str());
}

void LauncherProcess::signal(int signal)
{
    // Once status_ is set the pid has been reaped and may belong to another process, so no signal
    // is sent.
    if (!status_ && pid_ > 0)
        kill(pid_, signal);
}

std::optional<int> LauncherProcess::wait(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!status_) {
        int status = 0;
        // A negative timeout blocks in waitpid; otherwise WNOHANG is polled every 5 ms until the
        // deadline, so wait(0) checks once without sleeping.
        const pid_t done = waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (done < 0 && errno != EINTR) {
            return std::nullopt;
        } else if (timeoutMs >= 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}

bool LauncherProcess::connectControl()
{
    if (fd_ >= 0)
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps a terminating zero even if the path is cut to fit.
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    const auto deadline = std::chrono::steady_clock::now() + kStartupLimit;
    // The socket appears only after the launcher has plugged its printers and run its --do
    // commands. Connecting therefore retries every 5 ms for up to ten seconds and stops early if
    // the launcher has exited.
    while (std::chrono::steady_clock::now() < deadline && !wait(0)) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            fd_ = fd;
            return true;
        }
        if (fd >= 0)
            close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string LauncherProcess::command(const std::string &line)
{
    if (!connectControl())
        return "";
    const std::string text = line + "\n";
    if (send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
        return "";
    for (;;) {
        // Bytes after the first newline stay in pending_ for the next call, so replies are matched
        // to lines by order.
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            const std::string reply = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return reply;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, kReplyLimitMs) <= 0)
            return "";
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return "";
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::vector<std::string>> LauncherProcess::query(const std::string &line)
{
    const std::vector<std::string> words = splitWords(command(line));
    // An empty reply from an unreachable launcher also lands here, as does any word with a bad
    // escape below.
    if (words.empty() || words.front() != "ok")
        return std::nullopt;
    std::vector<std::string> plain;
    for (auto it = words.begin() + 1; it != words.end(); ++it) {
        const auto word = unescapeWord(*it);
        if (!word)
            return std::nullopt;
        plain.push_back(*word);
    }
    return plain;
}

std::vector<std::string> LauncherProcess::busEnvironment()
{
    return query("env").value_or(std::vector<std::string>{});
}

}  // namespace printersim::usb
