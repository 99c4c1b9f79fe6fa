// Writes a value in double quotes for messages: escapes for quotes, backslashes, control
// characters and bytes that are not UTF-8; printable characters stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace pelmar {

std::string QuoteValue(std::string_view value);

}  // namespace pelmar
