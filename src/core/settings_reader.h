// Reads the settings file's INI dialect into a SettingsDocument.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    bool bom = false;            // it begins with the UTF-8 byte-order mark
    std::vector<int> ansiLines;  // the lines that are not UTF-8, read in the ANSI code page
    unsigned codePage = 0;       // the ANSI code page, when there are such lines
    bool lf = false;             // some lines end in LF alone
    bool crlf = false;           // some lines end in CR LF (or several CRs and LF)
    bool cr = false;             // some lines end in a CR alone
};

// Loads the settings file, each line read as UTF-8 or, where it is not, in the ANSI code page
// (an info line, once per process, names such lines). On any failure it writes the fatal line and
// returns nullopt; the caller then ends with exit code 1. `info`, when given, learns how the file
// was written.
std::optional<SettingsDocument> ReadSettings(Context& ctx, const std::string& file,
                                             SettingsFileInfo* info = nullptr);

// "Zeile 4" or "Zeilen 4, 7, 9, 12, 15 (+12 weitere)": at most five line numbers.
std::string LineList(const std::vector<int>& numbers);

}  // namespace pelmar
