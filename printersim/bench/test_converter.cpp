/*
 * Plays the raster converter's side of a job on its own thread, steered by a ConverterPlan. It
 * creates the marker file, attaches to the hand-off channel as sender, posts each copies value and
 * then the page count. For each page it writes the black and red plane files and posts the black
 * file's name, and at the end it posts "convert-end". The plan's delays and its ways to die change
 * this path. run records how many names were posted and whether the work failed, and the onExit
 * callback runs after run returns.
 */
#include "test_converter.h"

#include "channel.h"
#include "jobfiles.h"
#include "running_marker.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace printersim {

namespace {

void writeFile(const std::string &path, const std::string &bytes)
{
    // The bytes go under the part name first and are then renamed, so the final plane name only
    // appears once the whole content is on disk.
    std::string tmp = jobfiles::partPath(path);   // not counted as a plane yet
    {
        std::ofstream f(tmp, std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::rename(tmp.c_str(), path.c_str());
}

void pause(int ms)
{
    // A delay of zero or less means no pause.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::string TestConverter::blackName(const std::string &dir, const std::string &job, int page)
{
    return jobfiles::blackPlanePath(dir, job, page);
}

std::string TestConverter::redName(const std::string &dir, const std::string &job, int page)
{
    return jobfiles::redPlanePath(dir, job, page);
}

void TestConverter::start()
{
    thread_ = std::thread([this] {
        // onExit runs on the converter thread after run returns, whichever way run ended.
        run();
        if (onExit_)
            onExit_();
    });
}

void TestConverter::join()
{
    // The joinable check lets join be called before start, or a second time from the destructor,
    // without throwing.
    if (thread_.joinable())
        thread_.join();
}

void TestConverter::run()
{
    const char *tag = "[test-converter]";
    pause(plan_.startDelayMs);
    std::string marker = jobfiles::markerPath(plan_.printFilesDir);
    // The marker exists for the whole conversion and is removed on each return path of run.
    writeFile(marker, "");
    channel::Channel ch;
    // initsender_jid reports success with 1. On any other result the marker is taken away again
    // and the run counts as failed.
    if (channel::initsender_jid(ch, tag, plan_.key) != 1) {
        failed_ = true;
        std::remove(marker.c_str());
        return;
    }
    std::vector<std::string> written;
    // With diesBeforeValues, ok starts false, so nothing is posted. `died` is set below, so this
    // is not reported as a failure.
    bool ok = !plan_.diesBeforeValues;
    for (const std::string &c : plan_.copiesPosts)
        ok = ok && channel::produce(ch, c.c_str(), channel::ITEM_COPIES, tag) == 0;
    // An empty pagesCount posts the real number (two pages give "2"). A non-empty one lets a plan
    // post a count that differs from the files it writes.
    std::string count = plan_.pagesCount.empty() ? std::to_string(plan_.pages.size()) : plan_.pagesCount;
    ok = ok && channel::produce(ch, count.c_str(), channel::ITEM_PAGESCOUNT, tag) == 0;
    bool died = plan_.diesBeforeValues;
    for (size_t i = 0; ok && i < plan_.pages.size(); ++i) {
        int page = static_cast<int>(i) + 1;
        std::string black = blackName(plan_.printFilesDir, plan_.jobId, page);
        // For example, diesAfterPages = 1 posts page 1 and stops at index 1. With
        // leavesHalfWritten, half of page 2's black plane is left under the part name.
        if (plan_.diesAfterPages >= 0 && static_cast<int>(i) == plan_.diesAfterPages) {
            if (plan_.leavesHalfWritten) {
                std::ofstream half(jobfiles::partPath(black), std::ios::binary);
                half << plan_.pages[i].black.substr(0, plan_.pages[i].black.size() / 2);
            }
            died = true;
            break;
        }
        pause(plan_.pageDelayMs);
        std::string red = redName(plan_.printFilesDir, plan_.jobId, page);
        writeFile(black, plan_.pages[i].black);
        writeFile(red, plan_.pages[i].red);
        written.push_back(black);
        written.push_back(red);
        // A name is posted only after both plane files of its page are in place. A failed post
        // ends the loop.
        ok = channel::produce(ch, black.c_str(), channel::ITEM_FILENAME, tag) == 0;
        if (ok)
            ++posted_;
    }
    if (ok && plan_.convertEnd && !died)
        channel::produce(ch, channel::CONVERT_END, channel::ITEM_FILENAME, tag);
    std::remove(marker.c_str());
    // The filter owns the channel and removes it; only detach here.
    if (ch.shm_send_receve)
        channel::unlinkshm(ch.shm_send_receve);
    // Plane files are removed only when a post failed. A converter that died leaves what it wrote.
    if (!ok && !died) {
        // The channel went away before the pages were taken (the job is
        // over): like the converter, take the pages back.
        for (const std::string &f : written)
            std::remove(f.c_str());
    }
    // Dying on plan is not a failure; only a failed post with no planned death is.
    failed_ = !ok && !died;
}

}  // namespace printersim
