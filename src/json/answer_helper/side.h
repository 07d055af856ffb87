#pragma once
// The helper's side of its channel to the program, on each platform: how it ties its life to the
// program's, and how it reads the answer and writes its reply (its standard input and output).
#include <string>

#include "text/types.h"

namespace seo {

// Ends the helper with the program that started it, and keeps it from gaining privileges.
void TieHelperToProgram();
// Moves the helper out of the user's network where the system lets it; it carries on without.
void LeaveUsersNetwork();
// Does whatever would otherwise reach for a file at its first use, while the helper still may.
void PrepareForSeal();
// From here on the helper may only read the answer, write its reply, take memory and read the
// clocks; anything else ends it. False if the system refused, and then it must not go on.
bool SealHelper();
// The start byte, once the helper may be limited: its libraries are loaded and whatever opens a
// file on first use has done so.
bool SayHelperStarted();
// The whole answer, up to the end of input.
bool ReadWholeAnswer(Text* answer);
bool WriteWholeReply(const std::string& reply);

}  // namespace seo
