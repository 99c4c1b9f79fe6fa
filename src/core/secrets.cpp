#include "secrets.h"

#include "text.h"

namespace pelmar {
namespace {

constexpr std::string_view kPasswordNames[] = {"password", "passwort", "kennwort", "passwd",
                                               "pass"};

bool IsPasswordNamePrefix(std::string_view lower) {
    for (std::string_view name : kPasswordNames) {
        if (StartsWith(name, lower)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string_view PasswordKeyPrefix(std::string_view line) {
    std::string lower;  // the name's letters so far
    size_t matched = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        const Utf8Char c = DecodeUtf8(line, pos);
        pos += c.len;
        if (!c.valid || !IsPrint(c.cp)) {
            continue;
        }
        if (lower.empty() &&
            (IsSpace(c.cp) || c.cp == '"' || c.cp == '\'' || c.cp == '`' || c.cp == '[')) {
            continue;
        }
        AppendUtf8(lower, ToLowerChar(c.cp));
        if (!IsPasswordNamePrefix(lower)) {
            break;
        }
        for (std::string_view name : kPasswordNames) {
            if (lower == name) {
                matched = pos;
            }
        }
    }
    return line.substr(0, matched);
}

bool IsPasswordKey(std::string_view name) {
    return !PasswordKeyPrefix(name).empty();
}

std::string_view LineBreakOf(std::string_view line) {
    size_t start = line.size();
    while (start > 0 && (line[start - 1] == '\n' || line[start - 1] == '\r')) {
        --start;
    }
    return line.substr(start);
}

std::string QuoteLine(std::string_view line, bool secret) {
    const std::string_view key = PasswordKeyPrefix(line);
    if (!key.empty()) {
        return std::string(key) + " ****" + std::string(LineBreakOf(line));
    }
    if (secret) {
        return "****" + std::string(LineBreakOf(line));
    }
    return std::string(line);
}

}  // namespace pelmar
