// Runs a filter the way cupsd does and plays the CUPS backend for it: the
// filter's standard output goes to the printer model, the model's answers
// come back on the back channel (fd 3), and drain requests on the side
// channel (fd 4) are answered once every byte written before them has
// reached the model and its answers are on their way.
#pragma once

#include "printer_model.h"

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace printersim {

struct FilterRun {
    std::string program;                   // path of the filter executable
    std::string queue = "MORV_QZP749D";    // argv[0]
    std::string jobId = "1";
    std::string user = "alice";
    std::string title = "report.pdf";
    std::string copies = "1";
    std::string options;
    std::string deviceUri = "usb://MORV/QZP749DN?serial=1";
    std::string ppd;                       // PPD path ("" leaves PPD unset)
    std::map<std::string, std::string> env;
    std::vector<std::string> extraArgs;    // replaces argv[1..] when not empty
    bool rawArgs = false;                  // use extraArgs verbatim
    // The backend stops reading the filter's output after this many bytes
    // (the printer went away); 0 = never.
    size_t closeOutputAfter = 0;
    // The backend stops reading for `stallOutputMs` once it has this many
    // bytes (a printer that takes no data for a while); 0 = never.
    size_t stallOutputAfter = 0;
    int stallOutputMs = 0;
    // The filter's output stream in non-blocking mode (a backend that set
    // O_NONBLOCK on the shared pipe).
    bool nonBlockingOutput = false;
};

class BackendBench {
public:
    explicit BackendBench(PrinterModel &printer);
    ~BackendBench();
    BackendBench(const BackendBench &) = delete;
    BackendBench &operator=(const BackendBench &) = delete;

    void start(const FilterRun &run);
    // Waits for the filter to exit; returns its exit status (or 128 + signal),
    // or -1 when it is still running after `seconds` (it is then killed).
    int wait(double seconds = 60.0);
    pid_t pid() const { return pid_; }
    // The filter's standard input is a pipe, as the converter's output is in
    // a CUPS job; it stays open until closeInput() (the converter exits) or
    // the end of wait().  May be called before start() and from any thread.
    void closeInput();
    // Processor time (user + system) the filter used, once wait() returned.
    double cpuSeconds() const { return cpuSeconds_; }
    // Memory of the filter in KiB, sampled while wait() waits: its peak
    // resident size (shared libraries included) and the peak of its private
    // anonymous memory.
    long peakRssKb() const { return peakRssKb_; }
    long peakAnonKb() const { return peakAnonKb_; }

    std::string errText() const;                 // everything on stderr
    std::vector<std::string> errLines() const;
    // stderr lines that are CUPS messages (not DEBUG:)
    std::vector<std::string> messages() const;
    // Called from the bench thread for every complete stderr line.
    void setLineObserver(std::function<void(const std::string &)> observer) { lineObserver_ = std::move(observer); }

private:
    void loop();
    void sampleMemory();

    PrinterModel &printer_;
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1, back_ = -1, side_ = -1, wake_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mu_;
    std::string errText_;
    int status_ = -1;
    long peakRssKb_ = 0;
    long peakAnonKb_ = 0;
    bool exited_ = false;
    std::atomic<bool> done_{false};
    std::function<void(const std::string &)> lineObserver_;
    size_t closeAfter_ = 0;
    size_t stallAfter_ = 0;
    int stallMs_ = 0;
    double stallUntil_ = 0;
    bool stalled_ = false;
    std::mutex inMu_;
    int in_ = -1;
    bool inputClosed_ = false;
    double cpuSeconds_ = 0;
    size_t outBytes_ = 0;
    std::string partialLine_;
};

}  // namespace printersim
