// pelmar-check on Windows: a console program, so that its report shows in a console without
// redirection.
#include <winsock2.h>

#include <windows.h>

#include "check.h"
#include "startup.h"
#include "unicode.h"
#include "win_system.h"

namespace {

// In a console the report goes through the console's wide-character output, whatever its code
// page (which stays as it is); redirected to a file or a pipe, it is written as UTF-8.
class ReportStreams : public pelmar::Streams {
  public:
    ReportStreams(HANDLE out, HANDLE err) : files_(out, err), out_(out), err_(err) {}
    void WriteOut(std::string_view bytes) override {
        if (!ToConsole(out_, bytes)) {
            files_.WriteOut(bytes);
        }
    }
    void WriteErr(std::string_view bytes) override {
        if (!ToConsole(err_, bytes)) {
            files_.WriteErr(bytes);
        }
    }

  private:
    static bool ToConsole(HANDLE h, std::string_view bytes) {
        DWORD mode = 0;
        if (h == nullptr || h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &mode)) {
            return false;
        }
        const std::wstring wide = pelmar::win::Widen(bytes);
        const wchar_t* p = wide.data();
        size_t left = wide.size();
        while (left > 0) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
            if (!::WriteConsoleW(h, p, chunk, &written, nullptr) || written == 0) {
                break;
            }
            p += written;
            left -= written;
        }
        return true;
    }

    pelmar::win::Win32Streams files_;
    HANDLE out_;
    HANDLE err_;
};

}  // namespace

int wmain() {
    using namespace pelmar;
    ReportStreams streams(::GetStdHandle(STD_OUTPUT_HANDLE), ::GetStdHandle(STD_ERROR_HANDLE));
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
