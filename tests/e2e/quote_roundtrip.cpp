// Property test: argument lists quoted by pelmar and split again by the platform's
// CommandLineToArgvW come back unchanged. Prints "N passed, N failed" and exits 1 on a
// failure.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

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

}  // namespace

int wmain() {
    std::mt19937 rng(20261215);
    int passed = 0, failed = 0;
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string> args = {"net"};
        std::uniform_int_distribution<int> count(0, 7);
        for (int i = count(rng); i > 0; --i) {
            args.push_back(RandomArgument(rng));
        }
        const std::string line = pelmar::BuildCommandLine(args);
        int n = 0;
        wchar_t** argv = ::CommandLineToArgvW(pelmar::win::Widen(line).c_str(), &n);
        pelmar::win::ScopedLocal owner(argv);
        std::vector<std::string> back;
        for (int i = 0; argv != nullptr && i < n; ++i) {
            back.push_back(pelmar::win::Narrow(argv[i]));
        }
        if (back == args) {
            ++passed;
        } else {
            ++failed;
            if (failed <= 5) {
                std::printf("mismatch for command line: %s\n", line.c_str());
            }
        }
    }
    std::printf("quote round trip: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
