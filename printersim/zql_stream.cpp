/*
 * Splits the byte stream a host sends to the printer into ZQL events passed to sink_, and collects
 * faults in errors_. Text commands end at ';' or '?', and a leading "NET." becomes the event's net
 * flag. After '=', a fixed-length setting such as "SetIP=" or a raster package
 * ("RasterObject.Data#N=" or "RasterObject.RedData#N=") switches to reading raw bytes, and then
 * one ';' is expected. State lives in the members, so a command or package may span several feed()
 * calls. endOfWrite() is called at the end of each write and drops only a fixed setting that is
 * still open.
 */
#include "zql_stream.h"

#include <algorithm>
#include <cctype>

namespace printersim {

namespace {
constexpr const char kNet[] = "NET.";
constexpr size_t kNetLen = 4;
constexpr const char kBlack[] = "RasterObject.Data#";
constexpr const char kRed[] = "RasterObject.RedData#";
constexpr size_t kMaxCommand = 4096;
// Room taken at once for a package's data: the filter's packages hold at
// most 32768 bytes.
constexpr size_t kReserveAtMost = 65536;

// Setting commands whose value is raw bytes of a fixed length.
struct FixedSetting {
    const char *prefix;
    size_t length;
};
// Matched against the command without its "NET." prefix and including the '='; the value is read
// as raw data, then a closing ';'.
const FixedSetting kFixedSettings[] = {
    {"SetIP=", 12},   // address, mask and gateway, 4 bytes each
};

bool startsWith(const std::string &s, const char *prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}
}  // namespace

void ZqlStream::fault(const std::string &why)
{
    errors_.push_back(why);
}

// Emits the pending run of spaces as one Filler event; the event is net when the run began right
// after "NET.".
void ZqlStream::flush()
{
    if (!blanks_.empty()) {
        ZqlEvent e;
        e.kind = ZqlEvent::Filler;
        e.net = blanksNet_;
        e.text = blanks_;
        blanks_.clear();
        blanksNet_ = false;
        sink_(e);
    }
}

// A setting command travels as a package of kind Command until its ';'.
void ZqlStream::endItem()
{
    state_ = State::Text;
    package_ = ZqlEvent{};
    remaining_ = 0;
}

// Only a fixed setting must arrive within one write; a raster package keeps collecting bytes
// across later writes.
void ZqlStream::endOfWrite()
{
    if (state_ == State::Text || package_.kind != ZqlEvent::Command)
        return;
    fault("setting '" + package_.text + "' cut short after " + std::to_string(package_.data.size()) + " bytes");
    endItem();
}

void ZqlStream::emitText(std::string text)
{
    ZqlEvent e;
    e.kind = ZqlEvent::Command;
    if (startsWith(text, kNet)) {
        e.net = true;
        text.erase(0, kNetLen);
    }
    e.text = std::move(text);
    sink_(e);
}

void ZqlStream::feed(const char *data, size_t n)
{
    size_t i = 0;
    while (i < n) {
        // Copies as much of the package as this chunk holds in one step, then waits for the ';'.
        if (state_ == State::Data) {
            size_t take = std::min(remaining_, n - i);
            package_.data.append(data + i, take);
            remaining_ -= take;
            i += take;
            if (remaining_ == 0)
                state_ = State::Terminator;
            continue;
        }
        char c = data[i++];
        if (state_ == State::Terminator) {
            state_ = State::Text;
            if (c == ';') {
                if (package_.kind == ZqlEvent::Command) {
                    // A setting's raw value joins its text, so "SetIP=" becomes "SetIP=" plus its
                    // 12 bytes plus ";".
                    package_.text += package_.data + ';';
                    package_.data.clear();
                }
                sink_(package_);
                package_ = ZqlEvent{};
                continue;
            }
            // Any other byte ends the item with a fault, and that byte is then parsed as ordinary
            // text.
            if (package_.kind == ZqlEvent::Command)
                fault("setting '" + package_.text + "' with " + std::to_string(package_.data.size()) +
                      " bytes not closed by ';'");
            else
                fault("package of " + std::to_string(package_.data.size()) + " bytes not closed by ';'");
            package_ = ZqlEvent{};
            // fall through: the byte starts the next item
        }
        // Spaces before a command, or right after "NET.", are filler rather than command text; a
        // "NET." followed by a space is consumed into the filler's net flag.
        if (c == ' ' && (pending_.empty() || pending_ == kNet)) {
            if (blanks_.empty())
                blanksNet_ = !pending_.empty();
            pending_.clear();
            blanks_ += c;
            continue;
        }
        flush();
        // ZQL is ASCII; the user name in "HostName=" is the only free text
        // and may carry bytes of the local encoding, so only control bytes
        // count as a fault.
        unsigned char uc = static_cast<unsigned char>(c);
        if (uc < 0x20 || uc == 0x7f) {
            fault("control byte " + std::to_string(uc) + " in command text after '" + pending_ + "'");
            pending_.clear();
            continue;
        }
        pending_ += c;
        // For example, "NET.GetStatus?" is emitted as a net Command with text "GetStatus?".
        if (c == ';' || c == '?') {
            emitText(std::move(pending_));
            pending_.clear();
            continue;
        }
        if (c == '=') {
            // The '=' test runs on every '=' byte, so only the prefix up to the first '=' can
            // select a package.
            std::string body = startsWith(pending_, kNet) ? pending_.substr(kNetLen) : pending_;
            const FixedSetting *setting = nullptr;
            for (const FixedSetting &f : kFixedSettings)
                setting = body == f.prefix ? &f : setting;
            if (setting) {
                package_ = ZqlEvent{};
                package_.kind = ZqlEvent::Command;
                package_.net = startsWith(pending_, kNet);
                package_.text = body;
                remaining_ = setting->length;
                state_ = State::Data;
                pending_.clear();
                continue;
            }
            int plane = startsWith(body, kBlack) ? 0 : startsWith(body, kRed) ? 1 : -1;
            if (plane >= 0) {
                // For "RasterObject.Data#12=", the substring is "12=", and popping the '=' leaves
                // "12", giving a 12-byte black plane.
                std::string digits = body.substr(plane == 0 ? sizeof(kBlack) - 1 : sizeof(kRed) - 1);
                digits.pop_back();  // '='
                // At most 9 digits keeps stoul from overflowing.
                bool ok = !digits.empty() && digits.size() <= 9;
                for (char d : digits)
                    ok = ok && std::isdigit(static_cast<unsigned char>(d));
                if (!ok) {
                    fault("bad package length in '" + pending_ + "'");
                    pending_.clear();
                    continue;
                }
                package_ = ZqlEvent{};
                package_.kind = ZqlEvent::Package;
                package_.net = startsWith(pending_, kNet);
                package_.plane = plane;
                package_.text = body;
                remaining_ = std::stoul(digits);
                // The length is the host's word: room grows with the bytes
                // that really come, not with what a header announces.
                package_.data.reserve(std::min(remaining_, kReserveAtMost));
                // A zero-length package skips data and waits directly for its ';'.
                state_ = remaining_ ? State::Data : State::Terminator;
                pending_.clear();
                continue;
            }
        }
        // An overlong command is dropped with a fault; parsing resumes with the next byte as a
        // fresh command.
        if (pending_.size() > kMaxCommand) {
            fault("command longer than " + std::to_string(kMaxCommand) + " bytes");
            pending_.clear();
        }
    }
}

}  // namespace printersim
