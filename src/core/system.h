// The small interfaces through which the portable core reaches the operating system.
// The Win32 layer implements them; the unit tests use fakes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmar {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime Now() = 0;
};

// The standard output and error handles the process was started with.
class Streams {
  public:
    virtual ~Streams() = default;
    // Each call is one write; failures are swallowed.
    virtual void WriteOut(std::string_view bytes) = 0;
    virtual void WriteErr(std::string_view bytes) = 0;
};

enum class PathKind { None, File, Directory };

struct FileRead {
    bool ok = false;
    std::string data;   // the file's bytes when ok
    std::string error;  // "open PATH: MESSAGE" or similar when not ok
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // File-status query; any failure is None.
    virtual PathKind Status(const std::string& path) = 0;
    // The path made absolute against the current folder; "" when that fails.
    virtual std::string AbsolutePath(const std::string& path) = 0;
    virtual FileRead ReadFile(const std::string& path) = 0;
    // Opens a folder for reading and releases it again; true when the open succeeded.
    virtual bool CanOpenDirectory(const std::string& path) = 0;
    // A path as this system writes it (the core joins paths with "\").
    virtual std::string DisplayPath(const std::string& path) { return path; }
};

class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> Get(const std::string& name) = 0;
    // The computer's name; "" when it cannot be had.
    virtual std::string ComputerName() { return ""; }
};

// The log file: a second place for the diagnostic lines, beside standard error. Every failure
// is silent: a log that cannot be written changes nothing else.
class LogFile {
  public:
    virtual ~LogFile() = default;
    // Opens the file for this run; false when there is no log.
    virtual bool Open() = 0;
    // Appends the bytes whole, in one write.
    virtual void Append(std::string_view bytes) = 0;
};

// The system's ANSI code page: the encoding in which older Windows programs (Notepad among
// them) saved text files.
class AnsiCodePage {
  public:
    virtual ~AnsiCodePage() = default;
    virtual unsigned Number() = 0;
    virtual std::string ToUtf8(std::string_view bytes) = 0;
};

struct ProcessExit {
    bool started = false;
    std::uint32_t code = 0;  // the exit status, when started
    std::string error;       // the system's reason, when not started
};

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts the program at `path` with the complete command line and waits for it.
    virtual ProcessExit Run(const std::string& path, const std::string& commandLine) = 0;
};

struct Address {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four bytes
};

class Resolver {
  public:
    virtual ~Resolver() = default;
    // Resolves a host name or address literal (literals without a query); nullopt on failure.
    virtual std::optional<std::vector<Address>> Resolve(const std::string& name) = 0;
};

// The kinds of message box: each shows its icon and one OK button.
enum class BoxKind { Error, Question, Information };

// The logon window as the runs see it.
class Ui {
  public:
    virtual ~Ui() = default;
    // A modal message box owned by the logon window.
    virtual void MessageBox(const std::string& text, const std::string& caption, BoxKind kind) = 0;
    // Closes the logon window; it is gone when the call returns.
    virtual void CloseWindow() = 0;
};

}  // namespace pelmar
