// Which text of a settings file is a password, and how a line that holds one is quoted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmar {

// The line up to the end of its password key name; "" when it is no password line. A line is
// a password line when it begins with a password key name (Password, Pass, Passwd, Passwort,
// Kennwort) in any letter case. White space, quotes and an opening bracket may stand before
// the name, and characters that do not print (a zero-width space, a stray byte-order mark, a
// NUL) are passed over wherever they stand.
std::string_view PasswordKeyPrefix(std::string_view line);

// A key whose value is a password: its name begins with a password key name.
bool IsPasswordKey(std::string_view name);

// A line that another value takes in and that its author likely meant as a password line: a
// password line, also behind a comment character, or a key line whose name is close to a
// password key name (a misspelling such as "Kenwort", "Paßwort", "pwd", a name split by a
// "\" at the end of the line before). Masking is what matters here, so the test is generous.
bool LooksLikePasswordLine(std::string_view line);

// The names that references "%(name)s" in `value` name.
void ReferencedNames(std::string_view value, std::vector<std::string>& names);

// The line break at the end of a line ("" when it has none).
std::string_view LineBreakOf(std::string_view line);

// A settings line as a message quotes it: a password line as its key name and " ****", a
// secret line without a key name, and a line that looks like a password line (see
// LooksLikePasswordLine), as "****" (each with the line's break); other lines as they are.
std::string QuoteLine(std::string_view line, bool secret = false);

}  // namespace pelmar
