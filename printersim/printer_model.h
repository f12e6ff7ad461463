// Scriptable model of the printer's side of ZQL.  Transports (the CUPS
// backend bench, TCP, emulated USB) hand it the host's bytes and deliver its
// answers; the model itself knows nothing of the transport.
//
// Thread safety: every public member locks the model, so a transport thread
// and a test thread may use it at once.
#pragma once

#include "fingerprint_module.h"
#include "red_offsets.h"
#include "zql_stream.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace printersim {

// One page as the printer received it.
struct ReceivedPage {
    std::vector<std::string> header;   // commands between the previous page and the planes
    std::string black;                 // data of the black plane (last complete send)
    std::string red;                   // data of the red plane
    std::vector<size_t> blackPackages; // package lengths of every black send, in order
    std::vector<size_t> redPackages;
    int blackSends = 0;                // how many times the black plane was sent
    int redSends = 0;
    bool complete = false;             // "Event=EndOfPage;" seen
};

class PrinterModel {
public:
    PrinterModel();

    // ---- transport side -------------------------------------------------
    // Bytes written by the host.
    void receive(const char *data, size_t n);
    void receive(const std::string &s) { receive(s.data(), s.size()); }
    // The host asked for its output to be drained (CUPS side channel): the
    // bytes so far are complete, a pending filler is answered now.
    void drain();
    // The host finished one write (one bulk transfer on USB): a setting
    // command still incomplete is malformed (see ZqlStream::endOfWrite).
    void endOfWrite();
    // Answer bytes waiting for the host; takeOutput removes up to `max` bytes.
    bool hasOutput() const;
    std::string takeOutput(size_t max = static_cast<size_t>(-1));

    // ---- scripting ------------------------------------------------------
    // The answer a request gets when no script applies.  Keys are command
    // texts without "NET." ("LockPrinter?", "Event=EndofPlane;").
    void setDefault(const std::string &command, const std::string &answer);
    // The next answers to `command`, one per request; afterwards the default
    // applies again, or the last answer for ever when `repeatLast` is set.
    void script(const std::string &command, std::vector<std::string> answers, bool repeatLast = false);
    void scriptForever(const std::string &command, const std::string &answer) { script(command, {answer}, true); }
    // The next `k` requests (of any kind) get no answer.
    void silence(int k);
    // From now on the printer never answers (unplugged, switched off).
    void goSilent(bool silent = true);
    // The next `k` requests are answered only when the host sends a filler.
    void answerAfterFiller(int k);
    // The first "Status?" after page `page`'s black plane answers "3038".
    void outOfMemoryAfterBlackPlane(int page);
    // A free hook consulted first for every request; an engaged result is the
    // answer ("" = no answer).
    using Hook = std::function<std::optional<std::string>(const ZqlEvent &request, size_t commandIndex)>;
    void setHook(Hook hook);
    // Sees every event as it is parsed (under the model's lock: it must not
    // call back into the model).  Tests use it to act at an exact point of
    // the stream, e.g. to signal the host in the middle of a plane.
    using Observer = std::function<void(const ZqlEvent &event, size_t packagesSoFar)>;
    void setObserver(Observer observer);
    // The fingerprint module and the red-plane offsets (each locks itself).
    FingerprintModule &fingerprint() { return fingerprint_; }
    RedOffsets &redOffsets() { return redOffsets_; }

    // ---- inspection -----------------------------------------------------
    std::vector<ZqlEvent> transcript() const;          // every event, packages with their data
    std::vector<std::string> commands() const;         // command texts in order (no "NET.")
    std::vector<std::string> wireItems() const;        // commands as sent, "NET." kept, packages as "RasterObject.Data#N=;"
    std::vector<ReceivedPage> pages() const;
    std::vector<std::string> errors() const;
    size_t count(const std::string &command) const;
    std::vector<std::string> answersGiven() const;     // every answer in order
    // The network address the printer keeps: the 12 raw bytes that
    // "CheckIP?" answers (address, mask, gateway) and that a well-formed
    // "SetIP=" replaces.  setDefault("CheckIP?", ...) sets it as well.
    std::string address() const;

    // Answers that end a request without further data: a request is a
    // command ending in "?", or one of the events the filter awaits.
    static bool isRequest(const std::string &command);

private:
    void onEvent(const ZqlEvent &e);
    void answerRequest(const ZqlEvent &e);
    void queue(const std::string &answer);
    std::optional<std::string> pickAnswer(const ZqlEvent &e);

    mutable std::mutex mu_;
    ZqlStream stream_;
    std::map<std::string, std::string> defaults_;
    struct Script { std::deque<std::string> answers; bool repeatLast = false; };
    std::map<std::string, Script> scripts_;
    int silence_ = 0;
    bool silent_ = false;
    int afterFiller_ = 0;
    std::deque<std::string> heldForFiller_;
    std::vector<int> oomPages_;
    bool oomArmed_ = false;
    Hook hook_;
    Observer observer_;
    FingerprintModule fingerprint_;
    RedOffsets redOffsets_;
    size_t packageCount_ = 0;
    std::string output_;
    std::vector<ZqlEvent> transcript_;
    std::vector<std::string> answers_;
    std::vector<ReceivedPage> pages_;
    bool inPlane_ = false;
    int currentPlane_ = -1;
    std::string planeData_;
    std::vector<size_t> planePackages_;
    size_t commandCount_ = 0;
};

}  // namespace printersim
