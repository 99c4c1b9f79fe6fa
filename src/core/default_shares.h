// The built-in shares pgm (p:), homes (h:) and tausch (t:), and the server search.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context.h"
#include "run_report.h"
#include "run_state.h"

namespace pelmar {

// How often the console connect run hands over to the built-in shares: each try connects
// what is still unconnected.
inline constexpr int kUnattendedTries = 3;

// Resolves every candidate server: the first one's name goes to USRV (once), the addresses of
// all that resolve to IPADDR (once each). With announce, each name is written as a debug line
// before it is resolved.
void collect_servers(Context& ctx, std::vector<std::string>& IPADDR, std::vector<std::string>& USRV,
                     bool announce = false);

// The built-in share routine of both variants. It acts when the run went through the settings
// file (`walked`) or there is none (`file` empty); otherwise it only ends as below. It ends
// with report.AfterBuiltinShares() after connecting, and with exit code 0 after disconnecting.
std::optional<int> DefaultShares(Context& ctx, RunState& rs, RunReport& report,
                                 const std::string& file, bool walked, std::string domain,
                                 const std::string& fuser, const std::string& fpasswd,
                                 ShareAction action);

// Window variant: always ends the process; returns the exit code, the window closed.
int pelmar_default(Context& ctx, RunState& rs, Ui& main_window, const std::string& file,
                   bool walked, std::string domain, const std::string& fuser,
                   const std::string& fpasswd, ShareAction action);

// Console variant: returns an exit code after disconnecting; nullopt where it returns to its
// caller (after connecting, or when it does not act).
std::optional<int> pelmar_default_nowindow(Context& ctx, RunState& rs, const std::string& file,
                                           bool walked, std::string domain,
                                           const std::string& fuser, const std::string& fpasswd,
                                           ShareAction action);

}  // namespace pelmar
