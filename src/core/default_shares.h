// The built-in shares pgm (p:), homes (h:) and tausch (t:), and the server search.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context.h"
#include "run_state.h"

namespace pelmar {

// Resolves every candidate server: the first one's name goes to USRV (once), the addresses of
// all that resolve to IPADDR (once each). With announce, each name is written as a debug line
// before it is resolved.
void collect_servers(Context& ctx, std::vector<std::string>& IPADDR, std::vector<std::string>& USRV,
                     bool announce = false);

// Window variant: always ends the process; returns the exit code, the window closed.
int pelmar_default(Context& ctx, RunState& rs, Ui& main_window, std::string file,
                   const std::string& server, std::string domain, const std::string& fuser,
                   const std::string& fpasswd, const std::string& target, const std::string& share,
                   const std::string& action);

// Console variant: returns an exit code after disconnecting; nullopt where it returns to its
// caller (after connecting, or when `file` is neither empty nor the marker).
std::optional<int> pelmar_default_nowindow(Context& ctx, RunState& rs, std::string file,
                                           const std::string& server, std::string domain,
                                           const std::string& fuser, const std::string& fpasswd,
                                           const std::string& target, const std::string& share,
                                           const std::string& action);

}  // namespace pelmar
