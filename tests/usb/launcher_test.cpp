// The launcher that runs a program with emulated printers and lets a test
// steer them while it runs.
#include "launcher_client.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace usbtest {
namespace {

using printersim::usb::LauncherProcess;
namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// Bundles the launcher path, the printers to plug and an optional program; with no program given,
// the Setup's program list is left empty.
LauncherProcess::Setup setup(std::vector<std::string> printers, std::vector<std::string> program = {})
{
    LauncherProcess::Setup s;
    s.launcher = MORV_USBSIM_RUN;
    s.printers = std::move(printers);
    s.program = std::move(program);
    return s;
}

// The tool runs with the launcher's bus environment, so it reaches that launcher's emulated bus
// and not the host's USB devices.
ProcessResult tool(LauncherProcess &sim, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {MORV_USB_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, sim.busEnvironment());
}

// The emulated printer learns of a handle closed by a program that ended
// on its own thread; its state is therefore awaited for a moment.
bool eventuallyReplies(LauncherProcess &sim, const std::string &line, const Words &expected)
{
    // 200 tries spaced 10 ms apart give the printer about two seconds to see the closed handle.
    for (int i = 0; i < 200; ++i) {
        if (sim.query(line) == expected)
            return true;
        usleep(10000);
    }
    return false;
}

TEST(Launcher, PassesOnTheProgramsExitStatus)
{
    EXPECT_EQ(runProcess({MORV_USBSIM_RUN, "--", "/bin/sh", "-c", "exit 3"}).status, 3);
    // A program killed by SIGTERM is reported as 128 plus the signal number, 143 on Linux.
    EXPECT_EQ(runProcess({MORV_USBSIM_RUN, "--", "/bin/sh", "-c", "kill -TERM $$"}).status, 128 + SIGTERM);
}

TEST(Launcher, RunsTheProgramOnTheEmulatedBusOnly)
{
    const ProcessResult r = runProcess({MORV_USBSIM_RUN, "--printer", "QZP8479DN", "--", MORV_USB_TOOL, "list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the emulated printer is listed, as model name then VID:PID.
    EXPECT_EQ(r.out, "QZP8479DN 0EFD:0120\n");
}

TEST(Launcher, RefusesBadSetups)
{
    // Malformed printer specs, --do lines the launcher cannot carry out and an unknown option;
    // each must stop the launcher before it runs /bin/true.
    const std::vector<std::vector<std::string>> bad = {
        {"--printer", "pid=zz"},
        {"--printer", "vid=0efd"},
        {"--printer", "pid=0159,layout=07:xyz"},
        {"--do", "answer 9 Status? 0001"},
        {"--do", "frobnicate 1"},
        {"--bogus"},
    };
    for (const auto &args : bad) {
        std::vector<std::string> argv = {MORV_USBSIM_RUN};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--", "/bin/true"});
        // Status 125 marks a setup the launcher refused, distinct from the program's own exit
        // statuses.
        EXPECT_EQ(runProcess(argv).status, 125) << args.front() << " " << args.back();
    }
}

TEST(LauncherControl, ChangesThePrintersWhileItRuns)
{
    LauncherProcess sim(setup({"QZP7494DN"}));
    // List entries read printer id, VID, PID and plug state.
    EXPECT_EQ(sim.query("list"), Words{"1:0EFD:0159:plugged"});
    EXPECT_EQ(sim.command("answer 1 Status? 0001,00"), "ok");

    ProcessResult r = tool(sim, {"send", "Status?"});
    EXPECT_NE(r.out.find("answer: 0001,00\n"), std::string::npos) << r.out << r.err;

    EXPECT_EQ(sim.command("answer 1 Status? 3012,01"), "ok");
    r = tool(sim, {"send", "Status?"});
    EXPECT_NE(r.out.find("answer: 3012,01\n"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(sim.query("commands 1"), (Words{"Status?", "Status?"}));
    EXPECT_EQ(sim.query("count 1 Status?"), Words{"2"});
    // handles=0 is awaited because the tool's closed handle reaches the printer late.
    EXPECT_TRUE(eventuallyReplies(sim, "state 1", {"plugged", "claimed=-", "detached=-", "handles=0"}));

    EXPECT_EQ(sim.command("driver 1 usblp"), "ok");
    EXPECT_EQ(tool(sim, {"send", "Status?"}).status, 0);
    // After usblp is bound, running the tool leaves the state at detached=0.
    EXPECT_TRUE(eventuallyReplies(sim, "state 1", {"plugged", "claimed=-", "detached=0", "handles=0"}));

    EXPECT_EQ(sim.command("unplug 1"), "ok");
    EXPECT_EQ(tool(sim, {"list"}).out, "");
    EXPECT_EQ(sim.query("list"), Words{"1:0EFD:0159:unplugged"});
    EXPECT_EQ(sim.command("replug 1"), "ok");
    EXPECT_EQ(tool(sim, {"list"}).out, "QZP7494DN 0EFD:0159\n");

    EXPECT_EQ(sim.query("plug QZP847DN"), Words{"2"});
    // Either order is accepted because the order depends on libusb's enumeration.
    const std::string listed = tool(sim, {"list"}).out;   // in libusb's order
    EXPECT_TRUE(listed == "QZP7494DN 0EFD:0159\nQZP847DN 0EFD:0042\n" ||
                listed == "QZP847DN 0EFD:0042\nQZP7494DN 0EFD:0159\n")
        << listed;

    EXPECT_EQ(sim.command("quit"), "ok");
    EXPECT_EQ(sim.wait(10000), 0);
}

TEST(LauncherControl, ReportsBadCommands)
{
    LauncherProcess sim(setup({"QZP7494DN"}));
    // Every bad line must get a reply that starts with "error ", and the control channel must
    // still answer "ok" afterwards.
    for (const char *line : {"unplug 7", "silent 1 maybe", "answer 1", "accept 1 lots", "silence 1 some", "nonsense",
                             "answer 1 \\xZZ 1"})
        EXPECT_EQ(sim.command(line).rfind("error ", 0), 0u) << line;
    EXPECT_EQ(sim.command("silent 1 on"), "ok");   // still serving
}

TEST(LauncherControl, ProgramSeesChangesMadeWhileItRuns)
{
    // The program polls the printer until it reports 0003,00.
    const std::string script = "i=0; while [ $i -lt 400 ]; do "
                               "case \"$(\"$0\" send Status? 2>/dev/null)\" in *0003,00*) exit 0;; esac; "
                               "i=$((i+1)); sleep 0.05; done; exit 1";
    // With sh -c, the argument after the script becomes $0, so the script runs the tool as "$0"
    // and polls up to 400 times, 0.05 s apart.
    LauncherProcess sim(setup({"QZP7494DN"}, {"/bin/sh", "-c", script, MORV_USB_TOOL}));
    bool polled = false;
    // Waits until the program has sent at least one Status?, so the answer is changed while it is
    // already polling; a failed query yields an empty result and counts as not yet polled.
    for (int i = 0; i < 400 && !polled; ++i) {
        const auto count = sim.query("count 1 Status?");
        polled = count && count->front() != "0";
        if (!polled)
            usleep(20000);
    }
    ASSERT_TRUE(polled);
    // wait(0) returning no status shows the program is still running before the answer changes.
    EXPECT_EQ(sim.wait(0), std::nullopt);
    EXPECT_EQ(sim.command("answer 1 Status? 0003,00"), "ok");
    EXPECT_EQ(sim.wait(20000), 0);
}

TEST(LauncherControl, TerminationEndsTheProgramAndRemovesTheBus)
{
    LauncherProcess sim(setup({"QZP7494DN"}, {"/bin/sleep", "30"}));
    // The bus's root directory must exist while the launcher runs and be gone after SIGTERM ends
    // it.
    const auto root = sim.query("root");
    ASSERT_TRUE(root && root->size() == 1);
    EXPECT_TRUE(fs::exists(root->front()));
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(10000), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(root->front()));
}

// A bus whose owner died by a signal leaves its testbed behind; the next
// launcher removes it, and nothing that belongs to a live process.
TEST(LauncherCleanup, RemovesTestbedsOfDeadOwnersOnly)
{
    const char *tmp = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    const fs::path base = tmp && *tmp ? tmp : "/tmp";
    // The owner mark comes last, as with a real bus: launchers running in
    // parallel may sweep the directory as soon as it is marked.
    auto makeTestbed = [&](long ownerPid) {
        std::string pattern = (base / "umockdev.morvtestXXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path dir(pattern);
        fs::create_directories(dir / "sys/bus/usb/devices");
        // Writing the mark under a temporary name and then renaming it makes the mark appear
        // complete or not at all, as a rename within one filesystem is atomic under POSIX.
        std::ofstream(dir / "owner.tmp") << ownerPid << "\n";
        fs::rename(dir / "owner.tmp", dir / ".morv-usbsim-owner");
        return dir;
    };
    const fs::path dead = makeTestbed(2147483600L);   // beyond any pid_max
    const fs::path alive = makeTestbed(getpid());
    // Running any program makes the launcher sweep leftover testbeds before it starts.
    EXPECT_EQ(runProcess({MORV_USBSIM_RUN, "--", "/bin/true"}).status, 0);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    // The live owner's testbed was left in place by the launcher, so the test removes it itself.
    fs::remove_all(alive);
}

}  // namespace
}  // namespace usbtest
