#include "command_line.h"

#include <string_view>

#include "quote_value.h"

namespace pelmar {
namespace {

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

FlagParse Failure(const std::string& line, const std::string& program) {
    FlagParse result;
    result.errorOutput = line.empty() ? UsageText(program) : line + "\n" + UsageText(program);
    return result;
}

}  // namespace

std::string UsageText(const std::string& program) {
    std::string text = "Usage of " + program + ":\n";
    for (const FlagDef& def : kFlagDefs) {
        text += std::string("  -") + def.name + "\n    \t" + def.help + "\n";
    }
    return text;
}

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
            if (name == "help" || name == "h") {
                return Failure("", program);
            }
            return Failure("flag provided but not defined: -" + name, program);
        }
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
