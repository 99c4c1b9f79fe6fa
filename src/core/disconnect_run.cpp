/*
 * Runs the disconnect pass for the window and the console variant. It walks the share sections,
 * unmapping each section's target drive, and falls back to the built-in shares when the last
 * section named no share. The window variant passes a fresh ServerLists; the console variant
 * passes the RunState's lists.
 */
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
               const RunRequest& request) {
    ctx.log.PrintDebug("unshare");
    // Always returns nullopt, so a failed unmapping never ends the section walk; it only writes a
    // debug line.
    const auto disconnect = [&](const ShareEntry& e) -> std::optional<int> {
        const char* failed = "umount from Share: %s on Server: %s nicht möglich.";
        if (!e.server.empty()) {
            if (!UnshareDevice(ctx, e.target)) {
                ctx.log.PrintDebug(Format(failed, {e.share, e.server}));
            }
            return std::nullopt;
        }
        // Unmapping goes by drive letter alone, so the candidate servers only label the messages,
        // and the same target is unmapped once per candidate.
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
        WalkShareSections(ctx, report, request, ShareAction::Disconnect, disconnect);
    if (end.code) {
        return *end.code;
    }
    // This branch closes the report here; the built-in path closes it inside pelmar_default.
    if (end.last.sharefound) {
        report.Close();
        return kExitOk;
    }
    pelmar_default(ctx, rs, report, request, end.last.domain, ShareAction::Disconnect);
    return kExitOk;
}

}  // namespace

int unshare(Context& ctx, RunState& rs, const RunRequest& request, Ui& main_window) {
    WindowReport report(ctx, main_window);
    ServerLists own;  // the window variant keeps server lists of its own
    return Disconnect(ctx, rs, own, report, request);
}

int unshare_nowindow(Context& ctx, RunState& rs, const RunRequest& request) {
    ConsoleReport report(ctx);
    return Disconnect(ctx, rs, rs.servers, report, request);
}

}  // namespace pelmar
