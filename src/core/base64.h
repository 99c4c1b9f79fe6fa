#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmar {

// Decodes standard base64 (RFC 4648 alphabet, "=" padding); nullopt on malformed input.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace pelmar
