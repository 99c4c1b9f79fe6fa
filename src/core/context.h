// What the core's routines need from the system, handed down from the entry routine.
#pragma once

#include <string>

#include "log.h"
#include "run_observer.h"
#include "system.h"

namespace pelmar {

struct Context {
    Logger& log;
    FileSystem& fs;
    Environment& env;
    ProcessLauncher& launcher;
    Resolver& resolver;
    AnsiCodePage& ansi;
    std::string programPath;      // the command line's first element, as written
    bool ansiLinesNoted = false;  // the info line on lines read in the ANSI code page is written
    RunObserver* observer = nullptr;  // told what the run does, when set
};

// Exit codes of the process.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int NOSERVER = 3;
inline constexpr int OPTIONERROR = 4;

}  // namespace pelmar
