// The line format of the two state files in bin/ that the filter keeps and
// the status monitor reads: the printer state file "PrinterState_qzpdouble"
// and the duplex flag file "duplexFlagInfo_qzpdouble".  One line per recent
// job:
//
//     <job id>-><queue>-><text>\n            57->QueueA->CODE=3004
//
// The text of the state file is a short status ("OK", "Ready", ...); that of
// the duplex flag file is "CODE=" and a number: the printer's last answer
// code, or a code of the turn-over handshake below.
//
// Plain C++, no Qt: the filter links this too.  Reading and rewriting the
// files under their lock is locked_file.h; which lines a program writes is
// its own business (filter/statefile.cpp, monitor/duplex_flag_file.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace morv::stateline {

constexpr const char kSeparator[] = "->";

// Manual two-sided printing: the filter asks the user to turn the stack
// over (short-edge or long-edge binding), the monitor answers once the user
// has done it.
constexpr int kTurnOverShortEdge = 4444;
constexpr int kTurnOverLongEdge = 4477;
constexpr int kTurnedOver = 7777;

// A line (without its line end) cut at its first two separators.  A line
// with one separator has a queue field that runs to its end and no text; a
// line without any is all job id.
struct Fields {
    std::string jobId;
    std::string queue;
    std::string text;        // may hold "->" itself
    int separators = 0;      // 0, 1 or 2
    bool complete() const { return separators >= 2; }
};
Fields split(const std::string &line);

// "<job id>-><queue>-><text>", without the line end.
std::string join(const std::string &jobId, const std::string &queue, const std::string &text);

// The lines of a whole file, without their line ends ("\n", or "\r\n").
std::vector<std::string> lines(const std::string &content);

// The duplex flag file's text for an answer code: "CODE=3004".
std::string codeText(unsigned code);
std::string codeText(const std::string &code);
// The code of a text field "CODE=<number>"; nothing when the text does not
// start with "CODE=", 0 when what follows is not a number.
std::optional<int> codeOf(const Fields &fields);

// Lines of 2 characters or fewer carry nothing and are skipped by readers
// and dropped by writers.
bool isIgnored(const std::string &line);

// The line of job `jobId`: its job id field is exactly that text (job 5 does
// not own the line of job 57).
bool isLineOfJob(const std::string &line, const std::string &jobId);

// A complete line whose queue field is exactly `queue`.
bool isLineOfQueue(const Fields &fields, const std::string &queue);

// The job id field of a line read as a number: its leading decimal digits,
// 0 when it starts with none (a line that names no job).  Job ids compare as
// numbers: 100 is newer than 99.
long long jobNumber(const std::string &jobIdField);
inline long long jobNumber(const Fields &fields) { return jobNumber(fields.jobId); }

// The retention rule: a writer for job `currentJob` keeps a line while its
// job number is at most 9 below the current one (later ones too), so that
// the lines of the last 10 job ids stay; short lines go.
bool isRetained(const std::string &line, long long currentJob);

// The newest line of `queue`: among its complete lines the one of the
// greatest job number, the first of equal numbers.  Its index in `lines`, or nothing
// when the queue has no line.
std::optional<size_t> newestLineOf(const std::vector<std::string> &lines, const std::string &queue);

}  // namespace morv::stateline
