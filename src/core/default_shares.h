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

// The built-in share routine of both variants: connects (each share not yet connected) or
// disconnects pgm (p:), homes (h:) and tausch (t:). After disconnecting it closes the window.
// `domain` is the last section's domain ("": the built-in one).
void pelmar_default(Context& ctx, RunState& rs, RunReport& report, const RunRequest& request,
                    std::string domain, ShareAction action);

}  // namespace pelmar
