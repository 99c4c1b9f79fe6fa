// The walk of the connect and disconnect runs over the settings file's share sections.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "context.h"
#include "logon_defaults.h"
#include "run_report.h"
#include "run_state.h"

namespace pelmar {

// A section for another platform: a part after the first "-" that contains "lin" in any
// letter case. Returns the two parts for the debug line ("[Tausch linux]"), or nothing.
std::optional<std::string> IsLinuxSection(const std::string& sec);
// What the walk does with a section: "Default" and "DEFAULT" are skipped (named in a debug
// line when nameDefaults is set), sections for another platform too (named in a debug line);
// every other section is a share section.
SectionStep ClassifySection(Context& ctx, const std::string& sec, bool nameDefaults);

struct WalkEnd {
    std::optional<int> code;  // set where the run ends in the walk (a file that cannot be
                              // loaded, a server that does not resolve)
    ShareEntry last;          // the share section processed last (no share when there was none)
};

// Loads the request's settings file afresh and hands the entry of every share section, in
// file order, to `each`, which returns an exit code where the run ends there. A section that must
// not be used (see ShareEntry::refused) goes to `report` instead. Every section is told to
// ctx.observer. Without a file nothing is walked. The disconnect run reads [Default]'s domain
// before it lists the sections: a file without [Default] gains that section then, and the walk
// names it in a debug line.
WalkEnd WalkShareSections(Context& ctx, RunReport& report, const RunRequest& request,
                          ShareAction action,
                          const std::function<std::optional<int>(const ShareEntry&)>& each);

}  // namespace pelmar
