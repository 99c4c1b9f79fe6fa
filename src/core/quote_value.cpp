#include "quote_value.h"

#include <cstdio>

#include "text.h"

namespace pelmar {
namespace {

void AppendHex(std::string& out, const char* format, unsigned value) {
    // Sixteen bytes hold the longest form, \U with eight hex digits, plus the terminator.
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
        // Advancing by one byte lets decoding resume right after it: the bytes a, 0xFF, b give
        // "a\xffb".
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
        // Control characters without a short escape, such as 0x1B, become \x1b.
        if (c.cp < 0x20 || c.cp == 0x7F) {
            AppendHex(out, "\\x%02x", static_cast<unsigned>(c.cp));
        } else if (c.cp < 0x80) {
            out += static_cast<char>(c.cp);
        } else if (!IsPrint(c.cp)) {
            // Four hex digits cover code points below U+10000; any code point above that gets
            // eight.
            AppendHex(out, c.cp < 0x10000 ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(c.cp));
        } else {
            AppendUtf8(out, c.cp);
        }
    }
    out += '"';
    return out;
}

}  // namespace pelmar
