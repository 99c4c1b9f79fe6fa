// libFuzzer target: any bytes read as a settings file, with every lookup the program makes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelmar::SettingsParse parsed =
        pelmar::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok) {
        return 0;
    }
    pelmar::SettingsDocument& doc = parsed.document;
    for (const std::string& section : doc.SectionNames()) {
        for (const auto& [name, value] : doc.AllKeys(section)) {
            std::optional<pelmar::ValueTaint> taint;
            const std::string expanded = doc.Value(section, name, &taint);
            if (expanded.size() > pelmar::kMaxExpandedValue && expanded.size() > value.size()) {
                __builtin_trap();  // expansion must stay bounded
            }
        }
    }
    doc.Value("Default", "User");
    doc.Value("default", "Domain");
    return 0;
}
