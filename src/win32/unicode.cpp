/*
 * Converts between UTF-8 and UTF-16 by hand, using DecodeUtf8 and AppendUtf8 for the UTF-8 side
 * and building or joining surrogate pairs for code points above U+FFFF. It also turns system error
 * codes into UTF-8 text through FormatMessageW.
 */
#include "unicode.h"

#include <windows.h>

#include "scoped.h"
#include "text.h"

namespace pelmar::win {

std::wstring Widen(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        // DecodeUtf8 reports both the code point and how many bytes it used, and pos advances by
        // that count.
        const Utf8Char c = DecodeUtf8(utf8, pos);
        pos += c.len;
        // Code points above U+FFFF take two units: U+1F600 gives v = 0xF600, high 0xD800 + 0x3D =
        // 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
        if (c.cp >= 0x10000) {
            const char32_t v = c.cp - 0x10000;
            out += static_cast<wchar_t>(0xD800 + (v >> 10));
            out += static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c.cp);
        }
    }
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        // The cast keeps each unit in 0..0xFFFF before it widens.
        char32_t cp = static_cast<char16_t>(utf16[i]);
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i then skips the low unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() &&
            static_cast<char16_t>(utf16[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(utf16[i + 1]) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(utf16[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string SystemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the pointer to the pointer.
    const DWORD len = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Taken before the length check so the allocation is freed with LocalFree on every return; a
    // null buffer is left alone.
    ScopedLocal owner(buffer);
    if (len == 0 || buffer == nullptr) {
        return "error " + std::to_string(code);
    }
    std::wstring text(buffer, len);
    // Spaces are trimmed along with carriage returns and line feeds.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    return Narrow(text);
}

}  // namespace pelmar::win
