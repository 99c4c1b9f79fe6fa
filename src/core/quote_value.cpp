#include "quote_value.h"

#include <cstdio>

#include "text.h"

namespace pelmar {
namespace {

// Characters outside ASCII that are not printed as they are: C1 controls, spaces other than
// the ASCII blank, format characters, surrogates, private use and non-characters.
bool IsUnprintable(char32_t cp) {
    return (cp >= 0x80 && cp <= 0xA0) || cp == 0xAD || cp == 0x061C || cp == 0x1680 ||
           cp == 0x180E || (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
           (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || (cp >= 0xD800 && cp <= 0xF8FF) ||
           cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp & 0xFFFE) == 0xFFFE ||
           (cp >= 0xF0000);
}

void AppendHex(std::string& out, const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

}  // namespace

std::string QuoteValue(std::string_view value) {
    std::string out = "\"";
    size_t pos = 0;
    while (pos < value.size()) {
        const Utf8Char c = DecodeUtf8(value, pos);
        if (!c.valid) {
            AppendHex(out, "\\x%02x", static_cast<unsigned char>(value[pos]));
            pos += 1;
            continue;
        }
        pos += c.len;
        switch (c.cp) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\a':
                out += "\\a";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\v':
                out += "\\v";
                continue;
            default:
                break;
        }
        if (c.cp < 0x20 || c.cp == 0x7F) {
            AppendHex(out, "\\x%02x", static_cast<unsigned>(c.cp));
        } else if (c.cp < 0x80) {
            out += static_cast<char>(c.cp);
        } else if (IsUnprintable(c.cp)) {
            AppendHex(out, c.cp < 0x10000 ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(c.cp));
        } else {
            AppendUtf8(out, c.cp);
        }
    }
    out += '"';
    return out;
}

}  // namespace pelmar
