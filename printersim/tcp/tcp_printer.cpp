/*
 * Serves every TCP connection from one poll loop on its own thread. The loop watches the listener,
 * a self-pipe and the accepted sockets. Each received chunk goes to the shared model, and whatever
 * output the model then holds is sent back on that same socket. A connection that stays idle for
 * kIdleMillis after input gets one drain, so a pending filler is answered without a side channel.
 * stop sets stopping_ and writes to the pipe so a poll waiting without timeout returns.
 */
#include "tcp_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace printersim {

namespace {

using Clock = std::chrono::steady_clock;

// idleFlushDue is set by each input and cleared by the one idle drain that follows. lastInput is
// when the latest bytes arrived.
struct Connection {
    int fd = -1;
    bool idleFlushDue = false;
    Clock::time_point lastInput;
};

// Loops until every byte is sent, retrying on EINTR. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE. Any zero or negative result ends with false.
bool sendAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

TcpPrinter::TcpPrinter(PrinterModel &model) : model_(model) {}

TcpPrinter::~TcpPrinter()
{
    stop();
}

bool TcpPrinter::start(uint16_t port)
{
    // Binds to loopback only. With port 0 the kernel picks a free port, which getsockname reads
    // back into port_.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return false;
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    // Any failure closes the listener. The pipe is created last, so it never has to be closed on
    // this path.
    if (bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(listener_, 16) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len) != 0
        || pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(addr.sin_port);
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void TcpPrinter::stop()
{
    // Does nothing when no thread runs, so the destructor may call it after a failed start or
    // after an earlier stop. The write's result is ignored: a full nonblocking pipe already holds
    // a pending wake.
    if (!thread_.joinable())
        return;
    stopping_ = true;
    (void)!write(wake_[1], "x", 1);
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
    listener_ = wake_[0] = wake_[1] = -1;
}

void TcpPrinter::serve()
{
    std::vector<Connection> conns;
    // Erasing shifts the later connections down, so the caller must not advance its index after a
    // close.
    auto closeConnection = [&](size_t i) {
        close(conns[i].fd);
        conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
        --open_;
    };
    // Answers are taken right after the bytes that asked for them, so they
    // go back on the connection that carried the request.
    auto answer = [&](int fd) {
        const std::string out = model_.takeOutput();
        if (!out.empty())
            sendAll(fd, out);
    };

    // The poll set is rebuilt each round: entry 0 is the listener, entry 1 the wake pipe, then one
    // entry per connection in vector order. The timeout stays -1 unless some connection awaits its
    // idle drain. In that case it is the shortest time left, clamped at 0: input 2 ms ago gives 3
    // ms.
    while (!stopping_) {
        std::vector<pollfd> fds;
        fds.push_back({listener_, POLLIN, 0});
        fds.push_back({wake_[0], POLLIN, 0});
        int timeout = -1;
        const Clock::time_point now = Clock::now();
        for (const Connection &c : conns) {
            fds.push_back({c.fd, POLLIN, 0});
            if (c.idleFlushDue) {
                const auto due = c.lastInput + std::chrono::milliseconds(kIdleMillis);
                const int left = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count());
                timeout = timeout < 0 ? std::max(0, left) : std::min(timeout, std::max(0, left));
            }
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            // Empties the nonblocking pipe so it does not keep waking poll. stopping_ itself is
            // checked at the loop head.
            char drainWake[64];
            while (read(wake_[0], drainWake, sizeof drainWake) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int on = 1;
                // Sends short answers at once instead of holding them back to be coalesced.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                conns.push_back({fd, false, Clock::now()});
                ++accepted_;
                ++open_;
            }
        }
        // Input, in the order of the poll entries (new connections are
        // looked at on the next round).
        for (size_t p = 2, i = 0; p < fds.size() && i < conns.size(); ++p) {
            Connection &c = conns[i];
            if (!(fds[p].revents & (POLLIN | POLLHUP | POLLERR))) {
                ++i;
                continue;
            }
            char buf[65536];
            const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
            // End of stream, or an error other than EINTR, ends the connection. The drain
            // completes a trailing filler so its answer still goes out before the close.
            if (n > 0) {
                model_.receive(buf, static_cast<size_t>(n));
                answer(c.fd);
                c.idleFlushDue = true;
                c.lastInput = Clock::now();
                ++i;
            } else if (n < 0 && errno == EINTR) {
                ++i;
            } else {
                // The host has finished (the socket backend shuts its side
                // down at the end of a job and waits for the printer to
                // close): complete what it sent, answer, close.
                model_.drain();
                answer(c.fd);
                closeConnection(i);
            }
        }
        const Clock::time_point later = Clock::now();
        // Each burst of input earns at most one drain. The model is shared, so the drain answers
        // whatever is pending and sends it on this connection.
        for (Connection &c : conns) {
            if (c.idleFlushDue && later - c.lastInput >= std::chrono::milliseconds(kIdleMillis)) {
                c.idleFlushDue = false;
                model_.drain();
                answer(c.fd);
            }
        }
    }
    // Closing from the back avoids shifting; open_ is decremented for each.
    while (!conns.empty())
        closeConnection(conns.size() - 1);
}

}  // namespace printersim
