/*
 * Sorts settings sections into skipped defaults, sections for another platform and share sections,
 * and walks the share sections of a freshly read file. WalkShareSections reads the file and
 * [Default]'s Domain, builds each share section's entry with GetKeys, sends refused entries to the
 * report and hands the others to the caller's callback. The walk stops at the first code the
 * callback returns. Every section's outcome also goes to ctx.observer when one is set.
 */
#include "section_walk.h"

#include "run_report.h"
#include "settings_reader.h"
#include "text.h"

namespace pelmar {

std::optional<std::string> IsLinuxSection(const std::string& sec) {
    // Only the first "-" splits: "Tausch-linux-x" gives "Tausch" and "linux-x".
    const size_t dash = sec.find('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const std::string first = sec.substr(0, dash);
    const std::string second = sec.substr(dash + 1);
    // The match ignores letter case and may stand anywhere in the second part: "Tausch-Linux"
    // yields "[Tausch Linux]".
    if (ToLower(second).find("lin") == std::string::npos) {
        return std::nullopt;
    }
    return "[" + first + " " + second + "]";
}

SectionStep ClassifySection(Context& ctx, const std::string& sec, bool nameDefaults) {
    // Only these two exact spellings are skipped; "default" is walked as a share section.
    if (sec == "Default" || sec == "DEFAULT") {
        if (nameDefaults) {
            ctx.log.PrintDebug(sec);
        }
        return SectionStep::SkipDefaults;
    }
    if (const std::optional<std::string> parts = IsLinuxSection(sec)) {
        ctx.log.PrintDebug(Format("Linux Section: %s\n", {*parts}));
        return SectionStep::SkipLinux;
    }
    return SectionStep::Share;
}

WalkEnd WalkShareSections(Context& ctx, RunReport& report, const RunRequest& request,
                          ShareAction action,
                          const std::function<std::optional<int>(const ShareEntry&)>& each) {
    WalkEnd end;
    const std::string& file = request.file;
    // Without a file, code stays unset and last stays the default entry.
    if (file.empty()) {
        return end;
    }
    ctx.log.PrintInfo(Format("load settings from file: %s", {file}));
    std::optional<SettingsDocument> cfg = ReadSettings(ctx, file);
    if (!cfg) {
        // An unreadable file ends the run with kExitFatal before any section is told.
        end.code = kExitFatal;
        return end;
    }
    const bool disconnect = action == ShareAction::Disconnect;
    std::string ddomain;
    // Reading Domain before listing the sections lets a [Default] that the lookup adds appear in
    // the list. The connect run lists first, so such a section is not walked there.
    if (disconnect) {
        ddomain = DefaultsValue(ctx, *cfg, "Default", "Domain");
    }
    const std::vector<std::string> sections = cfg->SectionNames();
    if (!disconnect) {
        ddomain = DefaultsValue(ctx, *cfg, "Default", "Domain");
    }
    const auto tell = [&](const std::string& sec, SectionStep step, const ShareEntry* e) {
        if (ctx.observer != nullptr) {
            ctx.observer->Section(sec, step, e, e != nullptr ? e->refused : "");
        }
    };
    for (const std::string& sec : sections) {
        const SectionStep step = ClassifySection(ctx, sec, disconnect);
        if (step != SectionStep::Share) {
            tell(sec, step, nullptr);
            continue;
        }
        end.last = GetKeys(ctx, *cfg, sec, request.user, request.password, ddomain);
        // A value that took in a password line: no net, no name lookup; the walk goes on.
        if (!end.last.refused.empty()) {
            tell(sec, SectionStep::Refused, &end.last);
            report.SectionRefused(end.last.refused);
            continue;
        }
        tell(sec, SectionStep::Share, &end.last);
        // The test asks whether the optional is set, not its value, so a returned 0 ends the walk
        // too.
        if ((end.code = each(end.last))) {
            return end;
        }
    }
    return end;
}

}  // namespace pelmar
