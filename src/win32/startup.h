// Process start: console attachment, the command line, and ending the process.
#pragma once

#include <string>
#include <vector>

namespace pelmar::win {

// Attaches to the parent process's console, if it has one (AttachConsole is looked up in
// kernel32 at run time). True when the attach succeeded.
bool AttachConsole(unsigned long dwParentProcess);

// The process's own command line, split by the platform's standard rules (without shell32,
// which would cost every start its load).
std::vector<std::string> CommandLineArguments();

// Ends the process at once with the exit code.
[[noreturn]] void EndProcess(int code);

}  // namespace pelmar::win
