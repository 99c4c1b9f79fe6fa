#include "startup.h"

#include <windows.h>

#include <shellapi.h>

#include "scoped.h"
#include "unicode.h"

namespace pelmar::win {

bool AttachConsole(unsigned long dwParentProcess) {
    using AttachConsoleFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        return false;
    }
    const auto attach = reinterpret_cast<AttachConsoleFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel32, "AttachConsole")));
    return attach != nullptr && attach(dwParentProcess) != 0;
}

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    ScopedLocal owner(argv);
    std::vector<std::string> args;
    for (int i = 0; argv != nullptr && i < count; ++i) {
        args.push_back(Narrow(argv[i]));
    }
    return args;
}

void EndProcess(int code) {
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace pelmar::win
