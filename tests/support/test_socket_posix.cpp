#include "support/test_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace seo::test::net {

Socket ListenOnLoopback(int backlog, int* port) {
    const Socket listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free ephemeral port.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The chain stops at the first failed step, and the socket is closed so that it does not leak.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return kNoSocket;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

Socket ConnectToLoopback(int port) {
    const Socket s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return kNoSocket;
    }
    return s;
}

bool WaitReadable(Socket socket, int timeoutMs) {
    pollfd p{socket, POLLIN, 0};
    // poll gives 0 on a timeout and -1 on an error, both read as not ready; POLLERR or POLLHUP in
    // revents still count as ready.
    return ::poll(&p, 1, timeoutMs) > 0;
}

bool WaitWritable(Socket socket, int timeoutMs) {
    pollfd p{socket, POLLOUT, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

Socket Accept(Socket listener) {
    // accept4 sets close-on-exec as the socket is created, leaving no moment in which a forked
    // child could inherit it.
    const Socket s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return s < 0 ? kNoSocket : s;
}

long Receive(Socket socket, char* buffer, std::size_t size) { return ::recv(socket, buffer, size, 0); }

// MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE.
long Send(Socket socket, const char* data, std::size_t size) { return ::send(socket, data, size, MSG_NOSIGNAL); }

void ShutdownBoth(Socket socket) { ::shutdown(socket, SHUT_RDWR); }

void Close(Socket socket) { ::close(socket); }

void CloseWithReset(Socket socket) {
    // Linger on with a zero timeout makes close drop unsent data and send a reset.
    const linger abort{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(socket);
}

}  // namespace seo::test::net
