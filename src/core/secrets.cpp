#include "secrets.h"

#include <algorithm>
#include <cctype>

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

// Whether the rest of the line, from `pos`, holds a delimiter ("=" or ":"): then white space
// inside the name does not end it ("Pass wort = …").
bool LettersFollow(std::string_view line, size_t pos) {
    return line.find_first_of("=:", pos) != std::string_view::npos;
}

}  // namespace

std::string_view PasswordKeyPrefix(std::string_view line) {
    // Most lines begin with an ASCII letter that starts no password name: answered at once.
    if (!line.empty()) {
        const char first = line[0];
        const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
        if (letter && first != 'p' && first != 'P' && first != 'k' && first != 'K') {
            return {};
        }
    }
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

bool LooksLikePasswordLine(std::string_view line) {
    if (!PasswordKeyPrefix(line).empty()) {
        return true;
    }
    // The letters of the key name: behind white space, comment characters, quotes and
    // brackets, up to "=" or ":" (or the whole line), lower case, "ß" as "ss".
    std::u32string name;
    size_t pos = 0;
    while (pos < line.size()) {
        const Utf8Char c = DecodeUtf8(line, pos);
        pos += c.len;
        if (c.valid && (c.cp == '=' || c.cp == ':')) {
            break;
        }
        if (c.valid && IsSpace(c.cp) && !name.empty() && !LettersFollow(line, pos)) {
            break;  // the name ends at white space ("Kenwort geheim1" has no delimiter)
        }
        const bool letter = c.valid && IsPrint(c.cp) && !IsSpace(c.cp) &&
                            (c.cp >= 0x80 || std::isalpha(static_cast<int>(c.cp)) != 0);
        if (!letter) {
            continue;  // white space, comment characters, quotes, digits, invisible characters
        }
        if (c.cp == U'ß' || c.cp == U'ẞ') {
            name += U"ss";
        } else {
            name += ToLowerChar(c.cp);
        }
        if (name.size() > 40) {
            return false;  // no key name is that long
        }
    }
    if (name.size() < 2) {
        return false;
    }
    static const std::string_view kNames[] = {"password", "passwort", "kennwort", "passwd",
                                              "pass",     "pwd",      "pw",       "kw"};
    const std::u32string_view n(name);
    if (n.find(U"pass") != std::u32string::npos || n.find(U"kennw") != std::u32string::npos ||
        n.find(U"passw") != std::u32string::npos) {
        return true;
    }
    std::string utf8;
    for (const char32_t c : name) {
        AppendUtf8(utf8, c);
    }
    for (const std::string_view p : kNames) {
        const size_t allowed = p.size() <= 3 ? 0 : p.size() == 4 ? 1 : 2;
        if (EditDistance(utf8, p) <= allowed) {
            return true;
        }
    }
    return false;
}

void ReferencedNames(std::string_view value, std::vector<std::string>& names) {
    for (size_t pos = value.find("%("); pos != std::string_view::npos;
         pos = value.find("%(", pos + 2)) {
        const size_t close = value.find(')', pos + 2);
        if (close == std::string_view::npos) {
            return;
        }
        if (close > pos + 2 && close + 1 < value.size() && value[close + 1] == 's') {
            names.emplace_back(value.substr(pos + 2, close - pos - 2));
        }
    }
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
    // A line its author likely meant as a password line (a misspelled or commented key) hides
    // its text too.
    if (secret || LooksLikePasswordLine(line)) {
        return "****" + std::string(LineBreakOf(line));
    }
    return std::string(line);
}

}  // namespace pelmar
