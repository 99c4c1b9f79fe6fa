// Fakes of the system interfaces: a scripted file system, resolver and "net", recorded
// output and message boxes.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "context.h"
#include "logon_handlers.h"
#include "program.h"
#include "run_state.h"
#include "system.h"

namespace pelmar::testing {

struct FakeClock : Clock {
    LocalTime now{2026, 3, 7, 8, 5, 9};
    LocalTime Now() override { return now; }
};

// One list of what the user and the admin would see, in order: stderr writes ("line: TEXT",
// stamp removed) and the window's boxes and closing.
using Journal = std::vector<std::string>;

struct FakeStreams : Streams {
    std::string out;
    std::string err;
    int errWrites = 0;
    Journal* journal = nullptr;
    void WriteOut(std::string_view b) override { out += b; }
    void WriteErr(std::string_view b) override;
};

struct FakeFileSystem : FileSystem {
    std::string cwd = "C:\\work";
    std::map<std::string, std::string> files;  // path -> content
    std::set<std::string> dirs;
    std::set<std::string> driveRootsInUse;  // e.g. "h:\\"
    std::vector<std::string> statCalls;

    PathKind Status(const std::string& path) override;
    std::string AbsolutePath(const std::string& path) override;
    FileRead ReadFile(const std::string& path) override;
    bool CanOpenDirectory(const std::string& path) override {
        return driveRootsInUse.count(path) > 0;
    }
};

struct FakeEnvironment : Environment {
    std::map<std::string, std::string> vars;
    std::string computer = "PC-R204-07";
    std::optional<std::string> Get(const std::string& name) override;
    std::string ComputerName() override { return computer; }
};

// The log file: records each append (one element per write). With `openable` false, Open
// fails as a file that cannot be created would.
struct FakeLogFile : LogFile {
    bool openable = true;
    int opens = 0;
    std::vector<std::string> appends;
    bool Open() override {
        ++opens;
        return openable;
    }
    void Append(std::string_view bytes) override { appends.emplace_back(bytes); }
    std::string Text() const;
};

// Records every command line; exits with the scripted codes in turn, then with 0. With
// `startError` set, nothing starts and that is the reason given.
struct FakeLauncher : ProcessLauncher {
    std::vector<std::string> commandLines;
    std::vector<std::string> paths;
    std::deque<std::uint32_t> codes;
    std::string startError;
    ProcessExit Run(const std::string& path, const std::string& commandLine) override;
};

// Code page 1252, read as Latin-1 (the tests use no byte from 0x80 to 0x9F).
struct FakeAnsiCodePage : AnsiCodePage {
    unsigned Number() override { return 1252; }
    std::string ToUtf8(std::string_view bytes) override;
};

struct FakeResolver : Resolver {
    std::map<std::string, std::vector<Address>> table;
    std::set<std::string> vanishing;  // names that resolve once, then no more
    std::vector<std::string> queries;
    std::optional<std::vector<Address>> Resolve(const std::string& name) override;
    void AddV4(const std::string& name, int a, int b, int c, int d);
    void AddV6(const std::string& name, std::vector<std::uint8_t> bytes);
};

// The logon window: records boxes and closing in one list of events.
struct FakeView : LogonView {
    std::string user;
    std::string password;
    Journal* journal = nullptr;   // "box Caption|text|kind", "close"
    std::function<void()> onBox;  // runs while a box is open
    void MessageBox(const std::string& text, const std::string& caption, BoxKind kind) override;
    void CloseWindow() override { journal->push_back("close"); }
    std::string UserText() override { return user; }
    std::string PasswordText() override { return password; }
};

struct FakeWindowHost : WindowHost {
    WindowOutcome outcome{true, ""};
    std::vector<WindowParams> calls;
    WindowOutcome RunWindow(const WindowParams& p) override {
        calls.push_back(p);
        return outcome;
    }
};

// Everything a routine of the core needs, faked; the program lives in C:\prog.
struct FakeSystem {
    FakeClock clock;
    FakeStreams streams;
    FakeFileSystem fs;
    FakeEnvironment env;
    FakeLauncher launcher;
    FakeResolver resolver;
    FakeAnsiCodePage ansi;
    FakeLogFile logFile;
    Logger log;
    Context ctx;
    RunState rs;
    Journal journal;
    FakeView view;

    explicit FakeSystem(LogLevels levels = kBuildLevels);
    // Standard error split into lines, each stamp checked and removed.
    std::vector<std::string> Lines() const;
    // The arguments of every recorded "net" command line, after "net".
    std::vector<std::string> NetCalls() const;
    void SetFile(const std::string& path, const std::string& content) { fs.files[path] = content; }
    // The journal without the lines, or with only its lines.
    std::vector<std::string> Boxes() const;
    // srv01..srv04 resolvable or not, by a string such as "1010".
    void Servers(const std::string& pattern);
};

}  // namespace pelmar::testing
