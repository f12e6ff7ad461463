// A host's side of a connection to a printer on TCP (the simulator's
// transport) on this machine: what the CUPS socket backend, the status
// monitor and the network address window do with a printer on the network.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class TcpHost {
public:
    explicit TcpHost(std::uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~TcpHost() { close(fd_); }
    TcpHost(const TcpHost &) = delete;
    TcpHost &operator=(const TcpHost &) = delete;

    bool connected() const { return connected_; }
    // True when all of `s` was sent.
    bool send(const std::string &s)
    {
        return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }
    void shutdownSending() { shutdown(fd_, SHUT_WR); }

    // Everything that arrives until `want` bytes have come or nothing more
    // comes for `quietMillis` (what came in the last piece is kept whole, so
    // an answer longer than `want` shows).
    std::string receive(std::size_t want, int quietMillis = 300)
    {
        std::string got;
        while (got.size() < want) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quietMillis) <= 0)
                break;
            char buf[4096];
            const ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closedByPeer_ = true;
                break;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    // True once the printer has closed its side (waits up to a second).
    bool closedByPeer()
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            char c;
            closedByPeer_ = recv(fd_, &c, 1, 0) == 0;
        }
        return closedByPeer_;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closedByPeer_ = false;
};
