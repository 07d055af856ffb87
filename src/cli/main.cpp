/*
 * Hands the command line to ConsoleMain and ends the process with its status.
 */
#include "cli/console_arguments.h"
#include "cli/console_program.h"
#include "text/process_end.h"

int main(int argc, char** argv) { seo::EndProcess(seo::cli::ConsoleMain(seo::cli::ConsoleArguments(argc, argv))); }
