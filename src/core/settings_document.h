// The loaded settings file: sections and keys in file order.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelmar {

struct SettingsKey {
    std::string name;
    std::string value;       // raw, as read
    int line = 0;            // the line that set the value (0: added by a lookup)
    bool continued = false;  // the value ended in "\" and took in the next line(s)
};

struct SettingsSection {
    std::string name;
    std::vector<SettingsKey> keys;
    std::unordered_map<std::string, size_t> index;  // key name -> position, for large sections
    size_t longestName = 0;                         // the length of the longest key name
    int line = 0;  // the line of its first header (0: the implicit "DEFAULT", or a lookup's)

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
    std::string Value(const std::string& section, const std::string& key);
    // All keys of a section with their raw values, in file order (no expansion).
    std::vector<std::pair<std::string, std::string>> AllKeys(const std::string& section);

    const SettingsSection* FindSection(const std::string& name) const;

  private:
    std::string Expand(const SettingsSection& section, std::string value) const;

    std::deque<SettingsSection> sections_;  // stable references while sections are added
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace pelmar
