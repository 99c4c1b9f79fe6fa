/*
 * In-memory fakes of the system interfaces that record each call, plus a FakeSystem that wires
 * them into one Logger and Context. Standard-error writes and message boxes go into one shared
 * journal, so a test can check their order. Lines, NetCalls and Boxes read the recorded state back
 * in the shapes tests compare. Servers and the launcher's queue of exit codes script which names
 * resolve and how each process exits.
 */
#include "fakes.h"

#include <gtest/gtest.h>

#include <regex>

#include "text.h"

namespace pelmar::testing {

PathKind FakeFileSystem::Status(const std::string& path) {
    // Every queried path is recorded, misses included; a path listed in both files and dirs
    // reports File.
    statCalls.push_back(path);
    if (files.count(path)) {
        return PathKind::File;
    }
    return dirs.count(path) ? PathKind::Directory : PathKind::None;
}

std::string FakeFileSystem::AbsolutePath(const std::string& path) {
    // A path longer than two characters with a colon second is returned as is. "." yields cwd, and
    // anything else is joined to cwd with a backslash, so "a.ini" becomes "C:\work\a.ini" and a
    // bare "C:" is joined too.
    if (path.size() >= 2 && path[1] == ':' && path.size() > 2) {
        return path;
    }
    if (path == ".") {
        return cwd;
    }
    return cwd + "\\" + path;
}

FileRead FakeFileSystem::ReadFile(const std::string& path) {
    const auto it = files.find(path);
    if (it == files.end()) {
        return {false, "", "open " + path + ": The system cannot find the file specified."};
    }
    return {true, it->second, ""};
}

std::optional<std::string> FakeEnvironment::Get(const std::string& name) {
    const auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
}

ProcessExit FakeLauncher::Run(const std::string& path, const std::string& commandLine) {
    // The path is recorded even when starting fails, but the command line only once a process
    // starts; queued codes are used one per run, then 0.
    paths.push_back(path);
    if (!startError.empty()) {
        return {false, 0, startError};
    }
    commandLines.push_back(commandLine);
    if (codes.empty()) {
        return {true, 0, ""};
    }
    const std::uint32_t code = codes.front();
    codes.pop_front();
    return {true, code, ""};
}

std::string FakeAnsiCodePage::ToUtf8(std::string_view bytes) {
    std::string out;
    for (const char b : bytes) {
        AppendUtf8(out, static_cast<unsigned char>(b));
    }
    return out;
}

std::optional<std::vector<Address>> FakeResolver::Resolve(const std::string& name) {
    queries.push_back(name);
    const auto it = table.find(name);
    if (it == table.end()) {
        return std::nullopt;
    }
    std::vector<Address> found = it->second;
    // A vanishing name resolves once, then its entry is erased and later queries give nullopt.
    if (vanishing.count(name)) {
        table.erase(it);
    }
    return found;
}

void FakeStreams::WriteErr(std::string_view b) {
    err += b;
    ++errWrites;
    if (journal != nullptr) {
        // Drops the first 20 characters, the length of a stamp such as "2026/03/07 08:05:09 "; a
        // write of 20 characters or fewer is kept whole.
        std::string line(b.size() > 20 ? b.substr(20) : b);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        journal->push_back("line: " + line);
    }
}

void FakeResolver::AddV4(const std::string& name, int a, int b, int c, int d) {
    Address addr;
    addr.bytes = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                  static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d)};
    table[name].push_back(addr);
}

void FakeResolver::AddV6(const std::string& name, std::vector<std::uint8_t> bytes) {
    Address addr;
    addr.v6 = true;
    for (size_t i = 0; i < bytes.size() && i < 16; ++i) {
        addr.bytes[i] = bytes[i];
    }
    table[name].push_back(addr);
}

void FakeView::MessageBox(const std::string& text, const std::string& caption, BoxKind kind) {
    const char* name = kind == BoxKind::Error      ? "error"
                       : kind == BoxKind::Question ? "question"
                                                   : "information";
    // journal must be set before a box is shown; the entry is pushed before onBox runs, so events
    // onBox causes come after it.
    journal->push_back("box " + caption + "|" + text + "|" + name);
    if (onBox) {
        onBox();
    }
}

std::string FakeLogFile::Text() const {
    std::string text;
    for (const std::string& a : appends) {
        text += a;
    }
    return text;
}

// Members are built in declaration order, so streams, clock and logFile exist before log, and log
// and the fakes exist before ctx.
FakeSystem::FakeSystem(LogLevels levels)
    : log(streams, clock, levels, &logFile),
      ctx{log, fs, env, launcher, resolver, ansi, "C:\\prog\\pelmar.exe"} {
    streams.journal = &journal;
    view.journal = &journal;
    fs.dirs.insert("C:\\prog");
    env.vars["PATH"] = "C:\\windows\\system32;C:\\windows";
    fs.files["C:\\windows\\system32\\net.exe"] = "";
}

std::vector<std::string> FakeSystem::Lines() const {
    std::vector<std::string> lines;
    static const std::regex stamp(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )");
    size_t pos = 0;
    // Splits on newlines; a final newline adds no empty line, because the loop ends once pos
    // reaches the end, so "a\nb\n" gives two lines.
    while (pos < streams.err.size()) {
        size_t nl = streams.err.find('\n', pos);
        if (nl == std::string::npos) {
            nl = streams.err.size();
        }
        std::string line = streams.err.substr(pos, nl - pos);
        pos = nl + 1;
        std::smatch m;
        if (std::regex_search(line, m, stamp)) {
            line = line.substr(m.length());
        } else {
            // A line without a stamp is kept but marked, so any comparison with it fails visibly.
            line = "(no stamp) " + line;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> FakeSystem::NetCalls() const {
    std::vector<std::string> calls;
    for (const std::string& c : launcher.commandLines) {
        // A command line not starting with "net " fails the test without stopping the loop.
        EXPECT_EQ(c.rfind("net ", 0), 0u) << c;
        calls.push_back(c.substr(4));
    }
    return calls;
}

std::vector<std::string> FakeSystem::Boxes() const {
    std::vector<std::string> boxes;
    for (const std::string& e : journal) {
        if (e.rfind("line: ", 0) != 0) {
            boxes.push_back(e);
        }
    }
    return boxes;
}

void FakeSystem::Servers(const std::string& pattern) {
    for (size_t i = 0; i < pattern.size() && i < 4; ++i) {
        const std::string name = "srv0" + std::to_string(i + 1);
        resolver.table.erase(name);
        if (pattern[i] == '1') {
            resolver.AddV4(name, 10, 0, 0, static_cast<int>(i + 1));
        }
    }
}

}  // namespace pelmar::testing
