// Process start: console attachment, the command line, and ending the process.
#pragma once

#include <string>
#include <vector>

#include "log.h"

namespace pelmar::win {

// Attaches to the parent process's console, if it has one (AttachConsole is looked up in
// kernel32 at run time). True when the attach succeeded.
bool AttachConsole(unsigned long dwParentProcess);

// The process's own command line, split by the platform's standard rules (without shell32,
// which would cost every start its load).
std::vector<std::string> CommandLineArguments();

// The logger whose log file gets the closing line when EndProcess ends the process.
void SetClosingLog(Logger& log);

// Ends the process at once with the exit code; the log file's closing line is written first.
// Every end of pelmar.exe goes through here.
[[noreturn]] void EndProcess(int code);

}  // namespace pelmar::win
