// Parser of the byte stream that a host sends to the printer: ZQL commands
// ("Status?", "Event=EndofPlane;"), runs of blanks (the fillers the host sends
// so that the printer has something to answer), the "NET." prefix of network
// paths, raster packages "RasterObject.Data#N=" / "RasterObject.RedData#N="
// followed by exactly N data bytes and ";", and the address setting
// "SetIP=" followed by exactly 12 raw bytes and ";".  Data bytes are framed
// by their length: they may hold ';', '?' or NUL.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace printersim {

struct ZqlEvent {
    enum Kind { Command, Filler, Package };
    Kind kind = Command;
    bool net = false;      // the item carried the "NET." prefix
    std::string text;      // command text without "NET." (Command, a setting with its raw bytes), the blanks (Filler)
    int plane = -1;        // Package: 0 black ("Data"), 1 red ("RedData")
    std::string data;      // Package: the data bytes
};

class ZqlStream {
public:
    using Sink = std::function<void(const ZqlEvent &)>;
    explicit ZqlStream(Sink sink) : sink_(std::move(sink)) {}

    void feed(const char *data, size_t n);
    void feed(const std::string &s) { feed(s.data(), s.size()); }

    // Ends a pending run of blanks: the host has finished writing it (it asked
    // for its output to be drained, or the link went idle).
    void flush();

    // The host has finished one write.  A setting command arrives whole in
    // one write; one still incomplete here is malformed: it is dropped and
    // recorded as a fault.
    void endOfWrite();

    // Protocol faults seen so far (a malformed package, a command that is not
    // ASCII ...).  A fault never stops the parser: it resynchronises at the
    // next command.
    const std::vector<std::string> &errors() const { return errors_; }

    // True when a command, a package or blanks are only partly received.
    bool midItem() const { return !pending_.empty() || state_ == State::Data; }

private:
    enum class State { Text, Data, Terminator };
    void emitText(std::string text);
    void endItem();
    void fault(const std::string &why);

    Sink sink_;
    State state_ = State::Text;
    std::string pending_;      // text of the item in progress
    std::string blanks_;       // run of blanks in progress
    bool blanksNet_ = false;
    ZqlEvent package_;         // package or setting command in progress
    size_t remaining_ = 0;     // data bytes still expected
    std::vector<std::string> errors_;
};

}  // namespace printersim
