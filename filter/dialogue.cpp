/*
 * Carries the filter's text dialogue with the printer. Each command is written to standard output,
 * with "NET." before it for device_type 2, flushed, and drained through the CUPS side channel;
 * answers are read from back channel fd 3. ask sends a command and retries the read as the model's
 * AskTiming says, and answerCode takes the leading number of an answer. The request functions map
 * answers to small result codes, and the Check loops repeat requests until a result settles,
 * setting the global Flag_ values and the reported status. g_mayBeLocked records whether an unlock
 * may still be owed, and the cancellation path reads it through printerMayBeLocked.
 */
#include "dialogue.h"

#include "clock.h"
#include "log.h"
#include "model.h"
#include "report.h"
#include "signals.h"
#include "state.h"
#include "statefile.h"

#include <cups/cups.h>
#include <cups/sidechannel.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Applied only through networkPause, so local queues never wait this time.
constexpr long long kSleepTimeMicros = 30000;   // sleep_time: pause after commands on network queues
constexpr size_t kAnswerSize = 512;
// The drain request waits on the backend, not on the printer: it is never
// shortened by a test clock (the test bench always answers it).
constexpr double kDrainTimeout = 1.0;

// Only the first failed write sends an ERROR line to CUPS, so a run of failures is reported once.
bool g_writeFailureReported = false;

void networkPause(long long micros)
{
    if (isNetwork())
        pauseMicros(micros);
}

cups_sc_status_t drain(double timeout)
{
    // The drain reply is not used, but the call needs a buffer and its length.
    char reply[512];
    int len = sizeof reply;
    return cupsSideChannelDoRequest(CUPS_SC_CMD_DRAIN_OUTPUT, reply, &len, timeout);
}

// One back-channel read of up to `size - 1` bytes, NUL-terminated.  A signal
// other than a cancellation does not shorten it.  The back channel is made
// non-blocking at start (prepareBackChannel), so a read that finds nothing
// when the time is up returns instead of waiting for the next answer.
ssize_t readBack(char *buf, size_t size, double seconds)
{
    buf[0] = '\0';
    // The deadline is absolute, so retries after EINTR or EAGAIN do not stretch the total wait.
    double deadline = morv::clock::now() + morv::clock::timeout(seconds);
    for (;;) {
        double left = deadline - morv::clock::now();
        if (left < 0)
            left = 0;
        errno = 0;
        // At most size-1 bytes are read, which leaves room for the terminator.
        ssize_t n = cupsBackChannelRead(buf, size - 1, left);
        if (n > 0) {
            buf[n] = '\0';
            return n;
        }
        buf[0] = '\0';
        int err = errno;
        // An interrupted read stops at a safe point so that a pending cancellation can run.
        if (n < 0 && err == EINTR)
            safePoint();
        bool timeLeft = morv::clock::now() < deadline;
        if (n < 0 && (err == EINTR || err == EAGAIN) && timeLeft)
            continue;
        // With time left, a result of 0 or another error means the channel gives nothing; the rest
        // of the time is slept away.
        if (timeLeft && !(n < 0 && (err == EINTR || err == EAGAIN))) {
            // The channel is closed or missing: nothing will come, but the
            // dialogue keeps its pace as with a silent printer.
            morv::clock::sleepUntil(deadline);
            safePoint();
        }
        // Every path without data returns 0, which callers treat as "no answer".
        return 0;
    }
}

// Sends `command` (and `prefix` before it), then reads the answer with the
// retries of `t`.  Returns true when an answer arrived.
bool ask(const char *prefix, const char *command, const AskTiming &t, char *answer, long long afterFirstRead,
         bool pauseBeforeRetryRead)
{
    // The prefix is sent on its own, and no answer to it is read.
    if (prefix)
        printf_msg(prefix, 1, kDrainTimeout);
    printf_msg(command, 1, kDrainTimeout);
    // Answer buffers hold kAnswerSize+1 bytes, so at most kAnswerSize bytes are read.
    ssize_t n = readBack(answer, kAnswerSize + 1, t.firstRead);
    if (afterFirstRead)
        networkPause(afterFirstRead);
    std::string filler(static_cast<size_t>(t.fillerBlanks), ' ');
    // Each retry may send blanks and read for 1 s, then may drain and read again. With retries 2,
    // no blanks and drainAndRead set, there are two drain-and-read rounds. The loop stops at the
    // first answer.
    for (int i = 0; n <= 0 && i < t.retries; ++i) {
        if (t.fillerBlanks) {
            printf_msg(filler.c_str(), 1, kDrainTimeout);
            if (pauseBeforeRetryRead)
                networkPause(kSleepTimeMicros);
            n = readBack(answer, kAnswerSize + 1, 1.0);
        }
        if (n <= 0 && t.drainAndRead) {
            drain(kDrainTimeout);
            n = readBack(answer, kAnswerSize + 1, 1.0);
        }
    }
    if (n > 0)
        dlog("answer to %s: %s", command, answer);
    else
        dlog("no answer to %s", command);
    return n > 0;
}

// Sleeps until standard output takes data, for a tenth of a second at most
// (on the clock's scale).
void waitWritable()
{
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    // 0.1 s on the clock's scale becomes 100 ms, rounded. The poll result is ignored because the
    // write is retried either way.
    poll(&p, 1, static_cast<int>(morv::clock::timeout(0.1, 0.002) * 1000.0 + 0.5));
}

bool isFingerprintRefusal(int r)
{
    // The codes in this set are treated alike: CheckLockPrinter pauses and retries them a limited
    // number of times.
    return r == 6018 || r == 6021 || r == 6033 || r == 6035 || r == 6245;
}

}  // namespace

void prepareBackChannel()
{
    // fd 3 is the CUPS back channel. O_NONBLOCK is added to its current flags; if they cannot be
    // read, the descriptor is left as it was.
    int flags = fcntl(3, F_GETFL);
    if (flags >= 0)
        fcntl(3, F_SETFL, flags | O_NONBLOCK);
}

unsigned answerCode(const char *answer)
{
    // " 6244;x" gives 6244, "12345" gives 1234, and text with no leading digit gives 0: at most
    // four digits count.
    while (*answer == ' ' || *answer == '\t' || *answer == '\r' || *answer == '\n')
        ++answer;
    unsigned code = 0;
    for (int i = 0; i < 4 && answer[i] >= '0' && answer[i] <= '9'; ++i)
        code = code * 10 + static_cast<unsigned>(answer[i] - '0');
    return code;
}

bool writeOut(const char *data, size_t n)
{
    size_t off = 0;
    while (off < n) {
        // A partial write continues from `off` until every byte has gone out.
        ssize_t w = write(STDOUT_FILENO, data + off, n - off);
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
            // A stream in non-blocking mode that the backend does not empty:
            // sleep until it takes data again instead of spinning.  Before
            // the first byte of the piece has gone out this is a safe point.
            if (errno == EAGAIN)
                waitWritable();
            if (off == 0)
                safePoint();
            continue;
        }
        // A write of 0 bytes also counts as a failure, so the loop cannot spin without progress.
        if (w <= 0) {
            int err = errno;
            dlog("write to the printer failed after %zu of %zu bytes: errno=%d %s", off, n, err, std::strerror(err));
            if (!g_writeFailureReported) {
                g_writeFailureReported = true;
                cupsMessage("ERROR: %s\n", std::strerror(err));
            }
            return false;
        }
        off += static_cast<size_t>(w);
    }
    return true;
}

int printf_msg(const char *message, int pause, double timeout)
{
    // Every command first passes a safe point, so a cancellation can run between commands.
    safePoint();
    dlog("send: %s", message);
    // Any other device_type sends nothing, but the drain and the pause still happen.
    if (device_type == 1) {
        writeOut(message, std::strlen(message));
    } else if (device_type == 2) {
        std::string net = std::string("NET.") + message;
        writeOut(net.data(), net.size());
    }
    std::fflush(stdout);
    cups_sc_status_t status = drain(timeout);
    if (pause == 1)
        networkPause(kSleepTimeMicros);
    return static_cast<int>(status);
}

void StartOfJob()
{
    if (kModel.sendsJobSettings)
        printf_msg("OSVersion=Linux;", 1, kDrainTimeout);
    // A resolution choice outside 0–4 falls back to the events of choice 0.
    int choice = (resolutionChoice >= 0 && resolutionChoice < 5) ? resolutionChoice : 0;
    printf_msg(kModel.startEvents[choice], 1, kDrainTimeout);
    if (!kModel.sendsJobSettings)
        return;
    char host[300];
    std::snprintf(host, sizeof host, "HostName=\\\\%s;", cupsUser());
    printf_msg(host, 1, kDrainTimeout);
    printf_msg("ExtendArea=0;", 1, kDrainTimeout);
    printf_msg("IgnorePaper=0;", 1, kDrainTimeout);
    printf_msg("AutoContinue=0;", 1, kDrainTimeout);
}

namespace {
bool g_mayBeLocked = false;
}  // namespace

bool printerMayBeLocked() { return g_mayBeLocked; }

int LockPrinter()
{
    char answer[kAnswerSize + 1] = {};
    // The flag is set before asking, so a request that gets no answer still leaves the printer
    // counted as possibly locked, and the cancellation unlocks it.
    g_mayBeLocked = true;
    if (!ask(nullptr, "LockPrinter?", kModel.lock, answer, 2000000, false))
        return 6;
    unsigned code = answerCode(answer);
    g_mayBeLocked = code == 2 || code == 6244;
    Response_status(code);
    if (code == 2 || code == 6244)
        return 0;
    // Results: 0 locked, 2 for 1002, a refusal code passed through as it is, 6 for no answer, 1
    // otherwise.
    if (isFingerprintRefusal(static_cast<int>(code)))
        return static_cast<int>(code);
    if (code == 1002)
        return 2;
    return 1;
}

// Loops until the lock is taken (0). It gives up (1) after 6 unanswered attempts in all, not only
// consecutive ones, or on the sixth refusal, after writing the state file; refusals 1 to 5 wait 3
// s each. Any other failure retries without limit after 2 s.
int CheckLockPrinter()
{
    int fingerprintRefusals = 0;
    int unanswered = 0;
    for (;;) {
        int r = LockPrinter();
        networkPause(kSleepTimeMicros);
        if (r == 0) {
            ClearStatus();
            Flag_Lock = 1;
            return 0;
        }
        if (r == 6) {
            if (++unanswered >= 6) {
                Response_status(8);
                Flag_communication = 1;
                return 1;
            }
        } else if (isFingerprintRefusal(r)) {
            pauseMicros(3000000);
            if (fingerprintRefusals >= 5) {
                overwriteFile(PrinterStateFilePth, "Finger Print Certificate Error");
                return 1;
            }
            ++fingerprintRefusals;
        }
        dlog("LockPrinter FAILED!");
        Flag_Lock = 0;
        pauseMicros(2000000);
    }
}

int Status()
{
    char answer[kAnswerSize + 1] = {};
    if (!ask(nullptr, "Status?", kModel.status, answer, 0, false)) {
        Flag_communication = 1;
        return 6;
    }
    Flag_communication = 0;
    unsigned code = answerCode(answer);
    Response_status(code);
    // An answer of level 3 means the printer is no longer counted as locked, so no unlock is owed.
    if (Response_status_lever(code) == 3)
        g_mayBeLocked = false;
    // Levels map to results; level 6 becomes 8, and every unlisted level becomes 0.
    switch (Response_status_lever(code)) {
    case 5: return 5;
    case 2: return 2;
    case 3: return 3;
    case 6: return 8;
    case 7: return 7;
    default: return 0;
    }
}

void CheckStatus()
{
    int unanswered = 0;
    for (;;) {
        int r = Status();
        networkPause(kSleepTimeMicros);
        switch (r) {
        case 0:
            ClearStatus();
            return;
        case 2:
            Flag_Lock = 1;
            ClearStatus();
            return;
        case 3:
            Flag_Unlock = 1;
            ClearStatus();
            return;
        case 8:
        case 6:
            // Up to three unanswered polls are retried; the fourth, or any result 8, asks the
            // printer to cancel.
            if (r == 6 && ++unanswered <= 3)
                continue;
            // A refusal to cancel leads back to polling the status.
            if (CancelJobOK() == 0) {
                networkPause(kSleepTimeMicros);
                Flag_CancelJob = 1;
                ClearStatus();
                return;
            }
            networkPause(kSleepTimeMicros);
            continue;
        case 7:
            // Any answered poll resets the unanswered count; this one sets Flag_OOM and polls
            // again after 1 s.
            unanswered = 0;
            Flag_OOM = 1;
            pauseMicros(1000000);
            continue;
        default:
            unanswered = 0;
            pauseMicros(1000000);
            continue;
        }
    }
}

namespace {

// Result 7 means no answer; levels 6 and 9 are passed through; every other answer is 0.
int endAnswer(bool answered, const char *answer)
{
    if (!answered) {
        Flag_communication = 1;
        return 7;
    }
    Flag_communication = 0;
    unsigned code = answerCode(answer);
    Response_status(code);
    int cls = Response_status_lever(code);
    return (cls == 6 || cls == 9) ? cls : 0;
}

void checkEnd(int r, const char *step)
{
    if (r == 7) {
        dlog("%s: no answer", step);
        return;
    }
    if (r == 6) {
        if (CancelJobOK() == 0)
            Flag_CancelJob = 1;
        return;
    }
    // Only 9 sets the resend flag, and an answer of 0 clears it.
    Flag_ResendJob = r == 9 ? 1 : 0;
}

}  // namespace

int EndOfPlane()
{
    char answer[kAnswerSize + 1] = {};
    bool answered = ask(nullptr, "Event=EndofPlane;", kModel.endOfPlane, answer, 0, false);
    return endAnswer(answered, answer);
}

void CheckEndofPlane()
{
    int r = EndOfPlane();
    // The pause comes before checking here, whereas CheckEndOfPage checks first and pauses after.
    networkPause(kSleepTimeMicros);
    checkEnd(r, "EndOfPlane");
}

int EndOfPage()
{
    char answer[kAnswerSize + 1] = {};
    bool answered = ask(kModel.endOfPagePrefix, "Event=EndOfPage;", kModel.endOfPage, answer, 0,
                        kModel.endOfPageRetryPause);
    return endAnswer(answered, answer);
}

void CheckEndOfPage()
{
    int r = EndOfPage();
    checkEnd(r, "EndOfPage");
    networkPause(kSleepTimeMicros);
}

int CancelJobOK()
{
    char answer[kAnswerSize + 1] = {};
    bool answered = ask(nullptr, "CancelJob?", kModel.cancel, answer, 0, false);
    // No answer counts as cancelled: the flag is set, status 4 is reported and the result is 0,
    // just as for an answer of 4.
    if (!answered) {
        Flag_CancelJob = 1;
        Flag_communication = 1;
        Response_status(4);
        return 0;
    }
    unsigned code = answerCode(answer);
    std::memset(answer, 0, sizeof answer);
    Response_status(code);
    if (code == 4) {
        Flag_CancelJob = 1;
        return 0;
    }
    return 1;
}

void EndOfJob() { printf_msg("Event=EndOfJob;", 1, kDrainTimeout); }

int UnlockPrinter()
{
    char answer[kAnswerSize + 1] = {};
    // The pause after the first read applies on network queues only.
    if (!ask(nullptr, "UnlockPrinter?", kModel.unlock, answer, kSleepTimeMicros, false)) {
        Flag_communication = 1;
        return 2;
    }
    unsigned code = answerCode(answer);
    Response_status(code);
    if (Response_status_lever(code) == 3)
        g_mayBeLocked = false;
    switch (Response_status_lever(code)) {
    case 5: return 5;
    case 3: return 3;
    case 6: return 4;
    default: return 0;
    }
}

void CheckUnlockPrinter(int lockFailed, int copies)
{
    int unanswered = 0;
    // A long 5 s pause is used when copies exceed the model's threshold; a negative threshold
    // turns it off.
    bool longPause = kModel.unlockLongPauseCopies >= 0 && copies > kModel.unlockLongPauseCopies;
    for (;;) {
        int r = UnlockPrinter();
        if (longPause)
            pauseMicros(5000000);
        else
            networkPause(kSleepTimeMicros);
        switch (r) {
        case 3:
            ClearStatus();
            // If the lock had failed, the printer is also asked to cancel once the unlock
            // succeeds.
            if (lockFailed)
                CancelJobOK();
            return;
        case 0:
            // Result 0: with a model that allows it, the status is checked too; the request is
            // repeated after 1 s unless a cancellation has been flagged.
            Flag_Unlock = 0;
            if (kModel.statusWhileUnlocking)
                CheckStatus();
            pauseMicros(1000000);
            if (Flag_CancelJob)
                return;
            continue;
        case 2:
            // Three unanswered requests are retried, and the fourth asks the printer to cancel.
            if (++unanswered <= 3)
                continue;
            if (CancelJobOK() == 0) {
                Flag_CancelJob = 1;
                return;
            }
            continue;
        case 4:
            if (CancelJobOK() == 0) {
                Flag_CancelJob = 1;
                return;
            }
            continue;
        case 5:
            pauseMicros(1000000);
            if (Flag_CancelJob)
                return;
            continue;
        default:
            continue;
        }
    }
}

void EndOfCmd() { printf_msg(";", 1, kDrainTimeout); }

// The number of decimal digits of n, capped at 5; n below 10, including negatives, gives 1.
int CalNumLen(int n)
{
    if (n >= 10000)
        return 5;
    if (n >= 1000)
        return 4;
    if (n >= 100)
        return 3;
    if (n >= 10)
        return 2;
    return 1;
}

int EndOfCmdLast(int n)
{
    // n=40: 40+2+20=62, not a multiple of 64, so ";" is sent and the result is 0. n=42:
    // 42+2+20=64, so "; " is sent and the result is 1.
    if ((n + CalNumLen(n) + 20) % 64 != 0) {
        printf_msg(";", 1, kDrainTimeout);
        return 0;
    }
    printf_msg("; ", 1, kDrainTimeout);
    return 1;
}

// Returns the highest leading code among the pieces separated by ';': "2;6244;" gives pieces "2",
// "6244" and "", so the result is 6244. Null text gives 0.
int splitCmds(const char *text)
{
    int best = 0;
    std::string s(text ? text : "");
    size_t pos = 0;
    // `pos` may equal the length, so a trailing empty piece is visited too, giving code 0.
    while (pos <= s.size()) {
        size_t end = s.find(';', pos);
        std::string piece = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        int code = static_cast<int>(answerCode(piece.c_str()));
        if (code > best)
            best = code;
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return best;
}
