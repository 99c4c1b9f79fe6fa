#include "settings_document.h"

#include <algorithm>
#include <string_view>

#include "secrets.h"

namespace pelmar {

// Sections usually hold a handful of keys: those are searched directly, and the index is
// built only once a section grows past kDirectSearch keys.
constexpr size_t kDirectSearch = 8;

const SettingsKey* SettingsSection::Find(const std::string& key) const {
    if (keys.size() <= kDirectSearch) {
        for (const SettingsKey& k : keys) {
            if (k.name == key) {
                return &k;
            }
        }
        return nullptr;
    }
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &keys[it->second];
}

SettingsKey& SettingsSection::Set(const std::string& key, std::string value) {
    if (const SettingsKey* found = Find(key)) {
        SettingsKey& k = keys[static_cast<size_t>(found - keys.data())];
        k.value = std::move(value);
        return k;
    }
    if (keys.empty()) {
        keys.reserve(4);  // a share section holds about four keys
    }
    longestName = std::max(longestName, key.size());
    SettingsKey& added = keys.emplace_back();
    added.name = key;
    added.value = std::move(value);
    if (keys.size() > kDirectSearch) {
        if (index.empty()) {
            for (size_t i = 0; i < keys.size(); ++i) {
                index.emplace(keys[i].name, i);
            }
        } else {
            index.emplace(key, keys.size() - 1);
        }
    }
    return keys.back();
}

SettingsDocument::SettingsDocument() {
    Section(kDefaultSection);
}

std::vector<std::string> SettingsDocument::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const SettingsSection& s : sections_) {
        names.push_back(s.name);
    }
    return names;
}

const SettingsSection* SettingsDocument::FindSection(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &sections_[it->second];
}

SettingsSection& SettingsDocument::Section(const std::string& name) {
    const auto [it, added] = index_.emplace(name, sections_.size());
    if (added) {
        sections_.push_back(SettingsSection{name, {}, {}, 0, 0, {}});
    }
    return sections_[it->second];
}

std::string SettingsDocument::Value(const std::string& section, const std::string& key,
                                    std::optional<ValueTaint>* taint) {
    SettingsSection& s = Section(section);
    const SettingsKey* k = s.Find(key);
    if (k == nullptr) {
        k = &s.Set(key, "");
    }
    if (taint == nullptr) {
        return Expand(s, k->value);
    }
    std::vector<const SettingsKey*> reached;
    std::string value = Expand(s, k->value, &reached);
    taint->reset();
    if (k->passwordLine != 0) {
        *taint = ValueTaint{k->name, k->passwordLine, std::string(k->quote)};
    } else if (k->secret && !IsPasswordKey(k->name)) {
        *taint = ValueTaint{k->name, 0, "", true};
    }
    for (const SettingsKey* r : reached) {
        if (taint->has_value()) {
            break;
        }
        if (r->passwordLine != 0) {
            *taint = ValueTaint{r->name, r->passwordLine, std::string(r->quote)};
        } else if (r->secret || IsPasswordKey(r->name)) {
            *taint = ValueTaint{r->name, 0, ""};
        }
    }
    return value;
}

void SettingsDocument::MarkSecretLine(int line) {
    if (line <= 0) {
        return;
    }
    if (secretLines_.size() <= static_cast<size_t>(line)) {
        secretLines_.resize(static_cast<size_t>(line) + 1);
    }
    secretLines_[static_cast<size_t>(line)] = true;
}

bool SettingsDocument::IsSecretLine(int line) const {
    return line > 0 && static_cast<size_t>(line) < secretLines_.size() &&
           secretLines_[static_cast<size_t>(line)];
}

std::vector<std::string> SettingsDocument::SecretTexts(bool passwords) const {
    std::vector<std::string> texts = secretTexts_;
    for (const SettingsSection& section : sections_) {
        for (const SettingsKey& key : section.keys) {
            const bool password = IsPasswordKey(key.name);
            if (password) {
                // A password line without its delimiter puts the password into the name.
                const std::string_view prefix = PasswordKeyPrefix(key.name);
                if (prefix.size() < key.name.size()) {
                    texts.push_back(key.name.substr(prefix.size()));
                }
            }
            if (!(password ? passwords : key.secret)) {
                continue;
            }
            texts.push_back(key.value);
            // Each line of a value over several lines on its own, too.
            for (size_t start = 0; start < key.value.size();) {
                size_t end = key.value.find_first_of("\r\n", start);
                end = end == std::string::npos ? key.value.size() : end;
                texts.push_back(key.value.substr(start, end - start));
                start = end + 1;
            }
        }
    }
    return texts;
}

void SettingsDocument::MarkReferencedSecrets() {
    std::vector<const SettingsKey*> reached;
    // Only [Default] and [default] are read with references expanded.
    for (const SettingsSection& section : sections_) {
        if (section.name != "Default" && section.name != "default") {
            continue;
        }
        for (const SettingsKey& key : section.keys) {
            if (IsPasswordKey(key.name) && key.value.find("%(") != std::string::npos) {
                Expand(section, key.value, &reached);
            }
        }
    }
    for (const SettingsKey* r : reached) {
        const_cast<SettingsKey*>(r)->secret = true;  // the keys are this document's own
        for (int line = r->line; line <= r->lastLine; ++line) {
            MarkSecretLine(line);
        }
    }
}

std::vector<std::pair<std::string, std::string>> SettingsDocument::AllKeys(
    const std::string& section) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const SettingsKey& k : Section(section).keys) {
        keys.emplace_back(k.name, k.value);
    }
    return keys;
}

// A reference is "%(" NAME ")s" with a name of one or more characters other than ")".
// Each pass replaces every occurrence of the leftmost reference that names a key of the same
// section or of "DEFAULT". A reference to a key that exists nowhere stays as written. At most
// 99 passes are made, and expansion stops before the value would grow past kMaxExpandedValue
// (a value that refers to itself twice would otherwise double on every pass).
// A pass takes time in proportion to the value's length: all "%(" before one ")" share that
// ")", which is looked for once, and only names no longer than the longest key name are
// looked up.
std::string SettingsDocument::Expand(const SettingsSection& section, std::string value,
                                     std::vector<const SettingsKey*>* reached) const {
    if (value.find('%') == std::string::npos) {
        return value;
    }
    const SettingsSection* defaults = FindSection(kDefaultSection);
    const size_t longest =
        std::max(section.longestName, defaults != nullptr ? defaults->longestName : 0);
    for (int pass = 0; pass < 99; ++pass) {
        const SettingsKey* target = nullptr;
        std::string reference;
        size_t close = 0;
        for (size_t pos = value.find("%("); pos != std::string::npos;
             pos = value.find("%(", pos + 1)) {
            if (close < pos + 2) {
                close = value.find(')', pos + 2);
                if (close == std::string::npos) {
                    break;
                }
            }
            if (close == pos + 2 || close + 1 >= value.size() || value[close + 1] != 's' ||
                close - pos - 2 > longest) {
                continue;
            }
            const std::string name = value.substr(pos + 2, close - pos - 2);
            target = section.Find(name);
            if (target == nullptr && defaults != nullptr) {
                target = defaults->Find(name);
            }
            if (target != nullptr) {
                reference = value.substr(pos, close + 2 - pos);
                break;
            }
        }
        if (target == nullptr) {
            break;
        }
        if (reached != nullptr) {
            reached->push_back(target);
        }
        size_t count = 0;
        for (size_t p = value.find(reference); p != std::string::npos;
             p = value.find(reference, p + reference.size())) {
            ++count;
        }
        const size_t grownSize =
            value.size() - count * reference.size() + count * target->value.size();
        if (grownSize > kMaxExpandedValue) {
            break;
        }
        std::string next;
        next.reserve(grownSize);
        size_t from = 0;
        for (size_t p = value.find(reference); p != std::string::npos;
             p = value.find(reference, from)) {
            next.append(value, from, p - from);
            next += target->value;
            from = p + reference.size();
        }
        next.append(value, from, std::string::npos);
        value = std::move(next);
    }
    return value;
}

}  // namespace pelmar
