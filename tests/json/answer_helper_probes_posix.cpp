// The probes of the tests' answer helper on Linux. An answer "probe:NAME" makes the call NAME
// after the seal is in place; a probe that comes back writes what it got as the reply, so the
// test sees the call was allowed. "probe:facts" tells what the helper started with.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "json/answer_helper/side.h"

// Declared by hand so that NoteProbeFacts can count the variables the process was started with.
extern char** environ;

namespace seo {
namespace {

// Written by NoteProbeFacts and sent back unchanged by the "facts" probe, so it stays empty unless
// NoteProbeFacts ran first.
std::string facts;

std::string Namespace(const char* name) {
    char target[64] = {};
    // readlink does not add a terminating NUL, and one byte of the buffer is held back. A failed
    // or empty read gives "?" instead.
    const ssize_t size = readlink((std::string("/proc/self/ns/") + name).c_str(), target, sizeof target - 1);
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string("?");
}

long ConnectOwnSocket() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/run/no-such-socket");
    // The call uses descriptor 0 instead of a newly made socket.
    return connect(0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Hands the program's end a descriptor: the way out of the seal if sending were allowed.
long SendDescriptor() {
    char byte = 0;
    iovec data{&byte, 1};
    // The buffer is aligned for cmsghdr and sized by CMSG_SPACE for exactly one int, which is the
    // descriptor to pass.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    const int descriptor = 0;
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof descriptor);
    // Descriptor 0 travels over descriptor 1 as SCM_RIGHTS.
    return sendmsg(1, &message, 0);
}

long MakeExecutable() {
    static char page[8192];
    auto address = reinterpret_cast<std::uintptr_t>(page);
    // The address is rounded up to a 4096 boundary; for example, 0x601234 becomes 0x602000. The
    // 8192-byte buffer leaves a whole page after the rounding.
    address = (address + 4095) & ~std::uintptr_t{4095};
    return mprotect(reinterpret_cast<void*>(address), 4096, PROT_READ | PROT_EXEC);
}

long MapExecutable() {
    void* memory = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? -1 : 0;
}

long MapFile() {
    // Descriptor 2 is mapped as if it were a file.
    void* memory = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, 2, 0);
    return memory == MAP_FAILED ? -1 : 0;
}

long Execute() {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    char* none[] = {nullptr};
    // The program runs with an empty environment.
    return execve(program, argv, none);
}

long Fork() {
    const pid_t pid = fork();
    // The child leaves at once through _exit, so it runs no atexit handlers and flushes no
    // buffers; the parent gets the child's pid.
    if (pid == 0) _exit(0);
    return pid;
}

long CloseAndOpen() {
    close(0);
    // After close(0), a successful open would take the lowest free descriptor, which is 0 again.
    return open("/etc/hostname", O_RDONLY);
}

// This returns the call's own result, usually -1 with errno set on refusal. An unknown name gives
// -2 with ENOSYS.
long Probe(std::string_view name, const std::string& argument) {
    char byte = 0;
    int count = 0;
    if (name == "open") return syscall(SYS_open, "/etc/hostname", O_RDONLY);
    if (name == "openat") return openat(AT_FDCWD, "/etc/hostname", O_RDONLY);
    if (name == "create") return open(argument.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (name == "socket") return socket(AF_INET, SOCK_STREAM, 0);
    if (name == "connect") return ConnectOwnSocket();
    if (name == "sendmsg") return SendDescriptor();
    if (name == "rename") return rename(argument.c_str(), (argument + ".renamed").c_str());
    if (name == "unlink") return unlink(argument.c_str());
    if (name == "execve") return Execute();
    if (name == "fork") return Fork();
    if (name == "clone3") return syscall(SYS_clone3, nullptr, 0);
    // Signal 0 to pid 1 sends nothing and only checks permission.
    if (name == "kill") return kill(1, 0);
    if (name == "ptrace") return ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    if (name == "close-and-open") return CloseAndOpen();
    if (name == "dup") return dup(0);
    if (name == "read-other") return read(2, &byte, 1);
    if (name == "write-other") return write(2, &byte, 1);
    if (name == "ioctl") return ioctl(0, FIONREAD, &count);
    if (name == "mmap-exec") return MapExecutable();
    if (name == "mmap-file") return MapFile();
    if (name == "mprotect-exec") return MakeExecutable();
    if (name == "unshare") return unshare(CLONE_NEWUSER);
    if (name == "getpid") return syscall(SYS_getpid);
    // The same call through the x32 table.
    if (name == "x32-getpid") return syscall(0x40000000 | SYS_getpid);
    errno = ENOSYS;
    return -2;
}

}  // namespace

void NoteProbeFacts() {
    int variables = 0;
    for (char** variable = environ; *variable; ++variable) ++variables;
    // TZ is the helper's own: it names the system's zone while it still may read it.
    facts = "environment " + std::to_string(variables - (getenv("TZ") ? 1 : 0)) + "\nnet " + Namespace("net") +
            "\nuser " + Namespace("user") + "\n";
}

void MakeProbeCall(const Text& answer) {
    const std::string_view text = answer;
    // An answer without the "probe:" prefix returns, leaving it to normal evaluation.
    if (text.substr(0, 6) != "probe:") return;
    std::string_view name = text.substr(6);
    std::string argument;
    // The split is at the first colon only, so "probe:rename:/tmp/a:b" gives the name "rename" and
    // the argument "/tmp/a:b".
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        argument = std::string(name.substr(colon + 1));
        name = name.substr(0, colon);
    }
    if (name == "facts") {
        WriteWholeReply(facts);
        // _Exit ends the process without destructors or atexit handlers.
        std::_Exit(0);
    }
    errno = 0;
    const long result = Probe(name, argument);
    // errno is saved straight after the call, before building the reply strings can change it. It
    // was cleared first, so a call that succeeds reports strerror(0).
    const int error = errno;
    WriteWholeReply("survived " + std::string(name) + " = " + std::to_string(result) + " (" + std::strerror(error) +
                    ")");
    std::_Exit(0);
}

}  // namespace seo
