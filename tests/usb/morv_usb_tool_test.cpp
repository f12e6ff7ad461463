// The support tool morv-usb, run by the launcher against emulated printers.
#include "process_runner.h"

#include <gtest/gtest.h>

namespace usbtest {
namespace {

struct ToolCase {
    // The case name, which is also used as the gtest test name.
    const char *name;
    // Each entry is passed after its own --printer option.
    std::vector<std::string> printers;   // --printer descriptions
    // Each entry is passed after its own --do option.
    std::vector<std::string> setup;      // --do commands
    // Arguments handed to the tool after the "--" separator.
    std::vector<std::string> toolArgs;
    // Expected exit status of the whole run.
    int status;
    std::vector<std::string> stdoutLines;   // each a whole line of standard output
    std::string stderrText;                 // contained in standard error
};

void PrintTo(const ToolCase &c, std::ostream *os)
{
    *os << c.name;
}

class Tool : public ::testing::TestWithParam<ToolCase> {};

// Builds one launcher command line: MORV_USBSIM_RUN, then "--printer p" for each printer, "--do d"
// for each setup command, "--", MORV_USB_TOOL and the tool arguments. For SendsAndShowsTheAnswer
// this is: launcher --printer QZP7494DN --do "answer 1 Status? 0001,00" -- tool send Status?.
TEST_P(Tool, PrintsAndExitsAsDocumented)
{
    const ToolCase &c = GetParam();
    std::vector<std::string> argv = {MORV_USBSIM_RUN};
    for (const std::string &p : c.printers)
        argv.insert(argv.end(), {"--printer", p});
    for (const std::string &d : c.setup)
        argv.insert(argv.end(), {"--do", d});
    argv.insert(argv.end(), {"--", MORV_USB_TOOL});
    argv.insert(argv.end(), c.toolArgs.begin(), c.toolArgs.end());

    const ProcessResult r = runProcess(argv);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string &line : c.stdoutLines)
        EXPECT_NE(("\n" + r.out).find("\n" + line + "\n"), std::string::npos) << line << " not in\n" << r.out;
    // An empty stderrText is found in any text, so "" sets no requirement on standard error.
    EXPECT_NE(r.err.find(c.stderrText), std::string::npos) << c.stderrText << " not in\n" << r.err;
}

// The C++ literal keeps the backslashes as text. ShowsRawBytesInHex expects the same twelve bytes
// back in its hex line, with none shown as text in the answer line.
const char kAddress[] = "answer 1 CheckIP? \\xC0\\xA8\\x07\\x14\\xFF\\xFF\\xFF\\x00\\xC0\\xA8\\x07\\x01";

// The exit statuses used across these cases: 0 success, 1 bad usage, 2 no usable or known printer,
// 3 failed write, 4 no answer. --pid takes hex with or without "0x": 0x0042 selects the QZP847DN,
// printer 1, which answers 0002,00.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tool,
    ::testing::Values(
        ToolCase{"SendsAndShowsTheAnswer", {"QZP7494DN"}, {"answer 1 Status? 0001,00"}, {"send", "Status?"}, 0,
                 {"sent: Status?", "answer: 0001,00", "hex: 30 30 30 31 2C 30 30",
                  " initDevice VID is:  EFD ,PID is:  159 interfaceNumber is 0"},
                 "readCmdBulk lenght is :7"},
        ToolCase{"ShowsRawBytesInHex", {"QZP7494DN"}, {kAddress}, {"send", "CheckIP?"}, 0,
                 {"answer: ............", "hex: C0 A8 07 14 FF FF FF 00 C0 A8 07 01"}, ""},
        ToolCase{"SendsSeveralCommands", {"QZP847DN"}, {"script 1 Status? 0001,00 3012,01"},
                 {"send", "Status?", "Status?"}, 0, {"answer: 0001,00", "answer: 3012,01"}, ""},
        ToolCase{"ListsSupportedPrintersOnly", {"QZP847DN", "pid=0091", "pid=0159,vid=04b8", "QZP7494DN"}, {},
                 {"list"}, 0, {"QZP847DN 0EFD:0042", "QZP7494DN 0EFD:0159"}, ""},
        ToolCase{"PicksThePrinterByModel", {"QZP847DN", "QZP7494DN"},
                 {"answer 1 Status? 0002,00", "answer 2 Status? 0001,00"}, {"--model", "QZP7494DN", "send", "Status?"},
                 0, {"answer: 0001,00"}, ""},
        ToolCase{"PicksThePrinterByProductId", {"QZP847DN", "QZP7494DN"},
                 {"answer 1 Status? 0002,00", "answer 2 Status? 0001,00"}, {"--pid", "0x0042", "send", "Status?"}, 0,
                 {"answer: 0002,00"}, ""},
        ToolCase{"SendsWithoutReading", {"QZP7494DN"}, {"silent 1 on"}, {"--no-answer", "send", "Event=StartOfJob;"},
                 0, {"sent: Event=StartOfJob;"}, ""},
        ToolCase{"SilentPrinter", {"QZP7494DN"}, {"silent 1 on"}, {"send", "Status?"}, 4, {},
                 "no answer to \"Status?\" (254)"},
        ToolCase{"ShortWrite", {"QZP7494DN"}, {"accept 1 3"}, {"send", "Status?"}, 3, {}, "write of \"Status?\" failed (253)"},
        ToolCase{"InterfaceHeldElsewhere", {"QZP7494DN"}, {"busy 1 on"}, {"send", "Status?"}, 2, {},
                 "cannot open 0EFD:0159 (255)"},
        ToolCase{"KernelDriverBound", {"QZP7494DN"}, {"driver 1 usblp"}, {"send", "Status?"}, 0, {"answer: 0001"},
                 "kernel driver is active"},
        ToolCase{"NoPrinter", {}, {}, {"send", "Status?"}, 2, {}, "no supported printer is connected"},
        ToolCase{"ChecksAFreePrinter", {"QZP7494DN"}, {}, {"check", "--pid", "0159"}, 0,
                 {"device 0EFD:0159: present", "interface: free"}, ""},
        ToolCase{"ChecksAHeldPrinter", {"QZP7494DN"}, {"busy 1 on"}, {"check", "--model", "QZP7494DN"}, 0,
                 {"device 0EFD:0159: present", "interface: busy"}, ""},
        ToolCase{"ChecksAMissingPrinter", {}, {}, {"check", "--pid", "0159"}, 2,
                 {"device 0EFD:0159: absent", "interface: no device"}, ""},
        ToolCase{"UnknownModel", {"QZP7494DN"}, {}, {"--model", "QZP7491DN", "send", "Status?"}, 2, {},
                 "unknown model: QZP7491DN"},
        ToolCase{"SendWithoutText", {}, {}, {"send"}, 1, {}, "send needs at least one command text"},
        ToolCase{"UnknownCommand", {}, {}, {"reset"}, 1, {}, "unknown command: reset"},
        ToolCase{"BadProductId", {}, {}, {"--pid", "xyz", "list"}, 1, {}, "not a hex USB ID: xyz"},
        ToolCase{"Help", {}, {}, {"--help"}, 0,
                 {"Usage: morv-usb COMMAND [OPTIONS] [TEXT...]"}, ""}),
    [](const ::testing::TestParamInfo<ToolCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace usbtest
