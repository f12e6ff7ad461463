/*
 * Carries out the control words for a PrinterModel's fingerprint module and red offsets.
 * runModuleCommand joins the first two words into a key and runs the matching lambda from a table
 * built once. The lambdas read further words through word, number and onOff, which throw
 * std::invalid_argument on a missing or malformed word. Setting commands return an empty text, and
 * the "show" commands return a one-line summary.
 */
#include "module_commands.h"

#include "printer_model.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>

namespace printersim {

namespace {

// This order is the order of the "offsets show" output.
const char *const kOffsetPrefixes[] = {"RedFeedOffSet=",     "RedScanOffSet=",    "B5RedFeedOffSet=",
                                       "B5RedScanOffSet=",   "C16KRedFeedOffSet=", "C16KRedScanOffSet="};

const std::string &word(const std::vector<std::string> &words, std::size_t i)
{
    // A missing word throws instead of reading past the end.
    if (words.size() <= i)
        throw std::invalid_argument("missing argument");
    return words[i];
}

bool onOff(const std::string &value)
{
    if (value != "on" && value != "off")
        throw std::invalid_argument("expected on or off: " + value);
    return value == "on";
}

double number(const std::string &text)
{
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "5" and "1e3" pass, while "5x" and "" throw. strtod also
    // skips leading whitespace.
    if (text.empty() || *end != '\0')
        throw std::invalid_argument("not a number: " + text);
    return v;
}

using Words = std::vector<std::string>;
using Action = std::function<std::string(PrinterModel &, const Words &)>;

const std::map<std::string, Action> &actions()
{
    // The function-local static table is built on first use and then shared by every call.
    static const std::map<std::string, Action> table = {
        {"finger names", [](PrinterModel &m, const Words &w) {
             // The names start at word 2, so "finger names" on its own empties the store.
             m.fingerprint().setNames({w.begin() + 2, w.end()});
             return std::string();
         }},
        {"finger sensor", [](PrinterModel &m, const Words &w) {
             // At least one step is required; an empty script would otherwise turn into {"ok"} in
             // setSensor.
             word(w, 2);
             m.fingerprint().setSensor({w.begin() + 2, w.end()});
             return std::string();
         }},
        {"finger start", [](PrinterModel &m, const Words &w) {
             m.fingerprint().setStartAnswer(word(w, 2));
             return std::string();
         }},
        {"finger owner", [](PrinterModel &m, const Words &w) {
             const std::string &name = word(w, 2);
             // "stranger" becomes an empty owner, which matches no stored name.
             m.fingerprint().setFingerOwner(name == "stranger" ? std::string() : name);
             return std::string();
         }},
        {"finger capacity", [](PrinterModel &m, const Words &w) {
             const double k = number(word(w, 2));
             if (k < 0)
                 throw std::invalid_argument("expected a count");
             // A fraction is truncated, so 2.7 allows 2 names.
             m.fingerprint().setCapacity(static_cast<std::size_t>(k));
             return std::string();
         }},
        {"finger cancel", [](PrinterModel &m, const Words &) {
             m.fingerprint().cancelOperation();
             return std::string();
         }},
        {"finger show", [](PrinterModel &m, const Words &) {
             std::string names;
             for (const std::string &n : m.fingerprint().names())
                 names += (names.empty() ? "" : ",") + n;
             const auto on = m.fingerprint().functionOn();
             // For example, "names=A,B switch=- busy=0" before the switch was ever set.
             return "names=" + names + " switch=" + (on ? (*on ? "on" : "off") : "-") +
                    " busy=" + (m.fingerprint().busy() ? "1" : "0");
         }},
        {"offsets set", [](PrinterModel &m, const Words &w) {
             const std::string &prefix = word(w, 2);
             // The prefix must be one of the known names including its '=', since value() is empty
             // for any other.
             if (!m.redOffsets().value(prefix))
                 throw std::invalid_argument("unknown offset: " + prefix);
             m.redOffsets().set(prefix, number(word(w, 3)));
             return std::string();
         }},
        {"offsets refuse", [](PrinterModel &m, const Words &w) {
             m.redOffsets().refuse(onOff(word(w, 2)));
             return std::string();
         }},
        {"offsets report", [](PrinterModel &m, const Words &w) {
             const std::string &text = word(w, 2);
             // "none" goes back to the computed "monitor?" answer.
             m.redOffsets().setReport(text == "none" ? std::nullopt : std::optional<std::string>(text));
             return std::string();
         }},
        {"offsets show", [](PrinterModel &m, const Words &) {
             std::string out;
             for (const char *prefix : kOffsetPrefixes) {
                 char value[32];
                 // %g prints 5 as "5" and 0.5 as "0.5". A missing value shows as 0.
                 std::snprintf(value, sizeof value, "%g", m.redOffsets().value(prefix).value_or(0));
                 out += (out.empty() ? "" : " ") + std::string(prefix) + value;
             }
             return out;
         }},
    };
    return table;
}

}  // namespace

std::string runModuleCommand(PrinterModel &model, const std::vector<std::string> &words)
{
    // word() throws on fewer than two words before the lookup, so the indexing in the error
    // message below stays in range.
    const auto action = actions().find(word(words, 0) + " " + word(words, 1));
    if (action == actions().end())
        throw std::invalid_argument("unknown request: " + words[0] + " " + words[1]);
    return action->second(model, words);
}

}  // namespace printersim
