// A test's handle on morv-usbsim-run: starts the launcher with its printers
// and (optionally) the program under test, sends control commands while it
// runs, and collects its exit status.  Needs no umockdev in the test itself.
//
//   LauncherProcess::Setup s;
//   s.launcher = MORV_USBSIM_RUN;           // path of morv-usbsim-run
//   s.printers = {"QZP7494DN"};
//   s.commands = {"answer 1 Status? 0001,02"};
//   s.program = {STATEMONITOR, "--some-option"};
//   s.environment = {"QT_QPA_PLATFORM=offscreen"};
//   LauncherProcess sim(s);
//   sim.command("silent 1 on");             // "ok"
//   sim.command("unplug 1");
//   auto status = sim.wait(5000);           // the program's exit status
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace printersim::usb {

// This process's environment with the NAME=value settings put in place of
// (or beside) the variables of the same name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string> &settings);

class LauncherProcess {
public:
    struct Setup {
        std::string launcher;                  // path of morv-usbsim-run
        std::vector<std::string> printers;     // --printer descriptions, numbered 1, 2, ...
        std::vector<std::string> commands;     // control commands run before the program
        std::vector<std::string> program;      // program and arguments; empty: none
        std::vector<std::string> environment;  // "NAME=value" set for launcher and program
        std::string outputFile;                // their stdout and stderr; "" inherits ours
    };

    explicit LauncherProcess(const Setup &setup);
    // Ends the launcher (and its program) if still running.
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess &) = delete;
    LauncherProcess &operator=(const LauncherProcess &) = delete;

    // Sends one control line and returns the reply line ("ok ...", "error
    // ..."); "" when the launcher cannot be reached.
    std::string command(const std::string &line);
    // The reply's words after "ok", unescaped; nullopt for an error reply.
    std::optional<std::vector<std::string>> query(const std::string &line);

    // The exit status (as morv-usbsim-run reports it), or nullopt when it is
    // still running after `timeoutMs`.
    std::optional<int> wait(int timeoutMs);
    void signal(int signal);
    pid_t pid() const { return pid_; }

    // NAME=value settings that run another program on the same bus.
    std::vector<std::string> busEnvironment();

private:
    bool connectControl();

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string dir_;
    std::string socket_;
    int fd_ = -1;
    std::string pending_;
};

}  // namespace printersim::usb
