// UTF-8 inside the program, UTF-16 at the Win32 boundary.
#pragma once

#include <string>
#include <string_view>

namespace pelmar::win {

// Bytes that are not valid UTF-8 become U+FFFD.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

// The system's text for an error code, without its trailing line break.
std::string SystemMessage(unsigned long code);

}  // namespace pelmar::win
