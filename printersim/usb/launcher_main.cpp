// morv-usbsim-run: runs a program with emulated USB printers plugged in and
// lets a test change the printers while the program runs.
//
//   morv-usbsim-run --printer QZP7494DN --do "answer 1 Status? 0001,00"
//                   --control /tmp/x/ctl -- statemonitor
//
// The launcher owns the emulated bus; the program runs under the umockdev
// preload with UMOCKDEV_DIR pointing at the bus, so its libusb sees the
// emulated printers only.  Without a program the launcher keeps the bus
// until "quit" on the control socket or a termination signal, so that a
// test can start programs of its own on it (see "root").
#include "control_commands.h"
#include "control_server.h"
#include "preload.h"
#include "usb_bus.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace printersim::usb;

constexpr int kLauncherError = 125;

const char kUsage[] =
    "Usage: morv-usbsim-run [OPTIONS] [--] [PROGRAM [ARGS...]]\n"
    "Runs PROGRAM with emulated USB printers plugged in (umockdev testbed).\n"
    "\n"
    "  --printer PRINTER  plug in a printer, numbered 1, 2, ... in order; PRINTER is a\n"
    "                   model name (QZP7494DN) or pid=HEX[,vid=HEX][,command-ep=HEX]\n"
    "                   [,answer-ep=HEX][,layout=L], L such as \"ff:01,81|07:03,83,82\"\n"
    "  --do COMMAND     run a control command before PROGRAM starts\n"
    "                   (\"answer 1 Status? 0001,00\", \"driver 1 usblp\")\n"
    "  --control PATH   accept control commands on a Unix socket at PATH,\n"
    "                   one per line, one reply line (\"ok ...\"/\"error ...\") each\n"
    "  -h, --help       show this help\n"
    "\n"
    "Control commands: plug, unplug, replug, answer, script, silent, silence, driver,\n"
    "detach, busy, accept, hang-writes, unplug-after-write, commands, count, state,\n"
    "finger, offsets, list, root, env, help, quit.  Words are separated by blanks;\n"
    "write a blank or a non-ASCII byte as \\xHH and a backslash as \\\\.\n"
    "\n"
    "Without PROGRAM the bus stays until \"quit\" or SIGTERM.  The exit status is the\n"
    "program's (128+N when signal N ended it), 125 when the launcher itself failed.\n";

struct Options {
    std::vector<std::string> printers;
    std::vector<std::string> setup;
    std::string control;
    std::vector<char *> program;
};

// Returns an exit status when the launcher should stop at once (0 after help, 125 on a bad option)
// and nullopt to go on. Options end at "--" or at the first word not starting with '-'. An option
// missing its value falls into the unknown-option branch.
std::optional<int> parse(int argc, char **argv, Options &options)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--printer" && hasValue) {
            options.printers.push_back(argv[++i]);
        } else if (arg == "--do" && hasValue) {
            options.setup.push_back(argv[++i]);
        } else if (arg == "--control" && hasValue) {
            options.control = argv[++i];
        } else if (arg == "--") {
            ++i;
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "morv-usbsim-run: unknown option or missing value: %s\n%s", arg.c_str(), kUsage);
            return kLauncherError;
        } else {
            break;
        }
    }
    for (; i < argc; ++i)
        options.program.push_back(argv[i]);
    // The terminating null makes program usable as an argv for posix_spawnp; with no program it is
    // the only element, which is how run tells there is none.
    options.program.push_back(nullptr);
    return std::nullopt;
}

// Signals reach the poll() loop through this pipe.
int signalPipe[2] = {-1, -1};

// Runs as a signal handler, so it only writes one byte and restores errno; the pipe is
// non-blocking, so a full pipe loses the byte instead of blocking the handler.
void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!write(signalPipe[1], &byte, 1);
    errno = saved;
}

void installSignals()
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create signal pipe");
    // sa_flags stays zero, so without SA_RESTART a signal interrupts poll with EINTR, which run
    // tolerates.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int exitStatusOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return kLauncherError;
}

int run(const Options &options)
{
    EmulatedUsbBus bus;
    // Printers are plugged in option order, which gives them the numbers 1, 2, ... that control
    // commands refer to.
    for (const std::string &text : options.printers) {
        const auto device = parsePrinterDescription(text);
        if (!device) {
            std::fprintf(stderr, "morv-usbsim-run: bad printer description: %s\n", text.c_str());
            return kLauncherError;
        }
        bus.plug(*device);
    }
    for (const std::string &line : options.setup) {
        const std::string reply = runControlCommand(bus, line);
        // A setup command counts as done only when its reply starts with "ok"; any other reply
        // stops the launcher before the program starts.
        if (reply.rfind("ok", 0) != 0) {
            std::fprintf(stderr, "morv-usbsim-run: %s: %s\n", line.c_str(), reply.c_str());
            return kLauncherError;
        }
    }
    // The socket is created only after the printers and setup commands are in place, so a client
    // that connects sees the prepared bus.
    std::unique_ptr<ControlServer> server;
    if (!options.control.empty())
        server = std::make_unique<ControlServer>(options.control);
    installSignals();

    pid_t child = -1;
    if (options.program.front()) {
        // The program inherits the launcher's environment, which restartUnderPreload has given
        // LD_PRELOAD.
        const int error = posix_spawnp(&child, options.program.front(), nullptr, nullptr,
                                       options.program.data(), environ);
        if (error != 0) {
            std::fprintf(stderr, "morv-usbsim-run: cannot start %s: %s\n", options.program.front(),
                         std::strerror(error));
            return kLauncherError;
        }
    }

    // child is -1 when there is no program, a pid while it runs, and 0 once it has been reaped;
    // result stays 0 in the first case.
    bool quit = false;
    int result = 0;
    auto answer = [&](const std::string &line) {
        if (line == "quit") {
            quit = true;
            return std::string("ok");
        }
        return runControlCommand(bus, line);
    };
    for (;;) {
        // A quit with a running program only sends it SIGTERM; the loop goes on until the program
        // is reaped, so the launcher exits with the program's status.
        if (quit && child > 0) {
            kill(child, SIGTERM);
            quit = false;
        } else if (quit || (child == 0)) {
            break;
        }
        std::vector<pollfd> fds = {{signalPipe[0], POLLIN, 0}};
        if (server)
            server->addPollFds(fds);
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            throw std::runtime_error("poll failed");
        unsigned char signal;
        // The pipe is drained until its non-blocking read fails. Signals other than SIGCHLD go to
        // the program, or end the launcher when there is none.
        while (read(signalPipe[0], &signal, 1) == 1) {
            if (signal != SIGCHLD) {
                if (child > 0)
                    kill(child, signal);
                else
                    quit = true;
            }
        }
        int status = 0;
        // Reaping is checked every round rather than per SIGCHLD byte, so an exit is not missed if
        // a byte was dropped.
        if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
            result = exitStatusOf(status);
            child = 0;
        }
        // Lines that arrived together with the program's exit are still answered before the loop
        // breaks on the next round.
        if (server)
            server->service(fds, answer);
    }
    return result;
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    // Options are parsed before the restart so help and option errors appear without re-executing;
    // the restarted process parses its argv again.
    if (const auto stop = parse(argc, argv, options))
        return *stop;
    // When the preload is not yet loaded, success does not return: the process replaces itself
    // under the preload, and the new image returns true here.
    if (!restartUnderPreload(argv)) {
        std::fprintf(stderr, "morv-usbsim-run: cannot restart under the umockdev preload: %s\n", std::strerror(errno));
        return kLauncherError;
    }
    try {
        return run(options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "morv-usbsim-run: %s\n", e.what());
        return kLauncherError;
    }
}
