// UTF-8 text helpers: decoding, white space, lower-casing and message formatting.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pelmar {

// One decoded character. Invalid bytes decode one at a time with valid == false.
struct Utf8Char {
    char32_t cp;
    size_t len;
    bool valid;
};

Utf8Char DecodeUtf8(std::string_view s, size_t pos);
void AppendUtf8(std::string& out, char32_t cp);

// Unicode white space (the White_Space property).
bool IsSpace(char32_t cp);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
std::string_view Trim(std::string_view s);

// Unicode simple lower-case mapping of every character; bytes that are not valid
// UTF-8 are kept as they are.
char32_t ToLowerChar(char32_t cp);
std::string ToLower(std::string_view s);

// Letters, marks, numbers, punctuation, symbols and the ASCII space; everything else
// (controls, format characters, other spaces, unassigned code points...) is not printable.
bool IsPrint(char32_t cp);

// The length of the text in UTF-16 code units (an invalid byte counts as one).
size_t Utf16Length(std::string_view s);

// True when every byte sequence of `s` is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// The edit distance (insertions, deletions, substitutions) between two texts, counted in
// characters (code points; a byte that is not UTF-8 counts as one).
size_t EditDistance(std::string_view a, std::string_view b);

// Fills the "%s" placeholders of a message format with the given texts, in order.
std::string Format(std::string_view format, std::initializer_list<std::string_view> args);

bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);

}  // namespace pelmar
