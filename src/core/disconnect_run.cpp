#include "default_shares.h"
#include "net_command.h"
#include "run_report.h"
#include "runs.h"
#include "section_walk.h"
#include "text.h"

namespace pelmar {
namespace {

// One disconnect run. `servers` are the server lists of the variant (see RunState).
int Disconnect(Context& ctx, RunState& rs, ServerLists& servers, RunReport& report,
               const std::string& fuser, const std::string& fpasswd, const std::string& file) {
    ctx.log.PrintDebug("unshare");
    const auto disconnect = [&](const ShareEntry& e) -> std::optional<int> {
        const char* failed = "umount from Share: %s on Server: %s nicht möglich.";
        if (!e.server.empty()) {
            if (!UnshareDevice(ctx, e.target)) {
                ctx.log.PrintDebug(Format(failed, {e.share, e.server}));
            }
            return std::nullopt;
        }
        collect_servers(ctx, servers.IPADDR, servers.USRV);
        const std::vector<std::string> candidates = servers.USRV;
        for (const std::string& srv : candidates) {
            if (!UnshareDevice(ctx, e.target)) {
                ctx.log.PrintDebug(Format(failed, {e.share, srv}));
            }
        }
        return std::nullopt;
    };
    const WalkEnd end =
        WalkShareSections(ctx, report, file, ShareAction::Disconnect, fuser, fpasswd, disconnect);
    if (end.code) {
        return *end.code;
    }
    if (end.last.sharefound) {
        report.Close();
        return kExitOk;
    }
    return DefaultShares(ctx, rs, report, file, end.walked, end.last.domain, fuser, fpasswd,
                         ShareAction::Disconnect)
        .value_or(kExitOk);
}

}  // namespace

int unshare(Context& ctx, RunState& rs, const std::string& fuser, const std::string& fpasswd,
            std::string /*server*/, std::string file, Ui& main_window) {
    WindowReport report(ctx, main_window);
    ServerLists own;  // the window variant keeps server lists of its own
    return Disconnect(ctx, rs, own, report, fuser, fpasswd, file);
}

int unshare_nowindow(Context& ctx, RunState& rs, const std::string& fuser,
                     const std::string& fpasswd, std::string /*server*/, std::string file) {
    ConsoleReport report(ctx);
    return Disconnect(ctx, rs, rs.servers, report, fuser, fpasswd, file);
}

}  // namespace pelmar
