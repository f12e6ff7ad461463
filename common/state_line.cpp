/*
 * Builds and parses the "<job id>-><queue>-><text>" lines of the state files, and applies the
 * rules that readers and writers share: which lines a writer keeps and which line is a queue's
 * newest. split is the basis of every other test, and jobNumber turns the job id field into the
 * number that isRetained and newestLineOf compare.
 */
#include "state_line.h"

namespace morv::stateline {

namespace {

// The array sizes count the terminating NUL, hence the minus one: 2 for "->" and 5 for "CODE=".
constexpr size_t kSeparatorLength = sizeof kSeparator - 1;
constexpr const char kCodePrefix[] = "CODE=";
constexpr size_t kCodePrefixLength = sizeof kCodePrefix - 1;
// The current job and the 9 before it.
constexpr long long kKeptBelow = 9;
constexpr long long kNumberCeiling = 1000000000000000000LL;

}  // namespace

Fields split(const std::string &line)
{
    Fields f;
    // Only the first two separators cut the line, so "57->Q->a->b" gives job id "57", queue "Q"
    // and text "a->b".
    const size_t first = line.find(kSeparator);
    if (first == std::string::npos) {
        f.jobId = line;
        return f;
    }
    f.jobId = line.substr(0, first);
    const size_t queueStart = first + kSeparatorLength;
    const size_t second = line.find(kSeparator, queueStart);
    if (second == std::string::npos) {
        f.queue = line.substr(queueStart);
        f.separators = 1;
        return f;
    }
    f.queue = line.substr(queueStart, second - queueStart);
    f.text = line.substr(second + kSeparatorLength);
    f.separators = 2;
    return f;
}

std::string join(const std::string &jobId, const std::string &queue, const std::string &text)
{
    return jobId + kSeparator + queue + kSeparator + text;
}

std::vector<std::string> lines(const std::string &content)
{
    std::vector<std::string> out;
    size_t pos = 0;
    // A final "\n" ends the last line without adding an empty one after it, while blank lines in
    // the middle stay as empty strings.
    while (pos < content.size()) {
        const size_t nl = content.find('\n', pos);
        const size_t end = nl == std::string::npos ? content.size() : nl;
        std::string line = content.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(std::move(line));
        pos = end + 1;
    }
    return out;
}

std::string codeText(unsigned code)
{
    return codeText(std::to_string(code));
}

std::string codeText(const std::string &code)
{
    return kCodePrefix + code;
}

std::optional<int> codeOf(const Fields &fields)
{
    if (fields.text.compare(0, kCodePrefixLength, kCodePrefix) != 0)
        return std::nullopt;
    const std::string digits = fields.text.substr(kCodePrefixLength);
    // At most nine digits, so the value stays below 1e9 and fits an int.
    if (digits.empty() || digits.size() > 9)
        return 0;
    int code = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}

bool isIgnored(const std::string &line)
{
    return line.size() <= 2;
}

bool isLineOfJob(const std::string &line, const std::string &jobId)
{
    return !isIgnored(line) && split(line).jobId == jobId;
}

bool isLineOfQueue(const Fields &fields, const std::string &queue)
{
    return fields.complete() && fields.queue == queue;
}

long long jobNumber(const std::string &jobIdField)
{
    long long n = 0;
    for (char c : jobIdField) {
        if (c < '0' || c > '9')
            break;
        // Checked before the step: n is then at most 1e17, so n * 10 + 9 cannot pass 1e18 + 9 or
        // overflow a long long.
        if (n > kNumberCeiling / 10)
            return kNumberCeiling;   // far beyond any job: as good as the ceiling
        n = n * 10 + (c - '0');
    }
    return n;
}

bool isRetained(const std::string &line, long long currentJob)
{
    // With current job 60, a line of job 51 stays (60 - 51 = 9) and one of job 50 goes. A later
    // job gives a negative difference and stays.
    return !isIgnored(line) && currentJob - jobNumber(split(line)) <= kKeptBelow;
}

std::optional<size_t> newestLineOf(const std::vector<std::string> &lines, const std::string &queue)
{
    std::optional<size_t> newest;
    long long newestRank = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Fields f = split(lines[i]);
        if (!isLineOfQueue(f, queue))
            continue;
        const long long rank = jobNumber(f);
        // The strict comparison keeps the first of equal ranks, and !newest lets a line of rank 0
        // be chosen when it is the only one.
        if (!newest || rank > newestRank) {
            newest = i;
            newestRank = rank;
        }
    }
    return newest;
}

}  // namespace morv::stateline
