// The logon defaults of [Default] and the share entries of the other sections.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "context.h"
#include "settings_document.h"

namespace pelmar {

// Where a value was found: a section and a key ("" when nowhere).
struct KeyOrigin {
    std::string section;
    std::string key;
};

struct LogonDefaults {
    std::string duser;
    std::string dpass;
    std::string dserver;
    std::string file;  // the settings file found, "" when none
    KeyOrigin duserFrom, dpassFrom, dserverFrom;
};

struct ShareEntry {
    std::string domain;
    std::string share;
    std::string target;
    std::string targetathome;
    std::string user;
    std::string password;
    std::string server;
    bool sharefound = false;
    // Why the section is neither connected nor disconnected ("" when it is used): one of its
    // values took in a password line.
    std::string refused;
};

// The info line for a value that must not be used: "[Lehrer]: der Wert von „laufwerk“ nimmt
// Zeile 6 auf – \ am Zeilenende entfernen".
std::string TaintText(const std::string& section, const std::string& key, const ValueTaint& taint);

// A value of [Default] or [default], references expanded. A value that must not be used (see
// ValueTaint) is "", with the info line; a password key's own value is used as written.
std::string DefaultsValue(Context& ctx, SettingsDocument& cfg, const std::string& section,
                          const std::string& key);

// Finds and reads the settings file. nullopt when the file cannot be loaded (the fatal line
// is written; the caller ends with exit code 1).
std::optional<LogonDefaults> GetDefaults(Context& ctx);
// The logon defaults of `file` ("": none), the built-in server where it names none (GetDefaults
// without the search). nullopt when the file cannot be loaded (the fatal line is written).
std::optional<LogonDefaults> LoadDefaults(Context& ctx, const std::string& file);
// The logon defaults of a loaded settings file.
LogonDefaults ReadDefaults(Context& ctx, SettingsDocument& cfg);

// The key names of a share section, lower case, and the field each one sets ("user",
// "password"...).
const std::vector<std::pair<std::string, std::string>>& ShareKeyAliases();
// The field a lower-case share-section key name sets; "" for a name that sets none.
std::string ShareKeyField(const std::string& key);

ShareEntry GetKeys(Context& ctx, SettingsDocument& cfg, const std::string& Section,
                   const std::string& fuser, const std::string& fpasswd,
                   const std::string& ddomain);

}  // namespace pelmar
