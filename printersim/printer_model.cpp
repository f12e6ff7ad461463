/*
 * Simulates the printer at the far end of the ZQL stream. Bytes passed to receive go through
 * stream_, which calls onEvent for each parsed command, filler or package. onEvent records every
 * event and gathers package data into the current plane. On an end-of-plane or end-of-page command
 * it stores that data into the last page, and it answers requests through pickAnswer. pickAnswer
 * tries, in order, the hook, silence, an armed out-of-memory status, scripted answers, the
 * fingerprint module, the red offsets, the defaults, and finally "0001". Answers wait in output_
 * for takeOutput. Every public member takes mu_, and onEvent runs under that lock from receive and
 * drain.
 */
#include "printer_model.h"

#include <algorithm>

namespace printersim {

namespace {
const char kEndOfPlane[] = "Event=EndofPlane;";
const char kEndOfPage[] = "Event=EndOfPage;";
const char kStatus[] = "Status?";

// What a ready printer answers.  Codes are written with leading zeros, as
// the printers do.
const std::pair<const char *, const char *> kDefaults[] = {
    {"LockPrinter?", "0002"},
    {"Status?", "0001"},
    {"UnlockPrinter?", "0003"},
    {"CancelJob?", "0004"},
    {kEndOfPlane, "0001"},
    {kEndOfPage, "0001"},
};
// This is the answer to any request that no rule covers.
const char kUnknownRequest[] = "0001";

// The network address: "CheckIP?" answers the stored 12 raw bytes, and
// "SetIP=" with 12 raw bytes and ";" stores new ones (the stream delivers
// only well-formed settings; malformed ones are its faults).
const char kCheckIP[] = "CheckIP?";
const char kSetIP[] = "SetIP=";
// The address is kept as raw bytes, not as text.
constexpr size_t kAddressBytes = 12;
// 192.168.1.100, 255.255.255.0, 192.168.1.1 until a host sets another.
const unsigned char kFactoryAddress[kAddressBytes] = {192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1};
}  // namespace

PrinterModel::PrinterModel()
    : stream_([this](const ZqlEvent &e) { onEvent(e); })
{
    for (const auto &row : kDefaults)
        defaults_[row.first] = row.second;
    // The stored address is simply the default answer to "CheckIP?", so "SetIP=" only has to
    // overwrite it.
    defaults_[kCheckIP] = std::string(reinterpret_cast<const char *>(kFactoryAddress), kAddressBytes);
    // pages_ always ends with the page being received, so onEvent can use back() without checking.
    pages_.emplace_back();
}

bool PrinterModel::isRequest(const std::string &command)
{
    // Any command ending in '?', both end events, and the module requests that take a name are
    // requests.
    return (!command.empty() && command.back() == '?') || command == kEndOfPlane || command == kEndOfPage ||
           FingerprintModule::isRequest(command) || RedOffsets::isRequest(command);
}

void PrinterModel::receive(const char *data, size_t n)
{
    std::lock_guard<std::mutex> lock(mu_);
    stream_.feed(data, n);
}

void PrinterModel::drain()
{
    std::lock_guard<std::mutex> lock(mu_);
    // drain flushes what the stream still holds before marking the end, while endOfWrite only
    // marks it.
    stream_.flush();
    stream_.endOfWrite();
}

void PrinterModel::endOfWrite()
{
    std::lock_guard<std::mutex> lock(mu_);
    stream_.endOfWrite();
}

bool PrinterModel::hasOutput() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return !output_.empty();
}

std::string PrinterModel::takeOutput(size_t max)
{
    std::lock_guard<std::mutex> lock(mu_);
    // At most `max` bytes are taken and the rest stays for the next call; a `max` of 0 returns "".
    std::string out = output_.substr(0, std::min(max, output_.size()));
    output_.erase(0, out.size());
    return out;
}

void PrinterModel::setDefault(const std::string &command, const std::string &answer)
{
    std::lock_guard<std::mutex> lock(mu_);
    defaults_[command] = answer;
}

void PrinterModel::script(const std::string &command, std::vector<std::string> answers, bool repeatLast)
{
    std::lock_guard<std::mutex> lock(mu_);
    Script &s = scripts_[command];
    // This replaces any earlier script for the same command.
    s.answers.assign(answers.begin(), answers.end());
    s.repeatLast = repeatLast;
}

void PrinterModel::silence(int k)
{
    std::lock_guard<std::mutex> lock(mu_);
    // pickAnswer counts this down, leaving the next k requests that reach it unanswered.
    silence_ = k;
}

void PrinterModel::goSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mu_);
    silent_ = silent;
}

void PrinterModel::answerAfterFiller(int k)
{
    std::lock_guard<std::mutex> lock(mu_);
    // The next k answers are held back until filler arrives.
    afterFiller_ = k;
}

void PrinterModel::outOfMemoryAfterBlackPlane(int page)
{
    std::lock_guard<std::mutex> lock(mu_);
    // Page numbers count from 1 and are matched against pages_.size() at "Event=EndofPlane;".
    oomPages_.push_back(page);
}

void PrinterModel::setHook(Hook hook)
{
    std::lock_guard<std::mutex> lock(mu_);
    hook_ = std::move(hook);
}

void PrinterModel::setObserver(Observer observer)
{
    std::lock_guard<std::mutex> lock(mu_);
    observer_ = std::move(observer);
}

void PrinterModel::queue(const std::string &answer)
{
    // An empty answer is recorded but sends nothing.
    answers_.push_back(answer);
    if (answer.empty())
        return;
    output_ += answer;
}

std::optional<std::string> PrinterModel::pickAnswer(const ZqlEvent &e)
{
    if (hook_) {
        // The hook sees the command count including this command. A nullopt from it falls through
        // to the rules below, and an engaged empty text means silence.
        if (auto a = hook_(e, commandCount_))
            return a->empty() ? std::nullopt : a;
    }
    if (silent_)
        return std::nullopt;
    if (silence_ > 0) {
        --silence_;
        return std::nullopt;
    }
    // The flag is armed at the end of a listed page's plane and makes exactly one following
    // "Status?" answer "3038".
    if (oomArmed_ && e.text == kStatus) {
        oomArmed_ = false;
        return std::string("3038");
    }
    auto s = scripts_.find(e.text);
    if (s != scripts_.end() && !s->second.answers.empty()) {
        std::string a = s->second.answers.front();
        // For example, {"A","B"} with repeatLast answers A, B, B, and so on. Without repeatLast it
        // answers A, B and then the rules below.
        if (s->second.answers.size() > 1 || !s->second.repeatLast)
            s->second.answers.pop_front();
        return a;
    }
    if (auto a = fingerprint_.answer(e.text))
        return a->empty() ? std::nullopt : a;
    if (auto a = redOffsets_.answer(e.text))
        return a;
    auto d = defaults_.find(e.text);
    if (d != defaults_.end())
        return d->second;
    return std::string(kUnknownRequest);
}

void PrinterModel::answerRequest(const ZqlEvent &e)
{
    std::optional<std::string> a = pickAnswer(e);
    if (!a) {
        // A silent request still leaves an empty entry, keeping answers_ one per answered request.
        answers_.push_back("");
        return;
    }
    if (afterFiller_ > 0) {
        --afterFiller_;
        // A held answer reaches answers_ only when a filler releases it through queue.
        heldForFiller_.push_back(*a);
        return;
    }
    queue(*a);
}

void PrinterModel::onEvent(const ZqlEvent &e)
{
    // Every event, filler included, is recorded before it is handled.
    transcript_.push_back(e);
    if (e.kind == ZqlEvent::Package)
        ++packageCount_;
    // The observer sees the package count including this event.
    if (observer_)
        observer_(e, packageCount_);
    ReceivedPage *page = &pages_.back();
    switch (e.kind) {
    case ZqlEvent::Filler:
        if (!heldForFiller_.empty()) {
            // Each filler releases at most one held answer, oldest first.
            queue(heldForFiller_.front());
            heldForFiller_.pop_front();
        }
        return;
    case ZqlEvent::Package: {
        // A package extends the current plane only while that plane is still open and the plane
        // number matches; any other package starts a new plane buffer.
        bool continuing = inPlane_ && currentPlane_ == e.plane;
        if (!continuing) {
            // A red plane sent again after its "Event=EndOfPage;" belongs to
            // the page just finished.
            if (e.plane == 1 && page->header.empty() && page->blackSends == 0 && pages_.size() > 1) {
                pages_.pop_back();
                page = &pages_.back();
                page->complete = false;
            }
            inPlane_ = true;
            currentPlane_ = e.plane;
            planeData_.clear();
            planePackages_.clear();
        }
        planeData_ += e.data;
        planePackages_.push_back(e.data.size());
        return;
    }
    case ZqlEvent::Command:
        break;
    }
    // Only commands are counted, not fillers or packages.
    ++commandCount_;
    if (e.text == kEndOfPlane || e.text == kEndOfPage) {
        if (inPlane_) {
            if (currentPlane_ == 0) {
                // A resent plane replaces the earlier data, while package sizes accumulate across
                // sends.
                page->black = planeData_;
                page->blackPackages.insert(page->blackPackages.end(), planePackages_.begin(), planePackages_.end());
                ++page->blackSends;
            } else {
                page->red = planeData_;
                page->redPackages.insert(page->redPackages.end(), planePackages_.begin(), planePackages_.end());
                ++page->redSends;
            }
            inPlane_ = false;
        }
        if (e.text == kEndOfPlane) {
            // pages_.size() is the 1-based number of the page being received.
            int ordinal = static_cast<int>(pages_.size());
            auto it = std::find(oomPages_.begin(), oomPages_.end(), ordinal);
            if (it != oomPages_.end()) {
                oomPages_.erase(it);
                oomArmed_ = true;
            }
        }
    } else if (!inPlane_) {
        // Commands between a plane's packages and its end are not counted as page header.
        page->header.push_back(e.text);
    }
    if (e.text.compare(0, sizeof kSetIP - 1, kSetIP) == 0)
        defaults_[kCheckIP] = e.text.substr(sizeof kSetIP - 1, kAddressBytes);
    if (isRequest(e.text))
        answerRequest(e);
    else if (!inPlane_)
        fingerprint_.answer(e.text);   // settings without an answer ("StartFinger=On;")
    if (e.text == kEndOfPage) {
        page->complete = true;
        // A fresh empty page becomes the one being received.
        pages_.emplace_back();
    }
}

std::vector<ZqlEvent> PrinterModel::transcript() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return transcript_;
}

std::vector<std::string> PrinterModel::commands() const
{
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> out;
    for (const auto &e : transcript_)
        if (e.kind == ZqlEvent::Command)
            out.push_back(e.text);
    return out;
}

std::vector<std::string> PrinterModel::wireItems() const
{
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> out;
    for (const auto &e : transcript_) {
        // Events that carry the net flag are listed with a "NET." prefix.
        std::string prefix = e.net ? "NET." : "";
        switch (e.kind) {
        case ZqlEvent::Command:
            out.push_back(prefix + e.text);
            break;
        case ZqlEvent::Filler:
            out.push_back(prefix + e.text);
            break;
        case ZqlEvent::Package:
            // Packages are listed with a closing ';'.
            out.push_back(prefix + e.text + ";");
            break;
        }
    }
    return out;
}

std::vector<ReceivedPage> PrinterModel::pages() const
{
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<ReceivedPage> out;
    for (const auto &p : pages_)
        if (p.complete || p.blackSends || p.redSends)
            out.push_back(p);
    return out;
}

std::vector<std::string> PrinterModel::errors() const
{
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> out = stream_.errors();
    // A stream that stops partway through an item counts as an error too.
    if (stream_.midItem())
        out.push_back("stream ends inside an item");
    return out;
}

size_t PrinterModel::count(const std::string &command) const
{
    std::lock_guard<std::mutex> lock(mu_);
    size_t n = 0;
    for (const auto &e : transcript_)
        n += e.kind == ZqlEvent::Command && e.text == command;
    return n;
}

std::vector<std::string> PrinterModel::answersGiven() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return answers_;
}

std::string PrinterModel::address() const
{
    std::lock_guard<std::mutex> lock(mu_);
    // The constructor always sets this entry, so at() finds it.
    return defaults_.at(kCheckIP);
}

}  // namespace printersim
