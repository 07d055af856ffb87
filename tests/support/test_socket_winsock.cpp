/*
 * Implements the same socket calls over Winsock. ListenOnLoopback and ConnectToLoopback first make
 * sure WSAStartup has run, through a function-local static initialised once, and every new socket,
 * accepted ones included, has its inherit flag cleared, since Winsock sockets are created
 * inheritable. Sizes handed to recv and send are clamped to INT_MAX because Winsock takes int
 * lengths, so one call moves at most that many bytes.
 */
#include "support/test_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <climits>

namespace seo::test::net {
namespace {

// Winsock is started once for the process and left running until it ends.
bool Started() {
    // The lambda runs once, with the thread-safe initialisation of function-local statics; a
    // failed start is remembered, so every later call fails too.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// A child process started with inherited handles (its pipes) must not hold a server's socket.
void KeepFromChildren(SOCKET s) { SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0); }

// Caps a size_t at INT_MAX so that the int Winsock takes cannot wrap to a negative length;
// 5000000000 becomes 2147483647.
int Clamp(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

}  // namespace

Socket ListenOnLoopback(int backlog, int* port) {
    if (!Started()) return kNoSocket;
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return kNoSocket;
    KeepFromChildren(listener);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(listener);
        return kNoSocket;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

Socket ConnectToLoopback(int port) {
    if (!Started()) return kNoSocket;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    KeepFromChildren(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(s);
        return kNoSocket;
    }
    return s;
}

bool WaitReadable(Socket socket, int timeoutMs) {
    WSAPOLLFD p{};
    p.fd = socket;
    // POLLRDNORM, the Winsock counterpart of POLLIN, also reports a pending connection on a
    // listener.
    p.events = POLLRDNORM;
    return ::WSAPoll(&p, 1, timeoutMs) > 0;
}

bool WaitWritable(Socket socket, int timeoutMs) {
    WSAPOLLFD p{};
    p.fd = socket;
    p.events = POLLWRNORM;
    return ::WSAPoll(&p, 1, timeoutMs) > 0;
}

Socket Accept(Socket listener) {
    // Plain accept here, so the inherit flag is cleared right after; an accepted socket must not
    // reach a child either.
    const SOCKET s = ::accept(listener, nullptr, nullptr);
    if (s == INVALID_SOCKET) return kNoSocket;
    KeepFromChildren(s);
    return s;
}

long Receive(Socket socket, char* buffer, std::size_t size) { return ::recv(socket, buffer, Clamp(size), 0); }

long Send(Socket socket, const char* data, std::size_t size) { return ::send(socket, data, Clamp(size), 0); }

void ShutdownBoth(Socket socket) { ::shutdown(socket, SD_BOTH); }

void Close(Socket socket) { ::closesocket(socket); }

void CloseWithReset(Socket socket) {
    // The same abortive close as on POSIX; Winsock's setsockopt takes the option as a char
    // pointer.
    const linger abort{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    ::closesocket(socket);
}

}  // namespace seo::test::net
