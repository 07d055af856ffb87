#include "json/answer_helper/side.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "json/answer_process.h"

namespace seo {

// The program puts the helper in a job that ends it when the job's last handle closes, so the
// helper dies with the program already; nor can it start anything that would outlive it.
void TieHelperToProgram() {
    // The answer and the reply are bytes: no line-end translation on either.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

// The program starts the helper under a restricted token at low integrity, in a job with no
// second process and no access to the desktop; the helper itself has nothing to add.
void LeaveUsersNetwork() {}

void PrepareForSeal() {}

bool SealHelper() { return true; }

bool SayHelperStarted() { return _write(1, &kAnswerHelperStarted, 1) == 1; }

bool ReadWholeAnswer(Text* answer) {
    char buffer[64 * 1024];
    for (;;) {
        const int got = _read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        answer->append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteWholeReply(const std::string& reply) {
    std::size_t done = 0;
    while (done < reply.size()) {
        const unsigned int chunk = static_cast<unsigned int>(std::min<std::size_t>(reply.size() - done, 1 << 20));
        const int written = _write(1, reply.data() + done, chunk);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace seo
