// morv-usb: a support tool that talks to a printer on USB through the same
// link as the status monitor and the settings tool.
//
//   morv-usb list
//   morv-usb check [--model NAME | --pid ID]
//   morv-usb send [--model NAME | --pid ID] "Status?" ...
#include "morv_usb_format.h"
#include "usb_communicate.h"
#include "usb_models.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// These values are the exit statuses listed in the usage text, and main returns them unchanged.
// kNoPrinter also covers a printer that is found but cannot be opened.
enum ExitCode { kSuccess = 0, kUsage = 1, kNoPrinter = 2, kWriteFailed = 3, kNoAnswer = 4 };

// Answers of the printer are short; one read takes at most this much, and
// the buffer keeps one byte more for the terminating zero.
constexpr std::uint32_t kAnswerCapacity = 4096;

// Goes to standard output for --help, which exits with 0, and to standard error after every usage
// error.
const char kUsageText[] =
    "Usage: morv-usb COMMAND [OPTIONS] [TEXT...]\n"
    "Talks to a MORV printer on USB the way the status monitor and the settings tool do.\n"
    "\n"
    "Commands:\n"
    "  list            list the connected supported printers (model, vendor:product)\n"
    "  check           tell whether the printer is on the bus and its interface is free\n"
    "  send TEXT...    send each TEXT as one command and print the answer as text and hex\n"
    "\n"
    "Options:\n"
    "  --model NAME    the printer to use, by model name (\"QZP7494DN\")\n"
    "  --pid ID        the printer to use, by USB product ID in hex (\"0159\")\n"
    "  --vid ID        USB vendor ID in hex (default 0EFD)\n"
    "  --no-answer     send without reading answers (settings and events)\n"
    "  -h, --help      show this help\n"
    "\n"
    "Without --model or --pid the first connected supported printer is used.\n"
    "Diagnostics of the link go to standard error.\n"
    "Exit status: 0 success, 1 usage error, 2 no printer or it cannot be opened,\n"
    "3 the write failed, 4 the printer did not answer.\n";

// Filled by parseArguments. vid starts at the shared vendor ID, and texts holds every word after
// the command.
struct Options {
    std::string command;
    std::optional<std::string> model;
    std::optional<std::uint16_t> pid;
    std::uint16_t vid = morv::usb::kVendorId;
    bool readAnswers = true;
    std::vector<std::string> texts;
};

int usageError(const std::string &why)
{
    std::fprintf(stderr, "morv-usb: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
}

// Parses the command line; returns an exit code when the program should stop.
std::optional<int> parseArguments(int argc, char **argv, Options &options)
{
    // Options may appear anywhere. The first word that is not an option is the command, and each
    // later word is one text. An option that needs a value but ends the line falls through to the
    // unknown-option branch: "send --model" gives "unknown option or missing value: --model".
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsageText, stdout);
            return kSuccess;
        } else if (arg == "--model" && hasValue) {
            options.model = argv[++i];
        } else if ((arg == "--pid" || arg == "--vid") && hasValue) {
            // argv[++i] consumes the value, so the error message below shows the value and not the
            // option.
            const auto id = morv::usb::parseUsbId(argv[++i]);
            if (!id)
                return usageError("not a hex USB ID: " + std::string(argv[i]));
            if (arg == "--pid")
                options.pid = *id;
            else
                options.vid = *id;
        } else if (arg == "--no-answer") {
            options.readAnswers = false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option or missing value: " + arg);
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.texts.push_back(arg);
        }
    }
    // These checks run after the whole line is read, so -h works even without a command.
    if (options.command != "list" && options.command != "check" && options.command != "send")
        return usageError(options.command.empty() ? "no command given" : "unknown command: " + options.command);
    if (options.command == "send" && options.texts.empty())
        return usageError("send needs at least one command text");
    if (options.command != "send" && !options.texts.empty())
        return usageError("unexpected argument: " + options.texts.front());
    return std::nullopt;
}

// Sets VID and PID on the link from the options, or from the first connected
// supported printer.  False when there is nothing to talk to.
bool selectPrinter(const Options &options, usb_communicate &link)
{
    // The vendor ID always comes from the options. --pid takes precedence over --model when both
    // are given.
    link.VID = options.vid;
    if (options.pid) {
        link.PID = *options.pid;
        return true;
    }
    if (options.model) {
        for (auto row = link.modelTable.constBegin(); row != link.modelTable.constEnd(); ++row) {
            // Names are compared exactly, so "qzp7494dn" is an unknown model. The result is exit
            // status 2, not a usage error.
            if (row.value() == QString::fromStdString(*options.model)) {
                link.PID = row.key();
                return true;
            }
        }
        std::fprintf(stderr, "morv-usb: unknown model: %s\n", options.model->c_str());
        return false;
    }
    // getConnectedDevices matches only kVendorId, whatever --vid says. The first name in bus order
    // is mapped back to its product ID through the model table.
    const QStringList connected = link.getConnectedDevices();
    if (connected.isEmpty()) {
        std::fprintf(stderr, "morv-usb: no supported printer is connected\n");
        return false;
    }
    link.PID = link.modelTable.key(connected.first());
    return true;
}

int listPrinters(usb_communicate &link)
{
    // The vendor ID printed is always kVendorId. An empty bus prints nothing and still succeeds.
    for (const QString &model : link.getConnectedDevices())
        std::printf("%s %04X:%04X\n", qPrintable(model), morv::usb::kVendorId, link.modelTable.key(model));
    return kSuccess;
}

int checkPrinter(usb_communicate &link)
{
    // Both tests use their own libusb contexts. A slot of -1 means the device could not be opened.
    const bool present = link.checkUSBDevice();
    const int slot = link.checkUsbSlot();
    std::printf("device %04X:%04X: %s\n", link.VID, link.PID, present ? "present" : "absent");
    std::printf("interface: %s\n", slot == 1 ? "free" : slot == 0 ? "busy" : "no device");
    // Only presence decides the status, so a busy interface still exits with 0.
    return present ? kSuccess : kNoPrinter;
}

int sendCommands(const Options &options, usb_communicate &link)
{
    // initDevice finds the printer interface and its endpoints before claiming the interface, so
    // the values set in main are replaced here.
    const int opened = link.initDevice();
    if (opened != usb_communicate::kOk) {
        std::fprintf(stderr, "morv-usb: cannot open %04X:%04X (%d)\n", link.VID, link.PID, opened);
        return kNoPrinter;
    }
    for (const std::string &text : options.texts) {
        std::vector<unsigned char> command(text.begin(), text.end());
        // Each text is sent as its bare bytes, with no terminator. After a failed write the link
        // is already released, so this path does not call releaseDevice.
        const int sent = link.sendCmd(command.data(), static_cast<std::uint32_t>(command.size()));
        if (sent != usb_communicate::kOk) {
            std::fprintf(stderr, "morv-usb: write of \"%s\" failed (%d)\n", text.c_str(), sent);
            return kWriteFailed;
        }
        std::printf("sent: %s\n", text.c_str());
        if (!options.readAnswers)
            continue;
        // One byte more than the capacity, so the zero still fits after a full 4096-byte answer.
        unsigned char answer[kAnswerCapacity + 1];
        const int received = link.readCmdBulk(answer, kAnswerCapacity);
        // A failed read returns the positive code kReadFailed, so it is tested beside the
        // zero-or-negative case. An empty answer also counts as no answer.
        if (received <= 0 || received == usb_communicate::kReadFailed) {
            std::fprintf(stderr, "morv-usb: no answer to \"%s\" (%d)\n", text.c_str(), received);
            link.releaseDevice();
            return kNoAnswer;
        }
        answer[received] = 0;
        const auto n = static_cast<std::size_t>(received);
        std::printf("answer: %s\n", morv::usb::printableText(answer, n).c_str());
        std::printf("hex: %s\n", morv::usb::hexBytes(answer, n).c_str());
    }
    link.releaseDevice();
    return kSuccess;
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (const auto stop = parseArguments(argc, argv, options))
        return *stop;

    usb_communicate link;
    // Discovery overwrites these with the printer's own interface.
    link.interfaceNumber = 0;
    link.writeEndpoint = 0x01;
    link.readEndpoint = 0x81;
    // Listing needs no printer selected, so it returns before selectPrinter.
    if (options.command == "list")
        return listPrinters(link);
    if (!selectPrinter(options, link))
        return kNoPrinter;
    // parseArguments accepts only list, check and send, so every other command reaching this line
    // is send.
    int status = options.command == "check" ? checkPrinter(link) : sendCommands(options, link);
    std::fflush(stdout);
    return status;
}
