/*
 * Entry point: passes ProgramMain's result, run on the compiled settings, to EndProgram.
 */
#include <windows.h>

#include "win32/program_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    seo::EndProgram(seo::win32::ProgramMain(seo::CompiledWindowSettings()));
}
