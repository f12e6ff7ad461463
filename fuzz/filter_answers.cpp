// The printer's answers as the filter reads them: an answer arrives on the
// back channel (fd 3) and one dialogue step of the filter (lock, status,
// end of plane, end of page, cancel, unlock) reads, decodes and reports it
// to CUPS and to the two state files.  Built once per printer model.
//
// Input: one byte choosing the step (and whether the printer is locked),
// then the answer bytes as the printer sends them.
#include "dialogue.h"
#include "fuzz_support.h"
#include "state.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kBackChannel = 3;
constexpr int kSideChannel = 4;
int g_printerEnd = -1;   // the printer's end of the back channel

// The back channel: a pipe whose read end is fd 3.  The side channel (fd 4)
// is a pipe nobody reads: the filter's drain requests fail at once.
// Moves a new descriptor out of the way of fds 0 to 4.
int highFd(int fd)
{
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 100);
    close(fd);
    if (high < 0)
        std::abort();
    return high;
}

void setUpChannels()
{
    int back[2];
    int side[2];
    if (pipe(back) != 0 || pipe(side) != 0)
        std::abort();
    for (int *fd : {&back[0], &back[1], &side[0], &side[1]})
        *fd = highFd(*fd);
    std::signal(SIGPIPE, SIG_IGN);
    dup2(back[0], kBackChannel);
    dup2(side[1], kSideChannel);
    g_printerEnd = back[1];
    fcntl(g_printerEnd, F_SETFL, O_NONBLOCK);
    close(back[0]);
    close(side[0]);
    close(side[1]);
    prepareBackChannel();
    // The commands the filter sends go nowhere.
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
}

void touch(const char *path)
{
    fuzzsupport::writeFile(path, std::string());
}

// Whatever the step did not read is gone before the next input.
void drainBackChannel()
{
    char buf[4096];
    while (read(kBackChannel, buf, sizeof buf) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Any pause of the dialogue is cut short (test-seam builds).
    setenv("MORV_TIME_SCALE", "0.0001", 1);
    setUpChannels();
    const std::string &dir = fuzzsupport::scratchDir();
    copyText(JobIdChar, "57");
    copyText(PrinterName, "QueueA");
    copyText(PrinterStateFilePth, (dir + "PrinterState_qzpdouble").c_str());
    copyText(DuplexFlagInfoFilePth, (dir + "duplexFlagInfo_qzpdouble").c_str());
    touch(PrinterStateFilePth);
    touch(DuplexFlagInfoFilePth);
    device_type = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return -1;
    const uint8_t choice = data[0];
    const char *answer = reinterpret_cast<const char *>(data + 1);
    const size_t length = size - 1;
    if (write(g_printerEnd, answer, length) != static_cast<ssize_t>(length))
        std::abort();

    Flag_Lock = (choice & 0x80) ? 1 : 0;
    switch (choice % 6) {
    case 0: LockPrinter(); break;
    case 1: Status(); break;
    case 2: EndOfPlane(); break;
    case 3: EndOfPage(); break;
    case 4: CancelJobOK(); break;
    case 5: UnlockPrinter(); break;
    }
    drainBackChannel();
    Flag_Lock = Flag_Unlock = Flag_CancelJob = Flag_ResendJob = Flag_OOM = Flag_communication = 0;

    // An answer code has at most four digits, whatever follows them.
    const std::string text(answer, length);
    if (answerCode(text.c_str()) > 9999 || splitCmds(text.c_str()) > 9999)
        std::abort();
    return 0;
}
