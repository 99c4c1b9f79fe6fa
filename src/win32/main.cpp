// Pelmar's entry point: wires the Win32 implementations to the core and ends the process
// with the exit code the core returns.
//
// The process ends by ExitProcess (EndProcess), so the destructors of wWinMain's locals never
// run. That is safe: they only release what the system releases with the process (Winsock,
// COM, handles, memory), and every line has been written by then; nothing is buffered.
#include <winsock2.h>

#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "logon_window.h"
#include "program.h"
#include "run_state.h"
#include "scoped.h"
#include "startup.h"
#include "win_system.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) noexcept {
    using namespace pelmar;
    // The standard handles are taken before the console attach and never reopened.
    win::Win32Streams streams(::GetStdHandle(STD_OUTPUT_HANDLE), ::GetStdHandle(STD_ERROR_HANDLE));
    const bool IFCONSOLE = win::AttachConsole(ATTACH_PARENT_PROCESS);
    // No "insert a disk" boxes while drive letters are probed.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    win::Win32Clock clock;
    win::Win32FileSystem fs;
    win::Win32Environment env;
    win::Win32Launcher launcher;
    win::Win32Resolver resolver;
    win::Win32AnsiCodePage ansi;
    win::Win32LogFile logFile;  // opened by the core once the command line is through
    Logger log(streams, clock, kBuildLevels, &logFile);
    win::SetClosingLog(log);

    // No exception crosses wWinMain: one that gets here (out of memory, in practice) is the
    // fatal line and exit code 1.
    try {
        const std::vector<std::string> args = win::CommandLineArguments();
        Context ctx{log, fs, env, launcher, resolver, ansi, args.empty() ? std::string() : args[0]};
        RunState rs;
        win::LogonWindowHost window(instance, ctx, rs);
        win::EndProcess(RunProgram(args, IFCONSOLE, streams, ctx, rs, window));
    } catch (const std::exception& e) {
        log.PrintFatal(std::string("internal error: ") + e.what() + "\n");
    } catch (...) {
        log.PrintFatal("internal error: unknown exception\n");
    }
    win::EndProcess(kExitFatal);
}
