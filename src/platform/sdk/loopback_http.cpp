/*
 * Performs one HTTP GET against this machine over a non-blocking socket. The URL is split and
 * checked in full before a socket is opened, then connecting, sending and receiving share one
 * deadline, and the reply is checked last. Every failure returns early with a text in error and ok
 * still false; ok turns true only once a 200 reply within the size limit has been read.
 */
#include "platform/sdk/loopback_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
// Closes the socket on each of the many early returns; -1 means none was opened.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

using Clock = std::chrono::steady_clock;

// Waits for events on fd until the fetch's deadline; false once it has passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    // The remaining time is worked out again after a signal interrupts poll, so interruptions
    // cannot extend the wait. Less than a full millisecond left rounds down to 0 and counts as
    // passed. A socket error also makes poll return above 0, leaving the next socket call to
    // report it.
    pollfd p{fd, events, 0};
    int r;
    do {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        r = poll(&p, 1, static_cast<int>(left));
    } while (r < 0 && errno == EINTR);
    return r > 0;
}
}  // namespace

bool IsHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

LoopbackFetch FetchLoopback(const std::string& url, size_t maxBytes, int timeoutMs) {
    // One deadline for the whole exchange: a server trickling bytes cannot stretch it read by read.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    LoopbackFetch r;
    if (url.rfind("http://", 0) != 0) {
        r.error = "only http:// on this machine is served";
        return r;
    }
    std::string rest = url.substr(7);
    size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    // The path goes into the request line unescaped, where a space or line break would end it
    // early or add header lines.
    for (char c : path)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            r.error = "the path holds spaces or control characters";
            return r;
        }

    std::string host;
    std::string port = "80";
    // An IPv6 address holds colons itself, so brackets mark where it ends: in [::1]:8080 the
    // bracket closes at 4, the host is ::1 and the port starts at 6.
    if (!hostPort.empty() && hostPort[0] == '[') {
        size_t close = hostPort.find(']');
        if (close == std::string::npos) {
            r.error = "malformed host";
            return r;
        }
        host = hostPort.substr(1, close - 1);
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') {
                r.error = "malformed host";
                return r;
            }
            port = hostPort.substr(close + 2);
        }
    } else {
        size_t colon = hostPort.find(':');
        host = hostPort.substr(0, colon);
        if (colon != std::string::npos) port = hostPort.substr(colon + 1);
    }
    // The length and digit checks come first so that std::stoi neither throws nor overflows; at
    // most it sees 99999, which the range check rejects.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) < 1 || std::stoi(port) > 65535) {
        r.error = "malformed port";
        return r;
    }

    sockaddr_storage addr{};
    socklen_t len = 0;
    // The host is compared as text and never looked up, so no name service can point the fetch at
    // another machine.
    if (host == "127.0.0.1" || host == "localhost") {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof(sockaddr_in);
    } else if (host == "::1") {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(std::stoi(port)));
        a->sin6_addr = in6addr_loopback;
        len = sizeof(sockaddr_in6);
    } else {
        r.error = "host " + host + " is not this machine";
        return r;
    }

    Fd s;
    s.fd = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s.fd < 0) {
        r.error = std::string("socket: ") + std::strerror(errno);
        return r;
    }
    // A non-blocking connect normally reports EINPROGRESS. The socket turns writable when the
    // attempt ends, whether it worked or not, so SO_ERROR has to be read to tell which.
    if (connect(s.fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        if (errno != EINPROGRESS || !WaitFor(s.fd, POLLOUT, deadline)) {
            r.error = "cannot connect";
            return r;
        }
        int err = 0;
        socklen_t elen = sizeof err;
        getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &elen);
        if (err != 0) {
            r.error = std::string("cannot connect: ") + std::strerror(err);
            return r;
        }
    }

    // With HTTP/1.0 and Connection: close the server closes when it is done, so the read loop can
    // take end of stream as the end of the reply.
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + hostPort + "\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        if (!WaitFor(s.fd, POLLOUT, deadline)) {
            r.error = "timed out sending";
            return r;
        }
        // MSG_NOSIGNAL turns a connection closed by the peer into an error instead of a SIGPIPE
        // that could end the process. A send may take only part of the request, hence the loop.
        ssize_t n = send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            r.error = std::string("send: ") + std::strerror(errno);
            return r;
        }
        if (n > 0) sent += static_cast<size_t>(n);
    }

    const size_t headerCap = 16 * 1024;
    std::string response;
    char buf[4096];
    for (;;) {
        if (!WaitFor(s.fd, POLLIN, deadline)) {
            r.error = "no complete response within " + std::to_string(timeoutMs) + " ms";
            return r;
        }
        ssize_t n = recv(s.fd, buf, sizeof buf, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            r.error = std::string("recv: ") + std::strerror(errno);
            return r;
        }
        response.append(buf, static_cast<size_t>(n));
        // Stops an endless reply while it arrives. Headers and body are not yet separated, so 16
        // KiB is allowed on top; the exact body limit is checked after the split.
        if (response.size() > maxBytes + headerCap) {
            r.error = "response larger than " + std::to_string(maxBytes) + " bytes";
            return r;
        }
    }

    size_t end = response.find("\r\n\r\n");
    if (end == std::string::npos || response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) {
        r.error = "not an HTTP response";
        return r;
    }
    // In "HTTP/1.1 200 OK" the code sits at 9 to 11, which is why at least 12 characters are
    // required above. Redirects are not followed: they end as errors like every status but 200.
    std::string status = response.substr(9, 3);
    if (status != "200") {
        r.error = "HTTP status " + status;
        return r;
    }
    r.body = response.substr(end + 4);
    if (r.body.size() > maxBytes) {
        r.error = "response larger than " + std::to_string(maxBytes) + " bytes";
        r.body.clear();
        return r;
    }
    r.ok = true;
    return r;
}
