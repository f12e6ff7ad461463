#include "pageloop.h"

#include "converter_watch.h"
#include "dialogue.h"
#include "job_failure.h"
#include "jobfiles.h"
#include "log.h"
#include "model.h"
#include "raster.h"
#include "report.h"
#include "signals.h"
#include "state.h"
#include "state_line.h"
#include "statefile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int writeFlag = 0;

bool exists(const char *path)
{
    struct stat st {};
    return stat(path, &st) == 0;
}

long long fileSize(const char *path)
{
    struct stat st {};
    return stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void buildPageFiles(int page)
{
    copyText(fnin, jobfiles::blackPlanePath(tmpfilePth, JobIdChar, page).c_str());
    copyText(fRednin, jobfiles::redPlanePath(tmpfilePth, JobIdChar, page).c_str());
}

void deletePageFiles()
{
    unlink(fnin);
    unlink(fRednin);
}

void header()
{
    StartPageHeader(Copies, size, resolution, media_type, 0, 0);
}

// Driver step 12: wait until the converter's first files are there.
bool waitFirstFiles()
{
    bool first = true;
    bool waitedSinceGone = false;
    int remembered = 0;
    for (;;) {
        if (isNetwork())
            CheckStatus();
        pauseMicros(1000000);
        if (Flag_CancelJob)
            return false;
        struct dirent **list = nullptr;
        int n = scandir(tmpfilePth.c_str(), &list, selectfile, alphasort);
        for (int i = 0; i < n; ++i)
            std::free(list[i]);
        std::free(list);
        if (n < 1) {
            dlog("scandir error! no .jbg file");
            // Checked before the next listing: whatever a converter wrote
            // before it went is seen by that listing.
            if (converterGone() && !waitedSinceGone) {
                waitedSinceGone = true;
                continue;
            }
            if (waitedSinceGone) {
                failJob("the raster converter ended without leaving a page");
                return false;
            }
            continue;
        }
        if (first) {
            first = false;
            remembered = n;
            pauseMicros(1000000);
            continue;
        }
        if (n == remembered || n > 1)
            return true;
        remembered = n;
        pauseMicros(1000000);
    }
}

// Network queues: follow the black file while the converter still writes it.
void followFileSize()
{
    while (!exists(fnin)) {
        CheckStatus();
        if (!exists(fnwaitin) || converterGone())
            return;
        pauseMicros(500000);
    }
    long long last = -1;
    int still = 0;
    while (still < 4) {
        long long now = fileSize(fnin);
        if (now > last) {
            last = now;
            still = 0;
            CheckStatus();
            pauseMicros(400000);
        } else {
            ++still;
            pauseMicros(resolutionChoice == 4 ? 400000 : 100000);
        }
    }
}

// Takes the name of `page` from the channel: the page's black plane path,
// or "convert-end" in its slot.  Empty when the converter is gone without
// posting it (the job has then failed).
std::string takeName(int page)
{
    const std::string expected = jobfiles::blackPlanePath(tmpfilePth, JobIdChar, page);
    for (;;) {
        // Looked at before the slot: a converter that was gone by then has
        // posted all it ever will.
        const bool gone = converterGone();
        const char *text = channel::consume_jid(jobChannel, channel::ITEM_FILENAME, expected.c_str(), kModel.tag);
        if (channel::usable(text))
            return text;
        if (gone || jobChannel.peerLost || !channel::present(static_cast<key_t>(JobId))) {
            failJob("the raster converter ended before it posted page %d", page);
            return "";
        }
        pauseMicros(500000);
    }
}

// Step 3 of a page: wait for the converter to announce the page.
bool waitPageFiles(int page)
{
    for (;;) {
        if (isNetwork())
            followFileSize();
        const std::string text = takeName(page);
        if (text.empty())
            return false;
        if (text == fnin || text.compare(0, 11, channel::CONVERT_END) == 0)
            return true;
        if (!exists(fnin) && !exists(fnwaitin))
            return false;
        if (exists(fnwaitin))
            pauseMicros(500000);
    }
}

int sendPlane(const char *path, int plane)
{
    struct stat st {};
    if (stat(path, &st) != 0)
        st.st_size = 0;
    return send_jbigdata(path, stdout, plane, &st);
}

// Manual two-sided printing: ask the user to turn the stack over and wait
// for the confirmation.  False when the job was cancelled meanwhile.
bool turnOver()
{
    dlog("all even pages sent; waiting for the user to turn the paper over");
    setTurnOverGuard(true);
    for (;;) {
        CheckStatus();
        if (Flag_CancelJob)
            break;
        writeFlag = 0;
        duplexFlagSignal();
        pauseMicros(3000000);
        if (Flag_CancelJob)
            break;
        if (duplexFlagSignal() == 1) {
            setTurnOverGuard(false);
            dlog("turn-over confirmed");
            return true;
        }
    }
    setTurnOverGuard(false);
    return false;
}

}  // namespace

int selectfile(const struct dirent *entry)
{
    return jobfiles::isPlaneFileName(entry->d_name, JobIdChar);
}

int duplexFlagSignal()
{
    namespace stateline = morv::stateline;
    if (writeFlag == 0) {
        const int request = isDuplex == 1 ? stateline::kTurnOverShortEdge : stateline::kTurnOverLongEdge;
        if (writeFile(DuplexFlagInfoFilePth, JobIdChar, PrinterName, stateline::codeText(request).c_str()) == 0)
            ++writeFlag;
        return 0;
    }
    // The whole line: with a queue name of up to 127 characters the
    // confirmation code sits well past the first 100 bytes.
    std::string line;
    if (readLine(DuplexFlagInfoFilePth, line) == 1 && isTurnOverConfirmation(line.c_str()))
        return 1;
    return 0;
}

std::vector<PagePlan> pageOrder(int n, int duplex)
{
    std::vector<PagePlan> order;
    if (n <= 1 || duplex == 0) {
        for (int p = 1; p <= n; ++p)
            order.push_back({p, false, false});
        return order;
    }
    if (kModel.pageOrder == PageOrder::BackThenFront) {
        for (int p = 1; p <= n; p += 2) {
            if (p + 1 <= n) {
                order.push_back({p + 1, false, false, p});
                order.push_back({p, true, false});
            } else {
                order.push_back({p, false, false});
            }
        }
        return order;
    }
    for (int p = 2; p <= n; p += 2)
        order.push_back({p, false, false, p - 1});
    for (int p = 1; p <= n; p += 2)
        order.push_back({p, p != n, p == 1});
    return order;
}

LoopExit runPageLoop()
{
    if (pageCount <= 1)
        isDuplex = 0;  // a single page is always printed one-sided
    if (!waitFirstFiles())
        return kModel.statusAfterFirstFiles && !jobFailed() ? LoopExit::Cancelled : LoopExit::EndOfPages;
    if (kModel.statusAfterFirstFiles) {
        CheckStatus();
        if (Flag_CancelJob)
            return LoopExit::Cancelled;
    }
    std::vector<PagePlan> order = pageOrder(pageCount, isDuplex);
    bool firstHeaderSent = true;   // the driver sent it after StartOfJob
    bool again = false;            // the same page once more (printer memory was full)
    for (size_t i = 0; i < order.size();) {
        const PagePlan &plan = order[i];
        if (plan.turnOverBefore && !again && !turnOver())
            return LoopExit::EndOfPages;
        if (!firstHeaderSent)
            header();
        firstHeaderSent = false;
        buildPageFiles(plan.page);
        dlog("page %d", plan.page);
        // Two-sided printing: the odd page before this even one is sent
        // later without a wait for its name; its name is taken now, or from
        // 1000 pages on the converter would run out of free slots.  It is
        // taken first, so that names are taken in the order they were
        // posted: a converter 500 names ahead reuses the oldest slot.
        if (plan.alsoTake && !again && takeName(plan.alsoTake).empty())
            return LoopExit::EndOfPages;
        if (!plan.skipWait && !again && !waitPageFiles(plan.page))
            return LoopExit::EndOfPages;
        again = false;

        if (sendPlane(fnin, 0) == 3)
            return LoopExit::EndOfPages;
        CheckEndofPlane();
        if (Flag_CancelJob)
            return LoopExit::Cancelled;
        for (int k = 0; k < 3 && Flag_ResendJob; ++k) {
            if (sendPlane(fnin, 0) == 3)
                return LoopExit::EndOfPages;
            CheckEndofPlane();
        }
        CheckStatus();
        Response_status(1001);
        if (Flag_CancelJob)
            return LoopExit::Cancelled;
        if (!kModel.countAfterRed)
            ++printPage;

        if (sendPlane(fRednin, 1) == 3)
            return LoopExit::EndOfPages;
        CheckEndOfPage();
        if (kModel.reportPrintingAfterRed) {
            if (isNetwork())
                pauseMicros(1000000);
            if (!Flag_CancelJob)
                CheckStatus();
            Response_status(1001);
            if (isNetwork())
                pauseMicros(1000000);
        }
        for (int k = 0; k < 3 && Flag_ResendJob; ++k) {
            if (sendPlane(fRednin, 1) == 3)
                return LoopExit::EndOfPages;
            CheckEndOfPage();
        }
        if (Flag_CancelJob) {
            // The printer cancelled the job at the end of the page.
            Flag_CancelJob = 0;
            cupsMessage("STATE: +正在删除临时文件\n");
            deletePageFiles();
            cupsMessage("STATE: -正在删除临时文件\n");
            CheckStatus();
            return LoopExit::EndOfPages;
        }
        if (Flag_OOM && kModel.resendOnOutOfMemory) {
            Flag_OOM = 0;
            dlog("printer memory full: page %d once more", plan.page);
            again = true;
            continue;
        }
        Flag_OOM = 0;
        deletePageFiles();
        if (kModel.countAfterRed)
            ++printPage;
        ++i;
        if (kModel.statusAfterEachPage) {
            CheckStatus();
            if (Flag_CancelJob)
                return LoopExit::Cancelled;
        }
    }
    return LoopExit::EndOfPages;
}
