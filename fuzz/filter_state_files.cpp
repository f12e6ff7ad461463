// The filter's reads and rewrites of its duplex flag file, whose lines other
// programs (the status monitor, other jobs' filters) write too: finding the
// job's line, recognising the turn-over confirmation, and rewriting the file
// for the job under the retention rule.
//
// Input: one byte choosing the job id and the turn-over guard, then the
// file's content.
#include "fuzz_support.h"
#include "state.h"
#include "state_line.h"
#include "statefile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char *const kJobIds[] = {"57", "5", "100", "2147483647"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("MORV_TIME_SCALE", "0.0001", 1);
    copyText(PrinterName, "QueueA");
    copyText(DuplexFlagInfoFilePth, (fuzzsupport::scratchDir() + "duplexFlagInfo_qzpdouble").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return -1;
    const uint8_t choice = data[0];
    copyText(JobIdChar, kJobIds[choice % 4]);
    const bool guard = (choice & 0x10) != 0;
    fuzzsupport::writeFile(DuplexFlagInfoFilePth, data + 1, size - 1);

    // The turn-over wait: the job's line, read into the wait's buffer.
    char line[100];
    if (readFile(DuplexFlagInfoFilePth, line, sizeof line) == 1)
        isTurnOverConfirmation(line);
    else if (line[0] != '\0')
        std::abort();   // nothing found leaves the buffer empty

    // Every answer rewrites the job's line; the job's line is there afterwards,
    // whatever the other lines held.
    setTurnOverGuard(guard);
    const std::string code = morv::stateline::codeText(3004u);
    if (writeFile(DuplexFlagInfoFilePth, JobIdChar, PrinterName, code.c_str()) != 0)
        std::abort();
    setTurnOverGuard(false);
    char after[4096];
    if (readFile(DuplexFlagInfoFilePth, after, sizeof after) != 1)
        std::abort();
    return 0;
}
