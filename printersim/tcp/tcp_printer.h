// TCP transport of the printer simulator: a listener on 127.0.0.1 that
// feeds the bytes of every connection to one printer model and writes the
// model's answers back on the connection whose bytes asked for them.
//
// It serves the CUPS socket backend (one connection per job; the backend
// closes its sending side at the end of the job and waits for the printer
// to close) and the status monitor (one short connection per exchange,
// "NET.Status?" then "NET.CloseSocket?").  There is no side channel on
// TCP: a run of blanks (the host's filler) counts as complete when the
// connection has been idle for a moment.
#pragma once

#include "printer_model.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace printersim {

class TcpPrinter {
public:
    explicit TcpPrinter(PrinterModel &model);
    ~TcpPrinter();   // stops
    TcpPrinter(const TcpPrinter &) = delete;
    TcpPrinter &operator=(const TcpPrinter &) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and serves in a thread of
    // its own.  False when the port cannot be had.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return port_; }

    // Connections accepted so far, and connections open now.
    int connectionsAccepted() const { return accepted_; }
    int connectionsOpen() const { return open_; }

    // How long a connection must be idle before a pending filler counts.
    static constexpr int kIdleMillis = 5;

private:
    void serve();

    PrinterModel &model_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> open_{0};
};

}  // namespace printersim
