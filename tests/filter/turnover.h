// The status monitor's side of manual two-sided printing, as a test plays
// it: watch the duplex flag file for this job's turn-over request and
// answer it with the confirmation code.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class TurnOverUser {
public:
    // Confirms the first request ("CODE=4444" or "CODE=4477") of `jobId`
    // found in `flagFile`, once.
    TurnOverUser(std::string flagFile, std::string jobId);
    ~TurnOverUser();
    std::string requestSeen() const;   // the code that was asked for
    bool confirmed() const { return confirmed_; }

    // Rewrites the job's line to "CODE=7777" under the file's lock.
    static bool confirm(const std::string &flagFile, const std::string &jobId);
    // The job's line, read under the file's lock ("" when absent).
    static std::string lineOf(const std::string &flagFile, const std::string &jobId);

private:
    std::string file_, job_;
    std::atomic<bool> stop_{false}, confirmed_{false};
    std::string seen_;
    std::thread thread_;
};
