// pelmar-check on Windows: a console program, so that its report shows in a console without
// redirection.
#include <winsock2.h>

#include <windows.h>

#include "check.h"
#include "startup.h"
#include "win_system.h"

int wmain() {
    using namespace pelmar;
    ::SetConsoleOutputCP(CP_UTF8);  // the report is UTF-8
    win::Win32Streams streams(::GetStdHandle(STD_OUTPUT_HANDLE), ::GetStdHandle(STD_ERROR_HANDLE));
    win::Win32Clock clock;
    win::Win32FileSystem fs;
    win::Win32Environment env;
    win::Win32Launcher launcher;  // never used: pelmar-check starts no program
    win::Win32Resolver resolver;
    win::Win32AnsiCodePage ansi;
    Logger log(streams, clock, LogLevels{false, false, false});  // only the fatal line
    const std::vector<std::string> args = win::CommandLineArguments();
    Context ctx{log, fs, env, launcher, resolver, ansi, args.empty() ? std::string() : args[0]};
    win::EndProcess(check::RunCheck(args, streams, ctx));
}
