// The producer side of a job's hand-off channel, as the raster converter
// plays it: create or attach the channel, post the copies value and the page
// count, write each page's two plane files, post the black file's name, and
// finally "convert-end"; keep the converter's marker file while converting.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace printersim {

struct ConverterPlan {
    key_t key = 0;                         // the job id
    std::string jobId;
    std::string printFilesDir;             // with trailing '/'
    std::vector<std::string> copiesPosts{"1"};  // posted in order ("0" is a useless value)
    std::string pagesCount;                // default: the number of pages
    struct Page { std::string black, red; };
    std::vector<Page> pages;
    bool convertEnd = true;
    int startDelayMs = 0;                  // begin after the filter has started
    int pageDelayMs = 0;                   // pause before each page
    // A converter that dies: it ends after posting this many pages (-1:
    // never), without "convert-end"; with `diesBeforeValues` before it
    // posts anything.  It then leaves the next page's black plane
    // half-written when `leavesHalfWritten`.
    int diesAfterPages = -1;
    bool diesBeforeValues = false;
    bool leavesHalfWritten = false;
};

class TestConverter {
public:
    explicit TestConverter(ConverterPlan plan) : plan_(std::move(plan)) {}
    ~TestConverter() { join(); }

    // `onExit` runs when the converter's work ends, on every path (a real
    // converter's process, and with it its output pipe, ends there).
    void setOnExit(std::function<void()> onExit) { onExit_ = std::move(onExit); }
    void start();
    void join();
    int namesPosted() const { return posted_; }
    bool failed() const { return failed_; }

    static std::string blackName(const std::string &dir, const std::string &job, int page);
    static std::string redName(const std::string &dir, const std::string &job, int page);

private:
    void run();
    ConverterPlan plan_;
    std::thread thread_;
    std::atomic<int> posted_{0};
    std::atomic<bool> failed_{false};
    std::function<void()> onExit_;
};

}  // namespace printersim
