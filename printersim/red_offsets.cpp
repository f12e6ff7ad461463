/*
 * Answers the engine report and the six red-offset setting commands from a map of offsets keyed by
 * command prefix. The constructor gives every prefix an entry of 0. prefixOf recognises a setting
 * command; answer then parses its value and stores it. set, value, refuse and setReport let a test
 * seed or read the same state, each under the one mutex.
 */
#include "red_offsets.h"

#include <cstdio>
#include <cstdlib>

namespace printersim {

namespace {
// The six setting commands, and the "monitor?" field of those the engine
// reports.
struct Offset {
    const char *prefix;
    const char *field;   // nullptr: not reported
};
const Offset kOffsets[] = {
    {"RedFeedOffSet=", "redtopclip"},      {"RedScanOffSet=", "redleftclip"},
    {"B5RedFeedOffSet=", "B5redtopclip"},  {"B5RedScanOffSet=", "B5redleftclip"},
    {"C16KRedFeedOffSet=", nullptr},       {"C16KRedScanOffSet=", nullptr},
};
const char kMonitor[] = "monitor?";
const char kTaken[] = "0020";
const char kRefused[] = "0021";

// %g keeps the report short: 5 prints as "5", 2.5 as "2.5", and at most six significant digits are
// kept.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
}  // namespace

RedOffsets::RedOffsets()
{
    for (const Offset &o : kOffsets)
        offsets_[o.prefix] = 0;
}

std::optional<std::string> RedOffsets::prefixOf(const std::string &command)
{
    for (const Offset &o : kOffsets) {
        const std::string prefix = o.prefix;
        // The value may be just ";": "RedFeedOffSet=;" is recognised here and then refused by
        // answer, because its text is empty. A command without the final ';' is not recognised at
        // all.
        if (command.compare(0, prefix.size(), prefix) == 0 && command.size() > prefix.size() &&
            command.back() == ';')
            return prefix;
    }
    return std::nullopt;
}

bool RedOffsets::isRequest(const std::string &command)
{
    return prefixOf(command).has_value();
}

std::optional<std::string> RedOffsets::answer(const std::string &command)
{
    std::lock_guard<std::mutex> lock(mu_);
    // A report set by setReport wins. Otherwise only the four offsets with a field name appear:
    // right after construction
    // "fusertemp:180,redtopclip:0,redleftclip:0,B5redtopclip:0,B5redleftclip:0,pagecount:0".
    if (command == kMonitor) {
        if (report_)
            return *report_;
        // Other engine fields around the offsets, as a real report has them.
        std::string out = "fusertemp:180";
        for (const Offset &o : kOffsets)
            if (o.field)
                out += std::string(",") + o.field + ":" + number(offsets_[o.prefix]);
        return out + ",pagecount:0";
    }
    const auto prefix = prefixOf(command);
    if (!prefix)
        return std::nullopt;
    // Strips the prefix and the final ';': "RedFeedOffSet=5;" gives "5". strtod must use the whole
    // text, so "5x" is refused. A refused command leaves the stored offset unchanged.
    const std::string text = command.substr(prefix->size(), command.size() - prefix->size() - 1);
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (refused_ || text.empty() || *end != '\0')
        return std::string(kRefused);
    offsets_[*prefix] = v;
    return std::string(kTaken);
}

void RedOffsets::set(const std::string &prefix, double value)
{
    std::lock_guard<std::mutex> lock(mu_);
    offsets_[prefix] = value;
}

std::optional<double> RedOffsets::value(const std::string &prefix) const
{
    std::lock_guard<std::mutex> lock(mu_);
    auto it = offsets_.find(prefix);
    return it == offsets_.end() ? std::nullopt : std::optional<double>(it->second);
}

void RedOffsets::refuse(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    refused_ = on;
}

void RedOffsets::setReport(std::optional<std::string> report)
{
    std::lock_guard<std::mutex> lock(mu_);
    report_ = std::move(report);
}

}  // namespace printersim
