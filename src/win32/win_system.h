// The Win32 implementations of the core's system interfaces.
#pragma once

#include <winsock2.h>

#include <windows.h>

#include <optional>

#include "scoped.h"
#include "system.h"

namespace pelmar::win {

class Win32Clock : public Clock {
  public:
    LocalTime Now() override;
};

// The standard handles the process was started with; one locked write per call.
class Win32Streams : public Streams {
  public:
    Win32Streams(HANDLE out, HANDLE err) : out_(out), err_(err) {}
    void WriteOut(std::string_view bytes) override { Write(out_, bytes); }
    void WriteErr(std::string_view bytes) override { Write(err_, bytes); }

  private:
    void Write(HANDLE h, std::string_view bytes);

    HANDLE out_;
    HANDLE err_;
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class Win32FileSystem : public FileSystem {
  public:
    PathKind Status(const std::string& path) override;
    std::string AbsolutePath(const std::string& path) override;
    FileRead ReadFile(const std::string& path) override;
    bool CanOpenDirectory(const std::string& path) override;
};

class Win32Environment : public Environment {
  public:
    std::optional<std::string> Get(const std::string& name) override;
    std::string ComputerName() override;
};

// %LOCALAPPDATA%\Pelmar\pelmar.log. Open makes the folder when it is missing; a file that has
// grown past 1 MiB becomes pelmar.log.1 (replacing the one before) and a new file begins. The
// file is opened once, for appending only, shared for reading, writing and deleting; each line
// is one write. Any failure (LOCALAPPDATA unset, a folder that cannot be made, a file that
// cannot be opened or written) ends the log for the run without a word.
class Win32LogFile : public LogFile {
  public:
    bool Open() override;
    void Append(std::string_view bytes) override;

  private:
    ScopedFile file_;
    // Serialises the appends of all Pelmar processes of the session. Windows appends each
    // write whole at the end of a file opened for appending only; Wine computes the end and
    // writes there, so two processes at once can overwrite each other's lines without it.
    ScopedHandle appendLock_;
};

class Win32AnsiCodePage : public AnsiCodePage {
  public:
    unsigned Number() override { return ::GetACP(); }
    std::string ToUtf8(std::string_view bytes) override;
};

// Starts a program with its standard handles on the null device; the child inherits no other
// handle. Waits without a time limit.
class Win32Launcher : public ProcessLauncher {
  public:
    ProcessExit Run(const std::string& path, const std::string& commandLine) override;
};

class WinsockSession {
  public:
    WinsockSession() { ok_ = ::WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~WinsockSession() {
        if (ok_) {
            ::WSACleanup();
        }
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

  private:
    WSADATA data_{};
    bool ok_ = false;
};

// Winsock's getaddrinfo. Winsock is started at the first name to resolve, so a run that
// resolves nothing (-version, a bad flag) never starts it.
class Win32Resolver : public Resolver {
  public:
    std::optional<std::vector<Address>> Resolve(const std::string& name) override;

  private:
    std::optional<WinsockSession> winsock_;
};

}  // namespace pelmar::win
