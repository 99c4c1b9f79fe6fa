/*
 * Splits a Windows command line into arguments and turns the arguments after the program into
 * three boolean flags, or into the error and usage text when parsing fails. SplitCommandLine
 * produces the vector that ParseFlags reads. ParseFlags looks each flag up in kFlagDefs, and the
 * same table drives UsageText, so a new row there both makes a flag accepted and lists it. Every
 * failed parse goes through Failure, so the usage text always follows.
 */
#include "command_line.h"

#include <string_view>

#include "quote_value.h"

namespace pelmar {
namespace {

// Ties a flag name to the Flags member it sets through a pointer to member, so one loop handles
// every flag.
struct FlagDef {
    const char* name;
    bool Flags::*value;
    const char* help;
};

// In alphabetical order of the name, as the usage text lists them.
constexpr FlagDef kFlagDefs[] = {
    {"trennen", &Flags::autodisconnect, "Automatisches trennen der Netzlaufwerke."},
    {"verbinden", &Flags::autoconnet, "Automatisches verbinden der Netzlaufwerke."},
    {"version", &Flags::version, "Zeige Version und beende Pelmar."},
};

// Only these twelve exact spellings are accepted; anything else, such as "yes" or "TRUE " with a
// trailing blank, returns false and leaves out unchanged.
bool ParseBool(std::string_view text, bool& out) {
    for (const char* word : {"1", "t", "T", "TRUE", "true", "True"}) {
        if (text == word) {
            out = true;
            return true;
        }
    }
    for (const char* word : {"0", "f", "F", "FALSE", "false", "False"}) {
        if (text == word) {
            out = false;
            return true;
        }
    }
    return false;
}

// An empty line means help was asked for, so only the usage text is given, with no error line
// before it.
FlagParse Failure(const std::string& line, const std::string& program) {
    FlagParse result;
    result.errorOutput = line.empty() ? UsageText(program) : line + "\n" + UsageText(program);
    return result;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    if (line.empty()) {
        return args;
    }
    // blank is false past the end of the line, so the loops that skip blanks stop at the end
    // without a separate bounds check.
    const auto blank = [&](size_t i) {
        return i < line.size() && (line[i] == ' ' || line[i] == '\t');
    };
    size_t pos = 0;
    std::string program;
    // A quoted program name runs to the next quote with no backslash handling. With no closing
    // quote, the rest of the line is the program and no arguments follow.
    if (line[0] == '"') {
        const size_t close = line.find('"', 1);
        program = std::string(
            line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        pos = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (pos < line.size() && !blank(pos)) {
            ++pos;
        }
        program = std::string(line.substr(0, pos));
    }
    args.push_back(std::move(program));
    while (blank(pos)) {
        ++pos;
    }
    // Blanks after the program with nothing behind them give no empty extra argument.
    if (pos >= line.size()) {
        return args;
    }
    std::string arg;
    size_t backslashes = 0;
    int quotes = 0;  // 1 inside a quoted part
    while (pos < line.size()) {
        const char c = line[pos];
        // A blank outside quotes ends the argument; if only blanks remain, the function returns
        // without adding an empty argument.
        if (blank(pos) && quotes == 0) {
            args.push_back(std::move(arg));
            arg.clear();
            backslashes = 0;
            while (blank(pos)) {
                ++pos;
            }
            if (pos >= line.size()) {
                return args;
            }
            continue;
        }
        // Backslashes are kept and counted, because only a quote right after them decides how many
        // of them stay.
        if (c == '\\') {
            ++backslashes;
            arg += c;
            ++pos;
            continue;
        }
        if (c == '"') {
            // Example: two backslashes then a quote leave one backslash and open or close a quoted
            // part; three backslashes then a quote leave one backslash and a literal quote.
            if (backslashes % 2 == 0) {
                arg.resize(arg.size() - backslashes / 2);
                ++quotes;
            } else {
                arg.resize(arg.size() - backslashes / 2 - 1);
                arg += '"';
            }
            backslashes = 0;
            ++pos;
            // Each further quote in the run raises the count; reaching 3 adds a literal quote and
            // leaves the quoted part. Trace of "a""b": open gives 1, then the pair gives 2 and 3,
            // so a literal quote is added, and b follows outside quotes, giving a"b.
            while (pos < line.size() && line[pos] == '"') {
                if (++quotes == 3) {
                    arg += '"';
                    quotes = 0;
                }
                ++pos;
            }
            // A run that leaves the count at 2 has closed the quoted part.
            if (quotes == 2) {
                quotes = 0;
            }
            continue;
        }
        backslashes = 0;
        arg += c;
        ++pos;
    }
    // The last argument is added even when empty, so a trailing "" yields an empty argument.
    args.push_back(std::move(arg));
    return args;
}

std::string UsageText(const std::string& program) {
    std::string text = "Usage of " + program + ":\n";
    for (const FlagDef& def : kFlagDefs) {
        text += std::string("  -") + def.name + "\n    \t" + def.help + "\n";
    }
    return text;
}

// Reading stops at the first argument that is not a flag; what follows is ignored. A flag given
// twice keeps its last value.
FlagParse ParseFlags(const std::vector<std::string>& args) {
    const std::string program = args.empty() ? std::string() : args[0];
    FlagParse result;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            break;  // empty, lone dash or a positional argument: flags end here
        }
        size_t dashes = 1;
        if (arg[1] == '-') {
            dashes = 2;
            if (arg.size() == 2) {
                break;  // "--" ends the flags and is consumed
            }
        }
        std::string name = arg.substr(dashes);
        // A name that begins with a dash or '=' after the dashes is refused, so "---x" and "-=x"
        // fail while "--x" means the same as "-x".
        if (name.empty() || name[0] == '-' || name[0] == '=') {
            return Failure("bad flag syntax: " + arg, program);
        }
        bool hasValue = false;
        std::string value;
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        const FlagDef* def = nullptr;
        for (const FlagDef& candidate : kFlagDefs) {
            if (name == candidate.name) {
                def = &candidate;
            }
        }
        if (def == nullptr) {
            // -help and -h are recognised only here, after the table search fails, and produce the
            // usage text without an error line.
            if (name == "help" || name == "h") {
                return Failure("", program);
            }
            return Failure("flag provided but not defined: -" + name, program);
        }
        // A bare flag means true; an explicit value such as -verbinden=false can switch it off.
        bool on = true;
        if (hasValue && !ParseBool(value, on)) {
            return Failure(
                "invalid boolean value " + QuoteValue(value) + " for -" + name + ": parse error",
                program);
        }
        result.flags.*(def->value) = on;
    }
    result.ok = true;
    return result;
}

}  // namespace pelmar
