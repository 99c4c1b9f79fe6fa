/*
 * UTF-8 text helpers on std::string_view: DecodeUtf8 is the step that the trimming, lowering,
 * counting, validating and edit-distance functions walk with, each advancing by the returned
 * length, so an invalid byte counts as a one-byte character. Case folding and printability look
 * code points up in two included tables.
 */
#include "text.h"

#include <algorithm>
#include <vector>

#include <algorithm>
#include <iterator>

namespace pelmar {
namespace {

struct LowerPair {
    char32_t upper;
    char32_t lower;
};

// Searched with lower_bound on upper, so the entries must stay sorted by upper code point.
constexpr LowerPair kLowerTable[] = {
#include "unicode_lower_table.inc"
};

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Searched with upper_bound on first: the inclusive ranges must stay sorted by first and must not
// overlap.
constexpr CodeRange kPrintTable[] = {
#include "unicode_print_table.inc"
};

}  // namespace

// Needs pos < s.size(). Lead bytes 0xC0, 0xC1 and above 0xF4, truncated sequences,
// non-continuation bytes, overlong forms (below min) and surrogates all yield U+FFFD with length
// 1, so callers step one byte on. Example: C3 A9 gives cp 0x03, then (0x03 << 6) | 0x29 = 0xE9,
// length 2.
Utf8Char DecodeUtf8(std::string_view s, size_t pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {0xFFFD, 1, false};
    }
    if (pos + len > s.size()) {
        return {0xFFFD, 1, false};
    }
    for (size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            return {0xFFFD, 1, false};
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {0xFFFD, 1, false};
    }
    return {cp, len, true};
}

// The byte count follows cp's range: 0xE9 is below 0x800, so it becomes 0xC0 | 0x03 and 0x80 |
// 0x29, that is C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsSpace(char32_t cp) {
    switch (cp) {
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ' ':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

// ASCII bytes are tested directly; a multibyte character is decoded, and an invalid one ends the
// trim like any non-space.
std::string_view TrimLeft(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {  // ASCII: no decoding needed
            if (!IsSpace(b)) {
                break;
            }
            ++pos;
            continue;
        }
        const Utf8Char c = DecodeUtf8(s, pos);
        if (!c.valid || !IsSpace(c.cp)) {
            break;
        }
        pos += c.len;
    }
    return s.substr(pos);
}

std::string_view TrimRight(std::string_view s) {
    size_t end = s.size();
    while (end > 0) {
        const unsigned char b = static_cast<unsigned char>(s[end - 1]);
        if (b < 0x80) {
            if (!IsSpace(b)) {
                break;
            }
            --end;
            continue;
        }
        // Step back to the lead byte of the last character and decode it.
        size_t start = end - 1;
        // At most three continuation bytes are passed. If the decoded character does not end
        // exactly at end, trimming stops; "a" E3 80 80 (U+3000) steps back to 1, decodes length 3
        // and trims to "a".
        while (start > 0 && end - start < 4 &&
               (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
            --start;
        }
        const Utf8Char c = DecodeUtf8(s, start);
        if (!c.valid || start + c.len != end || !IsSpace(c.cp)) {
            break;
        }
        end = start;
    }
    return s.substr(0, end);
}

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

char32_t ToLowerChar(char32_t cp) {
    if (cp < 0x80) {
        return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
    }
    // Non-ASCII code points absent from the table are returned unchanged.
    const auto it = std::lower_bound(std::begin(kLowerTable), std::end(kLowerTable), cp,
                                     [](const LowerPair& p, char32_t c) { return p.upper < c; });
    return (it != std::end(kLowerTable) && it->upper == cp) ? it->lower : cp;
}

std::string ToLower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        const Utf8Char c = DecodeUtf8(s, pos);
        if (c.valid) {
            AppendUtf8(out, ToLowerChar(c.cp));
        } else {
            out += s[pos];
        }
        pos += c.len;
    }
    return out;
}

bool IsPrint(char32_t cp) {
    if (cp < 0x80) {
        return cp >= 0x20 && cp < 0x7F;
    }
    // upper_bound finds the first range starting after cp; cp is printable only when the range
    // before it reaches cp.
    const auto it = std::upper_bound(std::begin(kPrintTable), std::end(kPrintTable), cp,
                                     [](char32_t c, const CodeRange& r) { return c < r.first; });
    return it != std::begin(kPrintTable) && cp <= std::prev(it)->last;
}

size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t pos = 0; pos < s.size();) {
        const Utf8Char c = DecodeUtf8(s, pos);
        // An invalid byte counts as one unit, since it decodes as U+FFFD; code points from 0x10000
        // need a surrogate pair.
        units += c.cp >= 0x10000 ? 2 : 1;
        pos += c.len;
    }
    return units;
}

bool IsValidUtf8(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Utf8Char c = DecodeUtf8(s, pos);
        if (!c.valid) {
            return false;
        }
        pos += c.len;
    }
    return true;
}

namespace {

std::u32string CodePoints(std::string_view s) {
    std::u32string out;
    size_t pos = 0;
    while (pos < s.size()) {
        const Utf8Char c = DecodeUtf8(s, pos);
        // An invalid byte becomes a code point equal to its byte value, so differing invalid bytes
        // still compare unequal instead of all being U+FFFD.
        out += c.valid ? c.cp : static_cast<char32_t>(static_cast<unsigned char>(s[pos]));
        pos += c.len;
    }
    return out;
}

}  // namespace

// Levenshtein distance over code points in one row: row[j] is the cost of a's first i against b's
// first j, and diagonal holds the previous row's row[j-1]. "é" against "e" is 1, and "kitten"
// against "sitting" is 3.
size_t EditDistance(std::string_view left, std::string_view right) {
    const std::u32string a = CodePoints(left), b = CodePoints(right);
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Each "%s" takes the next argument in order; once they run out, further "%s" stay as written, and
// unused arguments are dropped: Format("%s in %s", {"a"}) gives "a in %s".
std::string Format(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' &&
            arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The size test comes first because substr throws when its start is past the end.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace pelmar
