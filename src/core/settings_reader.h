// Reads the settings file's INI dialect into a SettingsDocument.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "context.h"
#include "settings_document.h"

namespace pelmar {

struct SettingsParse {
    bool ok = false;
    SettingsDocument document;
    std::string error;  // the error text when !ok
};

SettingsParse ParseSettings(std::string_view data);

// Loads the settings file. On any failure it writes the fatal line and returns nullopt; the
// caller then ends with exit code 1.
std::optional<SettingsDocument> ReadSettings(Context& ctx, const std::string& file);

}  // namespace pelmar
