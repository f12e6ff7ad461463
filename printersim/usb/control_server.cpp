/*
 * Serves control lines over a Unix stream socket inside a caller's poll() loop. The caller gathers
 * descriptors with addPollFds, polls them, then hands the same vector to service. service reads
 * each ready connection, splits its bytes at newlines and writes one reply per line, keeping a
 * partial line in that connection's pending text until its newline arrives. New connections are
 * accepted only after the existing ones are read, so they are polled from the next round on.
 */
#include "control_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace printersim::usb {

namespace {

void writeAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the failure comes back as -1
        // instead.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;   // the peer went away; its connection is dropped on the next read
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ControlServer::ControlServer(const std::string &path) : path_(path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path plus its terminating zero must fit in sun_path, hence the >=.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("control socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        const std::string why = std::strerror(errno);
        if (listenFd_ >= 0)
            ::close(listenFd_);
        throw std::runtime_error("cannot listen on " + path + ": " + why);
    }
}

ControlServer::~ControlServer()
{
    for (const Connection &c : connections_)
        ::close(c.fd);
    ::close(listenFd_);
    ::unlink(path_.c_str());
}

void ControlServer::addPollFds(std::vector<pollfd> &fds) const
{
    fds.push_back({listenFd_, POLLIN, 0});
    for (const Connection &c : connections_)
        fds.push_back({c.fd, POLLIN, 0});
}

void ControlServer::service(const std::vector<pollfd> &fds,
                            const std::function<std::string(const std::string &)> &answer)
{
    auto ready = [&fds](int fd) {
        return std::any_of(fds.begin(), fds.end(),
                           [fd](const pollfd &p) { return p.fd == fd && (p.revents & (POLLIN | POLLHUP | POLLERR)); });
    };
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!ready(it->fd)) {
            ++it;
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(it->fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed, and a negative result other than EINTR is an error; both
        // drop the connection, while an interrupted read keeps it and only reparses what is
        // already pending.
        if (n <= 0 && !(n < 0 && errno == EINTR)) {
            ::close(it->fd);
            it = connections_.erase(it);
            continue;
        }
        if (n > 0)
            it->pending.append(buffer, static_cast<std::size_t>(n));
        std::string::size_type end;
        while ((end = it->pending.find('\n')) != std::string::npos) {
            const std::string line = it->pending.substr(0, end);
            it->pending.erase(0, end + 1);
            writeAll(it->fd, answer(line) + "\n");
        }
        ++it;
    }
    if (ready(listenFd_)) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            connections_.push_back({fd, {}});
    }
}

}  // namespace printersim::usb
