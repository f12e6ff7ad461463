/*
 * Converts a job id's text to its int value, refusing empty, non-digit, over-long, zero and
 * too-large text; ten digits cannot overflow long long.
 */
#include "job_id.h"

#include <climits>

namespace morv {

std::optional<int> parseJobId(const std::string &text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace morv
