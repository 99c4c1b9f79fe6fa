// The connect and disconnect runs. Each returns the exit code with which the process ends;
// the window variants have closed the window where the run closes it.
#pragma once

#include <string>

#include "context.h"
#include "run_state.h"

namespace pelmar {

int okbtn(Context& ctx, RunState& rs, const std::string& fuser, const std::string& fpasswd,
          std::string server, std::string file, Ui& main_window);
int okbtn_nowindow(Context& ctx, RunState& rs, const std::string& fuser, const std::string& fpasswd,
                   std::string server, std::string file);

int unshare(Context& ctx, RunState& rs, const std::string& fuser, const std::string& fpasswd,
            std::string server, std::string file, Ui& main_window);
int unshare_nowindow(Context& ctx, RunState& rs, const std::string& fuser,
                     const std::string& fpasswd, std::string server, std::string file);

// A section for another platform: a part after the first "-" that contains "lin" in any
// letter case. Returns the two parts for the debug line, or nothing.
bool IsLinuxSection(const std::string& sec, std::string& parts);
// False for the sections the runs pass over: "Default" and "DEFAULT" (named in a debug line
// when nameDefaults is set) and sections for another platform (named in a debug line).
bool IsShareSection(Context& ctx, const std::string& sec, bool nameDefaults);

}  // namespace pelmar
