// The printer's fingerprint module: a store of named fingerprints, the
// fingerprint-printing switch, and a sensor whose outcomes a test scripts.
//
// Commands it answers (PrinterModel hands them over):
//   "FingerName?"                  "6007:" + names joined by "-" + ";"
//   "RegisterFinger=NAME;"         "6002" (waiting for a finger), "6022" (store full)
//   "IdentifyFinger?"              "6002"
//   "DeleteSingleFinger=NAME;"     "6180" (deletion under way)
//   "DeleteAllFinger?"             "6180", "6021" (store empty)
//   "StartFinger=On;" / "=Off;"    switches the function; no answer
// While an operation is under way, "Status?" reports the sensor: the steps
// of the sensor script one per poll, the last one repeating while it is not
// a final step.  Non-final steps are "6002" (waiting), "6244" (lift the
// finger) and "0001" (working); every other step ends the operation.  The
// step "ok" ends it the way the operation succeeds on the printer:
// registration stores the name ("6177"), verification names the finger's
// owner ("6176:NAME;", or "6018"/"6021"), deletion removes ("6178"/"6179",
// or "6096"/"6021").  Any other step is answered as written ("6033" poor
// image, "6025" already registered, "6022" store full, "6035" time-out,
// "6245" module error, "6018" not registered ...).
//
// Thread safety: every public member locks the module.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace printersim {

class FingerprintModule {
public:
    FingerprintModule();

    // ---- printer side ----------------------------------------------------
    // True for the commands above that the host reads an answer to.
    static bool isRequest(const std::string &command);
    // The answer to `command`, or nullopt when the module has nothing to say
    // ("Status?" outside an operation, commands that are not its own).  An
    // engaged empty text means: the command is taken, no answer.
    std::optional<std::string> answer(const std::string &command);

    // ---- scripting -------------------------------------------------------
    void setNames(std::vector<std::string> names);
    void setCapacity(std::size_t capacity);
    // The sensor steps of the next operations (see above); they stay until
    // set again.  Default: {"6002", "ok"}.
    void setSensor(std::vector<std::string> steps);
    // The answer to the next start command, instead of the computed one
    // ("6245" module error, "6000", "6001", "6022" ...).  Once.
    void setStartAnswer(const std::string &answer);
    // Whose finger lies on the sensor at verification ("" = a finger that
    // is not stored).  Default: the first stored name.
    void setFingerOwner(std::optional<std::string> name);
    // The operation under way, if any, is dropped (the printer was switched
    // off and on): "Status?" is the printer's own again.
    void cancelOperation();

    // ---- inspection ------------------------------------------------------
    std::vector<std::string> names() const;
    std::optional<bool> functionOn() const;   // nullopt until switched once
    bool busy() const;                        // an operation is under way

private:
    enum class Op { None, Register, Identify, DeleteOne, DeleteAll };
    std::string start(Op op, const std::string &name, const std::string &computed);
    std::string poll();
    std::string succeed();

    mutable std::mutex mu_;
    std::vector<std::string> names_;
    std::size_t capacity_ = 100;
    std::vector<std::string> sensor_;
    std::optional<std::string> startAnswer_;
    std::optional<std::string> owner_;
    std::optional<bool> functionOn_;
    Op op_ = Op::None;
    std::string opName_;
    std::deque<std::string> steps_;
};

}  // namespace printersim
