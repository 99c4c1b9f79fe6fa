// The program's flags: -verbinden, -trennen and -version.
#pragma once

#include <string>
#include <vector>

namespace pelmar {

struct Flags {
    bool autoconnet = false;      // -verbinden
    bool autodisconnect = false;  // -trennen
    bool version = false;         // -version
};

struct FlagParse {
    bool ok = false;
    Flags flags;
    std::string errorOutput;  // what goes to standard error when !ok (error line and usage)
};

// The usage text; `program` is the command line's first element as written.
std::string UsageText(const std::string& program);

// Parses the arguments that follow the program path in `args` (args[0] is the program).
// A failure (exit code 2) carries the text for standard error.
FlagParse ParseFlags(const std::vector<std::string>& args);

}  // namespace pelmar
