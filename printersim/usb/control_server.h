// The launcher's control socket: a Unix stream socket on which a test sends
// control lines and reads one reply line for each.  Driven by the
// launcher's poll() loop; several connections may be open at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <poll.h>

namespace printersim::usb {

class ControlServer {
public:
    // Listens at `path` (replacing a stale socket there); throws on failure.
    explicit ControlServer(const std::string &path);
    ~ControlServer();
    ControlServer(const ControlServer &) = delete;
    ControlServer &operator=(const ControlServer &) = delete;

    // Appends the descriptors to wait on.
    void addPollFds(std::vector<pollfd> &fds) const;
    // Accepts connections and answers every complete line that arrived,
    // through `answer`.
    void service(const std::vector<pollfd> &fds, const std::function<std::string(const std::string &)> &answer);

private:
    struct Connection {
        int fd;
        std::string pending;
    };
    std::string path_;
    int listenFd_ = -1;
    std::vector<Connection> connections_;
};

}  // namespace printersim::usb
