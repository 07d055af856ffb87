#pragma once
// The few socket calls the test servers make, over POSIX sockets or Winsock
// (test_socket_posix.cpp, test_socket_winsock.cpp). Every socket is kept out of child processes.
#include <cstddef>
#include <cstdint>

namespace seo::test::net {

#ifdef _WIN32
using Socket = std::uintptr_t;
#else
using Socket = int;
#endif
inline constexpr Socket kNoSocket = static_cast<Socket>(-1);

// A socket listening on 127.0.0.1 on an ephemeral port, written to *port; kNoSocket on failure.
Socket ListenOnLoopback(int backlog, int* port);

// A connection to 127.0.0.1:port, or kNoSocket.
Socket ConnectToLoopback(int port);

// True once the socket has something to read (a connection to accept, bytes, or the peer's
// close) within timeoutMs.
bool WaitReadable(Socket socket, int timeoutMs);
// True once some bytes can be sent without waiting (or the connection has failed).
bool WaitWritable(Socket socket, int timeoutMs);

// The next connection, or kNoSocket.
Socket Accept(Socket listener);

// Bytes received; 0 when the peer closed, below 0 on an error.
long Receive(Socket socket, char* buffer, std::size_t size);

// Bytes sent; 0 or below on an error. A peer that has gone never raises a signal.
long Send(Socket socket, const char* data, std::size_t size);

void ShutdownBoth(Socket socket);
void Close(Socket socket);

// Closes so that the peer sees a reset instead of an orderly end.
void CloseWithReset(Socket socket);

}  // namespace seo::test::net
