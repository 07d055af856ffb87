/*
 * Serves a loopback port for tests. Each accepted connection gets its own thread, which may first
 * complete a SOCKS 5 handshake. It then answers HTTP requests in turn with the fixed answer_, or
 * takes a CONNECT and either refuses it or records one TLS record and hangs up. Requests and
 * tunnelled bytes are recorded under mutex_, and recorded_ wakes WaitForTunnelled. Every blocking
 * loop rechecks stopping_ each kPollMs, which is how the destructor ends the threads.
 */
#include "support/loopback_proxy.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace seo::test {
namespace {

constexpr int kPollMs = 50;  // how often blocked loops look at the stop flag

// The name is matched regardless of case on a lowered copy of the same length, so offsets carry
// over to head; 17 is the length of the searched text. No Content-Length gives 0, a head with no
// body.
std::size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::strtoull(head.c_str() + at + 17, nullptr, 10));
}

// A TLS record: a 5-byte header whose last two bytes give the length of what follows.
std::size_t RecordLength(const std::string& bytes) {
    if (bytes.size() < 5) return 0;
    // For example, length bytes 0x01 and 0x00 give 5 + 256 = 261.
    return 5 + ((static_cast<unsigned char>(bytes[3]) << 8) | static_cast<unsigned char>(bytes[4]));
}

}  // namespace

LoopbackProxy::LoopbackProxy(std::string answer, std::string tunnelRefusal)
    : answer_(std::move(answer)), tunnelRefusal_(std::move(tunnelRefusal)) {
    listener_ = net::ListenOnLoopback(64, &port_);
    if (listener_ == net::kNoSocket) throw std::runtime_error("loopback proxy: listen");
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The acceptor is joined before the worker list is taken, so no worker is added after the swap.
// Sockets are shut down so workers stop, and they are closed only after every worker has been
// joined, which is also why sockets_ is then read without the lock.
LoopbackProxy::~LoopbackProxy() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        for (const net::Socket s : sockets_) net::ShutdownBoth(s);
        workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
    for (const net::Socket s : sockets_) net::Close(s);
    net::Close(listener_);
}

std::string LoopbackProxy::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LoopbackProxy::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackProxy::Tunnelled() const {
    std::lock_guard lock(mutex_);
    return tunnelled_;
}

bool LoopbackProxy::WaitForTunnelled(std::size_t count, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, limit, [&] { return tunnelled_.size() >= count; });
}

void LoopbackProxy::AcceptLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        // A timeout only returns to the stop check.
        if (!net::WaitReadable(listener_, kPollMs)) continue;
        const net::Socket s = net::Accept(listener_);
        if (s == net::kNoSocket) continue;
        std::lock_guard lock(mutex_);
        sockets_.push_back(s);
        workers_.emplace_back([this, s] { Serve(s); });
    }
}

// True after one chunk of any size has been appended; false on stop, a closed connection or an
// error.
bool LoopbackProxy::ReadSome(net::Socket socket, std::string& buffer) {
    char chunk[16384];
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
        }
        if (!net::WaitReadable(socket, kPollMs)) continue;
        const long n = net::Receive(socket, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

void LoopbackProxy::SendAll(net::Socket socket, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const long n = net::Send(socket, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void LoopbackProxy::Record(std::vector<std::string>& into, std::string bytes) {
    std::lock_guard lock(mutex_);
    into.push_back(std::move(bytes));
    recorded_.notify_all();
}

bool LoopbackProxy::OpenSocksConnection(net::Socket socket, std::string& buffer) {
    // Reads until the buffer holds `size` bytes, giving false if the connection ends first.
    auto need = [&](std::size_t size) {
        while (buffer.size() < size) {
            if (!ReadSome(socket, buffer)) return false;
        }
        return true;
    };
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(buffer[at]); };
    // The greeting: version 5 and the ways the client can sign in; none is needed here.
    if (!need(2) || !need(2 + byte(1))) return false;
    buffer.erase(0, 2 + byte(1));
    SendAll(socket, std::string("\x05\x00", 2));
    // The request: version, command, a reserved byte, then the address and port.
    if (!need(5)) return false;
    std::string host;
    std::size_t end = 0;
    // Address type 1 is four address bytes, 10 bytes in all with the port; type 3 is a name of
    // byte(4) bytes. Any other type closes the connection.
    switch (byte(3)) {
        case 1:
            if (!need(10)) return false;
            host = std::to_string(byte(4)) + "." + std::to_string(byte(5)) + "." + std::to_string(byte(6)) + "." +
                   std::to_string(byte(7));
            end = 8;
            break;
        case 3:
            if (!need(5 + byte(4) + 2)) return false;
            host = buffer.substr(5, byte(4));
            end = 5 + byte(4);
            break;
        default:
            return false;
    }
    // The port follows the address, high byte first.
    const int port = (byte(end) << 8) | byte(end + 1);
    // Only command 1 is recorded as CONNECT; any other command is still accepted.
    Record(requests_, (byte(1) == 1 ? "SOCKS5 CONNECT " : "SOCKS5 ? ") + host + ":" + std::to_string(port));
    buffer.erase(0, end + 2);
    SendAll(socket, std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    return true;
}

void LoopbackProxy::Serve(net::Socket socket) {
    std::string buffer;
    if (!ReadSome(socket, buffer)) return net::ShutdownBoth(socket);
    // A SOCKS 5 client speaks first with its version; after the handshake, the requests that
    // come through are answered here as though this were the service.
    if (buffer[0] == '\x05' && !OpenSocksConnection(socket, buffer)) return net::ShutdownBoth(socket);
    for (;;) {
        std::size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadSome(socket, buffer)) return net::ShutdownBoth(socket);
        }
        const std::string head = buffer.substr(0, headEnd + 4);
        if (head.rfind("CONNECT ", 0) == 0) {
            Record(requests_, head);
            buffer.erase(0, head.size());
            // A refused tunnel keeps the connection, so the client can send another request on it.
            if (!tunnelRefusal_.empty()) {
                SendAll(socket, "HTTP/1.1 " + tunnelRefusal_ + "\r\nContent-Length: 0\r\n\r\n");
                continue;
            }
            SendAll(socket, "HTTP/1.1 200 Connection established\r\n\r\n");
            // Reads until the buffer holds a whole first TLS record, recording what came even if
            // the connection ended sooner.
            while (buffer.size() < 5 || buffer.size() < RecordLength(buffer)) {
                if (!ReadSome(socket, buffer)) break;
            }
            Record(tunnelled_, buffer);
            return net::ShutdownBoth(socket);  // the far end of the tunnel goes away
        }
        // The body is sized only by Content-Length; bytes after it stay in the buffer for the next
        // request on the same connection.
        const std::size_t total = head.size() + ContentLength(head);
        while (buffer.size() < total) {
            if (!ReadSome(socket, buffer)) return net::ShutdownBoth(socket);
        }
        Record(requests_, buffer.substr(0, total));
        buffer.erase(0, total);
        SendAll(socket, answer_);
    }
}

}  // namespace seo::test
