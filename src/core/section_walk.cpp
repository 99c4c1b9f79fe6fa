#include "section_walk.h"

#include "run_report.h"
#include "settings_reader.h"
#include "text.h"

namespace pelmar {

bool IsLinuxSection(const std::string& sec, std::string& parts) {
    const size_t dash = sec.find('-');
    if (dash == std::string::npos) {
        return false;
    }
    const std::string first = sec.substr(0, dash);
    const std::string second = sec.substr(dash + 1);
    if (ToLower(second).find("lin") == std::string::npos) {
        return false;
    }
    parts = "[" + first + " " + second + "]";
    return true;
}

bool IsShareSection(Context& ctx, const std::string& sec, bool nameDefaults) {
    if (sec == "Default" || sec == "DEFAULT") {
        if (nameDefaults) {
            ctx.log.PrintDebug(sec);
        }
        return false;
    }
    std::string parts;
    if (IsLinuxSection(sec, parts)) {
        ctx.log.PrintDebug(Format("Linux Section: %s\n", {parts}));
        return false;
    }
    return true;
}

WalkEnd WalkShareSections(Context& ctx, RunReport& report, const std::string& file,
                          ShareAction action, const std::string& fuser, const std::string& fpasswd,
                          const std::function<std::optional<int>(const ShareEntry&)>& each) {
    WalkEnd end;
    if (file.empty()) {
        return end;
    }
    ctx.log.PrintInfo(Format("load settings from file: %s", {file}));
    std::optional<SettingsDocument> cfg = ReadSettings(ctx, file);
    if (!cfg) {
        end.code = kExitFatal;
        return end;
    }
    const bool disconnect = action == ShareAction::Disconnect;
    std::string ddomain;
    if (disconnect) {
        ddomain = DefaultsValue(ctx, *cfg, "Default", "Domain");
    }
    const std::vector<std::string> sections = cfg->SectionNames();
    if (!disconnect) {
        ddomain = DefaultsValue(ctx, *cfg, "Default", "Domain");
    }
    for (const std::string& sec : sections) {
        if (!IsShareSection(ctx, sec, disconnect)) {
            continue;
        }
        end.last = GetKeys(ctx, *cfg, sec, fuser, fpasswd, ddomain);
        // A value that took in a password line: no net, no name lookup; the walk goes on.
        if (!end.last.refused.empty()) {
            report.SectionRefused(end.last.refused);
            continue;
        }
        if ((end.code = each(end.last))) {
            return end;
        }
    }
    end.walked = true;
    return end;
}

}  // namespace pelmar
