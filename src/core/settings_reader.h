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

// How the settings file was written.
struct SettingsFileInfo {
    enum class Encoding { Utf8, Utf8WithBom, LegacyCodePage } encoding = Encoding::Utf8;
    unsigned codePage = 0;  // with LegacyCodePage
    bool lf = false;        // some lines end in LF alone
    bool crlf = false;      // some lines end in CR LF
};

// Loads the settings file. On any failure it writes the fatal line and returns nullopt; the
// caller then ends with exit code 1. `info`, when given, learns how the file was written.
std::optional<SettingsDocument> ReadSettings(Context& ctx, const std::string& file,
                                             SettingsFileInfo* info = nullptr);

}  // namespace pelmar
