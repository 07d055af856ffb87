/*
 * The helper's channel on POSIX systems: it asks the kernel to kill it with its parent and bars
 * privilege gains, then sends the start byte, reads the answer from descriptor 0 up to end of
 * input and writes the reply whole to descriptor 1.
 */
#include "json/answer_helper/side.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "json/answer_process.h"

namespace seo {

void TieHelperToProgram() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
}

bool SayHelperStarted() { return write(1, &kAnswerHelperStarted, 1) == 1; }

bool ReadWholeAnswer(Text* answer) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        // End of input comes once the program closes its writing end.
        if (got == 0) return true;
        answer->append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteWholeReply(const std::string& reply) {
    std::size_t done = 0;
    while (done < reply.size()) {
        const ssize_t written = write(1, reply.data() + done, reply.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace seo
