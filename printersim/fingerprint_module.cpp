/*
 * Simulates the fingerprint module as a small state machine guarded by one mutex. answer sorts
 * each command into one of four kinds: the list, the switch, a start of an operation, or a
 * "Status?" poll. start keeps the operation only when its start answer means waiting or deleting,
 * and then loads a fresh copy of the sensor script into steps_. Each poll consumes steps until a
 * final one, which is returned as written, or for "ok" is applied by succeed to the stored names.
 * The scripting setters change the store, the sensor script, the next start answer and the finger
 * owner between polls.
 */
#include "fingerprint_module.h"

#include <algorithm>

namespace printersim {

namespace {
const char kRegister[] = "RegisterFinger=";
const char kDeleteOne[] = "DeleteSingleFinger=";
const char kIdentify[] = "IdentifyFinger?";
const char kDeleteAll[] = "DeleteAllFinger?";
const char kList[] = "FingerName?";
const char kStatus[] = "Status?";
const char kOk[] = "ok";

bool startsWith(const std::string &s, const char *prefix)
{
    // A command shorter than the prefix simply compares unequal; compare at position 0 never
    // throws.
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The NAME of "PREFIX" + NAME + ";", or nullopt.
std::optional<std::string> argumentOf(const std::string &command, const char *prefix)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    // For example, "RegisterFinger=Ann;" gives "Ann". The prefix alone is rejected, while
    // "RegisterFinger=;" yields an empty name.
    if (!startsWith(command, prefix) || command.size() <= n || command.back() != ';')
        return std::nullopt;
    return command.substr(n, command.size() - n - 1);
}

// Steps after which the sensor keeps reporting: the operation goes on.
bool isFinal(const std::string &step)
{
    // Non-final steps repeat while they are the last one in the script.
    return step != "6002" && step != "6244" && step != "0001";
}
}  // namespace

// The default script waits once and then succeeds.
FingerprintModule::FingerprintModule() : sensor_{"6002", kOk} {}

bool FingerprintModule::isRequest(const std::string &command)
{
    // Only the two named forms are matched here. The other module requests end in '?' and are
    // caught that way by PrinterModel::isRequest.
    return argumentOf(command, kRegister) || argumentOf(command, kDeleteOne);
}

std::optional<std::string> FingerprintModule::answer(const std::string &command)
{
    std::lock_guard<std::mutex> lock(mu_);
    if (command == kStatus)
        return op_ == Op::None ? std::nullopt : std::optional<std::string>(poll());
    if (command == kList) {
        std::string list;
        for (const std::string &name : names_)
            list += (list.empty() ? "" : "-") + name;
        return "6007:" + list + ";";
    }
    if (command == "StartFinger=On;" || command == "StartFinger=Off;") {
        functionOn_ = command == "StartFinger=On;";
        // An engaged empty string means the command is taken but gets no answer.
        return std::string();
    }
    if (auto name = argumentOf(command, kRegister))
        return start(Op::Register, *name, names_.size() >= capacity_ ? "6022" : "6002");
    if (command == kIdentify)
        return start(Op::Identify, "", "6002");
    if (auto name = argumentOf(command, kDeleteOne))
        return start(Op::DeleteOne, *name, "6180");
    if (command == kDeleteAll)
        return start(Op::DeleteAll, "", names_.empty() ? "6021" : "6180");
    return std::nullopt;
}

std::string FingerprintModule::start(Op op, const std::string &name, const std::string &computed)
{
    // A scripted start answer is used by whichever start command comes next, and then dropped.
    const std::string answer = startAnswer_.value_or(computed);
    startAnswer_.reset();
    // Only a printer that waits for a finger (registration, verification)
    // or has begun deleting has an operation under way; any other start
    // answer ends it at once.
    const bool deleting = op == Op::DeleteOne || op == Op::DeleteAll;
    // For example, a registration answered "6022" leaves no operation, so the following "Status?"
    // falls back to the printer.
    if (answer == (deleting ? "6180" : "6002")) {
        op_ = op;
        opName_ = name;
        // The steps are copied from the script, so the script itself stays for later operations.
        steps_.assign(sensor_.begin(), sensor_.end());
    } else {
        op_ = Op::None;
    }
    return answer;
}

std::string FingerprintModule::poll()
{
    // An empty queue is treated as "ok".
    std::string step = steps_.empty() ? std::string(kOk) : steps_.front();
    // Final steps are always consumed; the last non-final step is kept. With {"6002","ok"}, the
    // first poll gives "6002" and the second completes the operation. With {"0001"}, "0001"
    // repeats for good.
    if (steps_.size() > 1 || isFinal(step))
        steps_.pop_front();
    if (!isFinal(step))
        return step;
    const std::string answer = step == kOk ? succeed() : step;
    // Any final step ends the operation, whether it succeeded or not.
    op_ = Op::None;
    return answer;
}

std::string FingerprintModule::succeed()
{
    switch (op_) {
    case Op::Register:
        // A name that is already stored is not added again, yet the answer is still "6177".
        if (std::find(names_.begin(), names_.end(), opName_) == names_.end())
            names_.push_back(opName_);
        return "6177";
    case Op::Identify: {
        if (names_.empty())
            return "6021";
        // An owner set to "" is never among the names, so verification answers "6018".
        const std::string owner = owner_.value_or(names_.front());
        if (std::find(names_.begin(), names_.end(), owner) == names_.end())
            return "6018";
        return "6176:" + owner + ";";
    }
    case Op::DeleteOne: {
        if (names_.empty())
            return "6021";
        auto it = std::find(names_.begin(), names_.end(), opName_);
        if (it == names_.end())
            return "6096";
        names_.erase(it);
        return "6178";
    }
    case Op::DeleteAll:
        names_.clear();
        return "6179";
    case Op::None:
        break;
    }
    return "0001";
}

void FingerprintModule::setNames(std::vector<std::string> names)
{
    std::lock_guard<std::mutex> lock(mu_);
    names_ = std::move(names);
}

void FingerprintModule::setCapacity(std::size_t capacity)
{
    std::lock_guard<std::mutex> lock(mu_);
    capacity_ = capacity;
}

void FingerprintModule::setSensor(std::vector<std::string> steps)
{
    std::lock_guard<std::mutex> lock(mu_);
    // An empty script becomes {"ok"}, so the operation succeeds at the first poll.
    sensor_ = steps.empty() ? std::vector<std::string>{kOk} : std::move(steps);
}

void FingerprintModule::setStartAnswer(const std::string &answer)
{
    std::lock_guard<std::mutex> lock(mu_);
    startAnswer_ = answer;
}

void FingerprintModule::setFingerOwner(std::optional<std::string> name)
{
    std::lock_guard<std::mutex> lock(mu_);
    owner_ = std::move(name);
}

void FingerprintModule::cancelOperation()
{
    std::lock_guard<std::mutex> lock(mu_);
    op_ = Op::None;
    // The queue is emptied; the next start loads the script again.
    steps_.clear();
}

std::vector<std::string> FingerprintModule::names() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return names_;
}

std::optional<bool> FingerprintModule::functionOn() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return functionOn_;
}

bool FingerprintModule::busy() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return op_ != Op::None;
}

}  // namespace printersim
