// The logon defaults of [Default] and the share entries of the other sections.
#pragma once

#include <optional>
#include <string>

#include "context.h"
#include "settings_document.h"

namespace pelmar {

struct LogonDefaults {
    std::string duser;
    std::string dpass;
    std::string dserver;
    std::string file;  // the settings file found, "" when none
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
};

// Finds and reads the settings file. nullopt when the file cannot be loaded (the fatal line
// is written; the caller ends with exit code 1).
std::optional<LogonDefaults> GetDefaults(Context& ctx);

ShareEntry GetKeys(Context& ctx, SettingsDocument& cfg, const std::string& Section,
                   const std::string& fuser, const std::string& fpasswd,
                   const std::string& ddomain);

}  // namespace pelmar
