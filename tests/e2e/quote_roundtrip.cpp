// Property tests against the platform's CommandLineToArgvW:
// - argument lists quoted by pelmar and split again come back unchanged;
// - pelmar's own splitter (SplitCommandLine) splits those lines, and random raw command lines
//   of quotes, backslashes, blanks and text, exactly as CommandLineToArgvW does.
// Prints "N passed, N failed" for each and exits 1 on a failure.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "command_line.h"
#include "net_command.h"
#include "scoped.h"
#include "unicode.h"

namespace {

std::string RandomArgument(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        " ", "\t", "\"", "\\", "\\\\", "\\\"", "a", "Z", "ä",    "€",   "日本",  "=",
        "/", "-",  ":",  "%",  "&",    "|",    "^", "'", "\"\"", "x y", "\\\\\\"};
    std::uniform_int_distribution<int> length(0, 8);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::string arg;
    for (int i = length(rng); i > 0; --i) {
        arg += pieces[pick(rng)];
    }
    return arg;
}

std::vector<std::string> PlatformSplit(const std::string& line) {
    int n = 0;
    wchar_t** argv = ::CommandLineToArgvW(pelmar::win::Widen(line).c_str(), &n);
    pelmar::win::ScopedLocal owner(argv);
    std::vector<std::string> back;
    for (int i = 0; argv != nullptr && i < n; ++i) {
        back.push_back(pelmar::win::Narrow(argv[i]));
    }
    return back;
}

// A raw command line: a program part (quoted or not) and pieces that stress the rules.
std::string RandomCommandLine(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        " ",    "  ",     "\t", "\"",  "\"\"", "\"\"\"", "\"\"\"\"",   "\\", "\\\\",
        "\\\"", "\\\\\"", "a",  "b c", "ä",    "日本",   "-verbinden", "/",  "="};
    static const std::vector<std::string> programs = {
        "pelmar.exe",   "\"C:\\Program Files\\pelmar.exe\"",
        "\"C:\\a b\"x", "\"unclosed",
        "a\\\"b",       "\"\"",
        "\tx"};
    std::uniform_int_distribution<size_t> program(0, programs.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::string line = programs[program(rng)];
    for (int i = length(rng); i > 0; --i) {
        line += pieces[pick(rng)];
    }
    return line;
}

}  // namespace

int wmain() {
    std::mt19937 splitRng(20261216);
    int splitPassed = 0, splitFailed = 0;
    for (int round = 0; round < 5000; ++round) {
        const std::string line = RandomCommandLine(splitRng);
        if (pelmar::SplitCommandLine(line) == PlatformSplit(line)) {
            ++splitPassed;
        } else if (++splitFailed <= 5) {
            std::printf("split differs for command line: %s\n", line.c_str());
        }
    }
    std::printf("command line split: %d passed, %d failed\n", splitPassed, splitFailed);

    std::mt19937 rng(20261215);
    int passed = 0, failed = 0;
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string> args = {"net"};
        std::uniform_int_distribution<int> count(0, 7);
        for (int i = count(rng); i > 0; --i) {
            args.push_back(RandomArgument(rng));
        }
        const std::string line = pelmar::BuildCommandLine(args);
        const std::vector<std::string> back = PlatformSplit(line);
        if (back == args && pelmar::SplitCommandLine(line) == back) {
            ++passed;
        } else {
            ++failed;
            if (failed <= 5) {
                std::printf("mismatch for command line: %s\n", line.c_str());
            }
        }
    }
    std::printf("quote round trip: %d passed, %d failed\n", passed, failed);
    return failed == 0 && splitFailed == 0 ? 0 : 1;
}
