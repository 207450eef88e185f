#include "sensing/LoopbackHttp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LoopbackHttp {

namespace {

class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

using Deadline = std::chrono::steady_clock::time_point;

bool waitFor(int fd, short events, Deadline deadline)
{
    for (;;) {
        // The time left is recomputed on every pass, so restarts after EINTR never stretch the
        // deadline, and less than one millisecond left counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        // Readiness here includes error and hang-up events; the caller learns of those from
        // SO_ERROR or from the recv that fails.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

std::optional<Response> parse(const std::string& raw)
{
    if (raw.rfind("HTTP/1.", 0) != 0) return std::nullopt;
    const auto space = raw.find(' ');
    const auto headerEnd = raw.find("\r\n\r\n");
    if (space == std::string::npos || headerEnd == std::string::npos) return std::nullopt;
    Response response;
    try {
        // The status is the three characters after the first space, so "HTTP/1.0 200 OK" gives
        // 200, and non-digits throw and yield nothing.
        response.status = std::stoi(raw.substr(space + 1, 3));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The headers are skipped, and the body is everything after the first blank line.
    response.body = raw.substr(headerEnd + 4);
    return response;
}

} // namespace

std::optional<Response> get(std::uint16_t port, const std::string& path, Seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    Socket socket;
    if (socket.fd() < 0) return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // A non-blocking connect reports EINPROGRESS; once the socket is writable, SO_ERROR tells
        // whether the connection succeeded or was refused.
        if (errno != EINPROGRESS || !waitFor(socket.fd(), POLLOUT, deadline)) return std::nullopt;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return std::nullopt;
    }
    // HTTP/1.0 and a closed connection: the reply ends where the stream does.
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    std::size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE.
        const ssize_t n = ::send(socket.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(socket.fd(), POLLOUT, deadline)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    std::string raw;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n > 0) {
            raw.append(buffer, static_cast<std::size_t>(n));
            // The cap is checked after each chunk, so at most one 16 KiB buffer past it is read
            // before giving up.
            if (raw.size() > kMaxReply) return std::nullopt;
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(socket.fd(), POLLIN, deadline)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return parse(raw);
}

} // namespace LoopbackHttp
