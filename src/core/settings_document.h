// The loaded settings file: sections and keys in file order.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelmar {

struct SettingsKey {
    std::string name;
    std::string value;       // raw, as read
    int line = 0;            // the line that set the value (0: added by a lookup)
    int lastLine = 0;        // the last line the value took in (line, for a one-line value)
    bool continued = false;  // the value ended in "\" and took in the next line(s)
    std::string_view quote;  // the quote of a value that runs over several lines ("`", "\"\"\"")
    int passwordLine = 0;    // a password line that this value (not a password) took in
    bool secret = false;     // a password key reaches this value through a reference
    char comment = 0;        // the value ended before this comment character ('#' or ';')
    int firstLine = 0;       // the line where the key was first set in its section
    int times = 1;           // how often it was set there
};

// Why a value must not be used: it took in a password line, or it reaches a password
// through a reference.
struct ValueTaint {
    std::string key;          // the key whose value took the line in, or the password it reaches
    int passwordLine = 0;     // the password line taken in (0: the value reaches a password)
    std::string quote;        // the open quote that took the line in ("": a "\" at a line end)
    bool isPassword = false;  // the value is itself what a password refers to
};

struct SettingsSection {
    std::string name;
    std::vector<SettingsKey> keys;
    std::unordered_map<std::string, size_t> index;  // key name -> position, for large sections
    size_t longestName = 0;                         // the length of the longest key name
    int line = 0;  // the line of its first header (0: the implicit "DEFAULT", or a lookup's)
    std::vector<int> laterHeaders;  // the lines of later headers that reopen it

    const SettingsKey* Find(const std::string& key) const;
    // Sets a key; an existing key keeps its place and takes the new value.
    SettingsKey& Set(const std::string& key, std::string value);
};

// Values never grow past this by expanding references.
inline constexpr size_t kMaxExpandedValue = 64 * 1024;

class SettingsDocument {
  public:
    static constexpr const char* kDefaultSection = "DEFAULT";

    SettingsDocument();

    // Section names in document order, "DEFAULT" first.
    std::vector<std::string> SectionNames() const;
    // Section by name; a missing one is added (in memory) at the end of the order.
    SettingsSection& Section(const std::string& name);
    // Value of a key by name with references expanded; a missing key is added with the
    // empty value (in memory).
    // `taint`, when given, is set when the value must not be used (see ValueTaint).
    std::string Value(const std::string& section, const std::string& key,
                      std::optional<ValueTaint>* taint = nullptr);
    // All keys of a section with their raw values, in file order (no expansion).
    std::vector<std::pair<std::string, std::string>> AllKeys(const std::string& section);

    const SettingsSection* FindSection(const std::string& name) const;

    // Secret lines: the lines of a password value, a password line taken into another value,
    // and the lines of a value that a password key reaches through a reference.
    void MarkSecretLine(int line);
    bool IsSecretLine(int line) const;
    // Marks the keys that password keys reach through references, and their lines, secret.
    void MarkReferencedSecrets();
    // Text of secret lines that no key holds as its value: a password line taken into another
    // value (its value part, and the line).
    void AddSecretText(std::string text) { secretTexts_.push_back(std::move(text)); }
    // Texts a report must never show: the values of the keys that passwords reach, the secret
    // lines taken into other values, the part of a key name after a password name; with
    // `passwords`, the passwords' own values and each of their lines too.
    std::vector<std::string> SecretTexts(bool passwords) const;

  private:
    // `reached`, when given, collects the keys whose values the expansion put in.
    std::string Expand(const SettingsSection& section, std::string value,
                       std::vector<const SettingsKey*>* reached = nullptr) const;

    std::deque<SettingsSection> sections_;  // stable references while sections are added
    std::unordered_map<std::string, size_t> index_;
    std::vector<bool> secretLines_;  // by line number
    std::vector<std::string> secretTexts_;
};

}  // namespace pelmar
