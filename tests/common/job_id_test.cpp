// The one job-id rule of every program: 1 to 10 digits, 1 .. INT_MAX.
#include "job_id.h"

#include <gtest/gtest.h>

#include <optional>

TEST(JobId, OnlyKeysOfARealChannelAreJobIds)
{
    struct Row { const char *text; std::optional<int> value; };
    const Row rows[] = {
        {"57", 57}, {"1", 1}, {"1234567890", 1234567890}, {"2147483647", 2147483647},
        {"007", 7},                       // as CUPS would never write it, but the same job
        {"0", std::nullopt},              // IPC_PRIVATE: never the job's channel
        {"00", std::nullopt},
        {"2147483648", std::nullopt},     // beyond a key_t
        {"9999999999", std::nullopt},
        {"12345678901", std::nullopt},    // eleven digits
        {"", std::nullopt}, {"5a", std::nullopt}, {"-5", std::nullopt}, {"+5", std::nullopt},
        {" 5", std::nullopt}, {"5 ", std::nullopt}, {"../5", std::nullopt}, {"5/", std::nullopt},
        {"1;rm", std::nullopt},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(morv::parseJobId(r.text), r.value) << '"' << r.text << '"';
        EXPECT_EQ(morv::isJobId(r.text), r.value.has_value()) << '"' << r.text << '"';
    }
}
