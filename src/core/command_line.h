// The program's flags: -verbinden, -trennen and -version.
#pragma once

#include <string>
#include <string_view>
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

// Splits a Windows command line into its arguments by the rules of the platform's
// CommandLineToArgvW: the first element (the program) runs to the next blank or tab, or, when
// it starts with a double quote, to the next double quote; after it, blanks and tabs separate
// arguments outside double quotes, 2n backslashes before a double quote give n backslashes
// and the quote opens or closes a quoted part, 2n+1 backslashes give n backslashes and a
// literal quote, other backslashes are literal, and inside a quoted part a run of quotes
// yields one literal quote per three. An empty command line gives no elements (the platform
// puts the program's path there instead).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The usage text; `program` is the command line's first element as written.
std::string UsageText(const std::string& program);

// Parses the arguments that follow the program path in `args` (args[0] is the program).
// A failure (exit code 2) carries the text for standard error.
FlagParse ParseFlags(const std::vector<std::string>& args);

}  // namespace pelmar
