/*
 * Implements process start and end on Win32. It attaches to the parent's console through a
 * run-time kernel32 lookup and builds the UTF-8 argument list from the wide command line. At the
 * end it lets a registered logger write its closing line before ExitProcess. SetClosingLog has to
 * run before EndProcess for that line to appear; without it EndProcess only exits.
 */
#include "startup.h"

#include <windows.h>

#include "command_line.h"
#include "unicode.h"

namespace pelmar::win {

bool AttachConsole(unsigned long dwParentProcess) {
    using AttachConsoleFn = BOOL(WINAPI*)(DWORD);
    // GetModuleHandleW takes no reference, so the handle needs no FreeLibrary.
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        return false;
    }
    const auto attach = reinterpret_cast<AttachConsoleFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel32, "AttachConsole")));
    // A missing export and a failed attach both give false, so the caller cannot tell them apart.
    return attach != nullptr && attach(dwParentProcess) != 0;
}

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> args = SplitCommandLine(Narrow(::GetCommandLineW()));
    if (args.empty()) {  // an empty command line stands for the program's own path
        std::wstring path(MAX_PATH, L'\0');
        DWORD len;
        // GetModuleFileNameW returns the buffer size when it truncates, so the buffer doubles
        // until the name fits (260, 520, 1040 characters); a return of 0 on failure leaves an
        // empty string as the argument.
        while ((len = ::GetModuleFileNameW(nullptr, path.data(),
                                           static_cast<DWORD>(path.size()))) == path.size()) {
            path.resize(path.size() * 2);
        }
        path.resize(len);
        args.push_back(Narrow(path));
    }
    return args;
}

namespace {
// Null until SetClosingLog; while null, EndProcess skips the closing line.
Logger* closingLog = nullptr;
}  // namespace

void SetClosingLog(Logger& log) {
    closingLog = &log;
}

void EndProcess(int code) {
    // The exit code is passed on so the closing line can record it.
    if (closingLog != nullptr) {
        try {
            closingLog->EndFile(code);
        } catch (...) {  // out of memory: the process ends all the same
        }
    }
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace pelmar::win
