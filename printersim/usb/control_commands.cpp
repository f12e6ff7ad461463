/*
 * Interprets text control lines for an emulated USB bus. runControlCommand unescapes the words of
 * a line, looks the first one up in a static handler table, and wraps the result as "ok ..." or
 * "error ...". Handlers read their arguments through Request, whose accessors throw
 * invalid_argument on a missing or malformed word, so such failures become an error reply. Most
 * handlers act on one printer's PrinterModel, or edit its UsbBehaviour by read-modify-write. plug
 * takes either a known model name or comma-separated key=value items.
 */
#include "control_commands.h"

#include "module_commands.h"
#include "preload.h"
#include "printer_model.h"
#include "text_escapes.h"
#include "usb_bus.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace printersim::usb {

namespace {

// Product IDs of the supported models, for descriptions given by model name.  The
// simulator keeps its own copy: it plays the printers, and must not take
// their IDs from the link it is testing.
const std::pair<const char *, std::uint16_t> kModels[] = {
    {"QZP749DN", 0x0032},  {"QZP7494DN", 0x0159}, {"QZP7497DN", 0x005D},  {"QZP7499DN", 0x0114},
    {"QZP7492DN", 0x0160}, {"QZP7496DN", 0x0161}, {"QZP7498DN", 0x0162},  {"QZP7493DN", 0x0163},
    {"QZP7495DN", 0x0164}, {"QZP7490DN", 0x0165}, {"QZP749PC7", 0x011E},  {"QZP749PC9", 0x001B},
    {"QZP844DN", 0x0169},  {"QZP8477DN", 0x005E}, {"QZP8479DN", 0x0120}, {"QZP847DN-M", 0x0166},
    {"QZP847DN-P", 0x0167}, {"QZP847DN", 0x0042},
};

// The whole text must be hexadecimal; empty text, trailing characters or a value above max give
// nullopt. strtoul with base 16 also accepts a "0x" prefix. A leading minus wraps to a huge value
// that max rejects.
std::optional<unsigned> hexValue(const std::string &text, unsigned max)
{
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0' || value > max)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

struct Request {
    EmulatedUsbBus &bus;
    std::vector<std::string> words;   // unescaped, words[0] is the command

    // The printer number is words[1] by default and must be a positive decimal integer filling the
    // whole word. "0", "-2" and "3a" all throw.
    int printer(std::size_t index = 1) const
    {
        if (words.size() <= index)
            throw std::invalid_argument("missing printer number");
        char *end = nullptr;
        const long id = std::strtol(words[index].c_str(), &end, 10);
        if (*end != '\0' || id <= 0)
            throw std::invalid_argument("not a printer number: " + words[index]);
        return static_cast<int>(id);
    }
    const std::string &word(std::size_t index) const
    {
        if (words.size() <= index)
            throw std::invalid_argument("missing argument");
        return words[index];
    }
    bool onOff(std::size_t index) const
    {
        const std::string &value = word(index);
        if (value != "on" && value != "off")
            throw std::invalid_argument("expected on or off: " + value);
        return value == "on";
    }
    // Copies the printer's behaviour, lets change edit the copy, and stores it back. One handler
    // thus changes its own field and keeps the others as they were.
    void changeBehaviour(const std::function<void(UsbBehaviour &)> &change) const
    {
        const int id = printer();
        UsbBehaviour behaviour = bus.behaviour(id);
        change(behaviour);
        bus.setBehaviour(id, behaviour);
    }
};

// A std::set yields ascending values, e.g. "1,3". An empty set gives "-", so the reply word is
// never empty.
std::string joinSet(const std::set<int> &values)
{
    std::string out;
    for (int v : values)
        out += (out.empty() ? "" : ",") + std::to_string(v);
    return out.empty() ? "-" : out;
}

using Handler = std::function<std::string(const Request &)>;

// "finger N ..." and "offsets N ...": the printer's modules (module_commands.h).
std::string moduleCommand(const Request &r)
{
    // Removes the printer number so the module command sees the same words as from the command
    // line: "finger 2 names A B" becomes "finger names A B".
    PrinterModel &model = r.bus.model(r.printer());
    std::vector<std::string> words = r.words;
    words.erase(words.begin() + 1);   // the printer number
    return runModuleCommand(model, words);
}

const std::map<std::string, Handler> &handlers()
{
    // Built once, on first use. help lists the keys in map order, which is alphabetical.
    static const std::map<std::string, Handler> table = {
        {"plug", [](const Request &r) {
             // The reply is "ok" followed by the number plug returns for the new printer.
             const auto device = parsePrinterDescription(r.word(1));
             if (!device)
                 throw std::invalid_argument("bad printer description: " + r.word(1));
             return std::to_string(r.bus.plug(*device));
         }},
        {"unplug", [](const Request &r) { r.bus.unplug(r.printer()); return std::string(); }},
        {"replug", [](const Request &r) { r.bus.replug(r.printer()); return std::string(); }},
        {"answer", [](const Request &r) {
             r.bus.model(r.printer()).setDefault(r.word(2), r.word(3));
             return std::string();
         }},
        {"script", [](const Request &r) {
             // Called only for its throw: a script needs at least one answer, taken from words 3
             // onward. The answers are not repeated once used up.
             r.word(3);
             r.bus.model(r.printer()).script(r.word(2), {r.words.begin() + 3, r.words.end()});
             return std::string();
         }},
        {"silent", [](const Request &r) { r.bus.model(r.printer()).goSilent(r.onOff(2)); return std::string(); }},
        {"silence", [](const Request &r) {
             // The count is decimal and may be 0. Trailing characters or a negative number throw.
             char *end = nullptr;
             const long k = std::strtol(r.word(2).c_str(), &end, 10);
             if (*end != '\0' || k < 0)
                 throw std::invalid_argument("expected a request count");
             r.bus.model(r.printer()).silence(static_cast<int>(k));
             return std::string();
         }},
        {"driver", [](const Request &r) {
             // "none" stores an empty driver name.
             const std::string name = r.word(2) == "none" ? "" : r.word(2);
             r.changeBehaviour([&](UsbBehaviour &b) { b.kernelDriver = name; });
             return std::string();
         }},
        {"detach", [](const Request &r) {
             // Only "ok" and "refused" are accepted; anything else throws before the behaviour is
             // touched.
             const bool refused = r.word(2) == "refused";
             if (!refused && r.word(2) != "ok")
                 throw std::invalid_argument("expected ok or refused");
             r.changeBehaviour([&](UsbBehaviour &b) { b.detachRefused = refused; });
             return std::string();
         }},
        {"busy", [](const Request &r) {
             const bool on = r.onOff(2);
             r.changeBehaviour([&](UsbBehaviour &b) { b.interfaceBusy = on; });
             return std::string();
         }},
        {"accept", [](const Request &r) {
             // "all" becomes the largest size_t; any other word must be a whole decimal byte
             // count.
             std::size_t limit = static_cast<std::size_t>(-1);
             if (r.word(2) != "all") {
                 char *end = nullptr;
                 limit = std::strtoul(r.word(2).c_str(), &end, 10);
                 if (*end != '\0')
                     throw std::invalid_argument("expected a byte count or all");
             }
             r.changeBehaviour([&](UsbBehaviour &b) { b.acceptLimit = limit; });
             return std::string();
         }},
        {"hang-writes", [](const Request &r) {
             const bool on = r.onOff(2);
             r.changeBehaviour([&](UsbBehaviour &b) { b.writesHang = on; });
             return std::string();
         }},
        {"unplug-after-write", [](const Request &r) {
             // Takes no on/off word; it only ever sets the flag.
             r.changeBehaviour([](UsbBehaviour &b) { b.unplugAfterWrite = true; });
             return std::string();
         }},
        {"commands", [](const Request &r) {
             std::string out;
             // Each command is escaped, so a command containing blanks stays one word of the
             // reply.
             for (const std::string &c : r.bus.model(r.printer()).commands())
                 out += (out.empty() ? "" : " ") + escapeWord(c);
             return out;
         }},
        {"count", [](const Request &r) {
             return std::to_string(r.bus.model(r.printer()).count(r.word(2)));
         }},
        {"state", [](const Request &r) {
             const int id = r.printer();
             UsbfsPrinter &usbfs = r.bus.usbfs(id);
             // The reply reads "plugged" or "unplugged", then the claimed and detached interface
             // numbers as joinSet lists and the count of open handles.
             return std::string(r.bus.isPlugged(id) ? "plugged" : "unplugged") +
                    " claimed=" + joinSet(usbfs.claimedInterfaces()) +
                    " detached=" + joinSet(usbfs.detachedInterfaces()) +
                    " handles=" + std::to_string(usbfs.openHandles());
         }},
        {"list", [](const Request &r) {
             std::string out;
             for (int id : r.bus.printers()) {
                 // Each row is "id:VVVV:PPPP:state", with the IDs as four upper-case hex digits.
                 // An int, two 16-bit IDs and "unplugged" fit well within 64 bytes.
                 char row[64];
                 const DeviceDescription &device = r.bus.device(id);
                 std::snprintf(row, sizeof row, "%d:%04X:%04X:%s", id, device.vendorId, device.productId,
                               r.bus.isPlugged(id) ? "plugged" : "unplugged");
                 out += (out.empty() ? "" : " ") + std::string(row);
             }
             return out;
         }},
        {"finger", moduleCommand},
        {"offsets", moduleCommand},
        {"root", [](const Request &r) { return escapeWord(r.bus.rootDir()); }},
        {"env", [](const Request &r) {
             // Each assignment is escaped as one word, so a directory or option with blanks is not
             // split.
             return escapeWord("LD_PRELOAD=" + preloadVariable()) + " " +
                    escapeWord("UMOCKDEV_DIR=" + r.bus.rootDir()) + " " +
                    escapeWord("ASAN_OPTIONS=" + asanOptionsVariable());
         }},
        {"help", [](const Request &) {
             std::string out;
             for (const auto &entry : handlers())
                 out += (out.empty() ? "" : " ") + entry.first;
             return out;
         }},
    };
    return table;
}

}  // namespace

// A known model name gives that model's description directly. Otherwise items such as
// "pid=1234,vid=abcd,command-ep=2" are read in turn. An item without '=', an unknown key, a bad
// hex value or an endpoint above 0xFF rejects the whole text.
std::optional<DeviceDescription> parsePrinterDescription(const std::string &text)
{
    for (const auto &model : kModels) {
        if (text == model.first)
            return DeviceDescription::printer(model.second);
    }
    DeviceDescription device;
    bool havePid = false;
    std::size_t start = 0;
    // Using <= lets an empty last item be seen, and it has no '=' and is refused. So "pid=1," and
    // an empty text both give nullopt.
    while (start <= text.size()) {
        // A layout has commas of its own and runs to the end of the text.
        const bool isLayout = text.compare(start, 7, "layout=") == 0;
        const auto end = isLayout ? text.size() : std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const auto equals = item.find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        if (key == "layout") {
            const auto layout = parseLayout(value);
            if (!layout)
                return std::nullopt;
            device.configurations = *layout;
            continue;
        }
        // Every other value is a 16-bit hex number; the endpoint keys narrow it to a byte.
        const auto number = hexValue(value, 0xFFFF);
        if (!number)
            return std::nullopt;
        if (key == "pid") {
            device.productId = static_cast<std::uint16_t>(*number);
            havePid = true;
        } else if (key == "vid") {
            device.vendorId = static_cast<std::uint16_t>(*number);
        } else if (key == "command-ep" && *number <= 0xFF) {
            device.commandEndpoint = static_cast<std::uint8_t>(*number);
        } else if (key == "answer-ep" && *number <= 0xFF) {
            device.answerEndpoint = static_cast<std::uint8_t>(*number);
        } else {
            return std::nullopt;
        }
    }
    // pid is required. Without a layout, the configurations default to those of the standard
    // printer with that pid.
    if (!havePid)
        return std::nullopt;
    if (device.configurations.empty())
        device.configurations = DeviceDescription::printer(device.productId).configurations;
    return device;
}

std::string runControlCommand(EmulatedUsbBus &bus, const std::string &line)
{
    // A word that fails to unescape rejects the whole line before any handler runs.
    Request request{bus, {}};
    for (const std::string &word : splitWords(line)) {
        const auto plain = unescapeWord(word);
        if (!plain)
            return "error bad escape in " + word;
        request.words.push_back(*plain);
    }
    if (request.words.empty())
        return "error empty command";
    const auto handler = handlers().find(request.words[0]);
    if (handler == handlers().end())
        return "error unknown command " + escapeWord(request.words[0]);
    // Exceptions derived from std::exception become "error <what>". An empty result gives a bare
    // "ok", anything else "ok <result>".
    try {
        const std::string result = handler->second(request);
        return result.empty() ? "ok" : "ok " + result;
    } catch (const std::exception &e) {
        return std::string("error ") + e.what();
    }
}

}  // namespace printersim::usb
