#pragma once
// The helper's side of its channel to the program, on each platform: how it ties its life to the
// program's, and how it reads the answer and writes its reply (its standard input and output).
#include <string>

#include "text/types.h"

namespace seo {

// Ends the helper with the program that started it, and keeps it from gaining privileges.
void TieHelperToProgram();
// The start byte, once the helper may be limited: its libraries are loaded and whatever opens a
// file on first use has done so.
bool SayHelperStarted();
// The whole answer, up to the end of input.
bool ReadWholeAnswer(Text* answer);
bool WriteWholeReply(const std::string& reply);

}  // namespace seo
