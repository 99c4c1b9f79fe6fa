/*
 * Decodes standard base64 four characters at a time. Sextet maps each alphabet character to its
 * 6-bit value. DecodeBase64 packs four values into 24 bits and emits up to three bytes, fewer when
 * the final group ends in padding.
 */
#include "base64.h"

namespace pelmar {
namespace {

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // -1 marks any character outside the alphabet, '=' and whitespace included, and makes the
    // decoder reject the input.
    return -1;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Only whole groups of four are accepted, so "QQ" without padding fails.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' is allowed only in the last group and only at positions 2 and 3. After a '=',
            // any other character fails, so "QQ=A" is rejected, and "Q=Q=" fails because '=' at
            // position 1 goes to Sextet.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
            } else if (padding > 0 || (v[k] = Sextet(c)) < 0) {
                return std::nullopt;
            }
        }
        // Each value is below 64, so four fit in 24 bits. "QQ==" gives 16 and 16, and the top byte
        // is 16*4 + 16/16 = 65. The top byte is always written, the middle one unless two '=' were
        // seen, and the low one only without padding.
        const unsigned triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>(triple >> 16);
        if (padding < 2)
            out += static_cast<char>((triple >> 8) & 0xFF);
        if (padding < 1)
            out += static_cast<char>(triple & 0xFF);
    }
    return out;
}

}  // namespace pelmar
