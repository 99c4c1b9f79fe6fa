#include "credentials.h"
#include "default_shares.h"
#include "net_command.h"
#include "run_report.h"
#include "runs.h"
#include "section_walk.h"
#include "server.h"
#include "text.h"

namespace pelmar {
namespace {

// One connect run. `servers` are the server lists of the variant (see RunState); `cc` is the
// check of the two texts, which the console caller has made already; `tries` is how often the
// built-in shares are tried (each try connects what is still missing).
int Connect(Context& ctx, RunState& rs, ServerLists& servers, RunReport& report,
            const CredentialCheck& cc, const RunRequest& request, int tries) {
    const std::string& server = request.server;
    const bool server_connect = CheckServer(ctx, server);
    if (!server_connect || !cc.ok) {
        const std::string why =
            server_connect ? cc.msg : Format("Server %s nicht verfügbar!", {server});
        if (ctx.observer != nullptr) {
            ctx.observer->Refused(why);
        }
        report.Refused(why);
        return kExitOk;
    }
    const auto gone = [&](const std::string& srv, bool candidate) {
        if (ctx.observer != nullptr) {
            ctx.observer->Stopped(srv);
        }
        report.ServerGone(srv, candidate);
        return NOSERVER;
    };
    const auto connect = [&](const ShareEntry& e) -> std::optional<int> {
        if (!e.server.empty()) {
            if (!CheckServer(ctx, e.server)) {
                return gone(e.server, false);
            }
            if (!MapDevice(ctx, e.server, e.share, e.domain, e.user, e.password, e.target)) {
                report.ConnectFailed(e.share, e.server, false);
            }
            return std::nullopt;
        }
        collect_servers(ctx, servers.IPADDR, servers.USRV);
        const std::vector<std::string> candidates = servers.USRV;
        for (const std::string& srv : candidates) {
            if (!CheckServer(ctx, srv)) {
                return gone(srv, true);
            }
            if (!MapDevice(ctx, srv, e.share, e.domain, e.user, e.password, e.target)) {
                report.ConnectFailed(e.share, srv, true);
            }
        }
        return std::nullopt;
    };
    const WalkEnd end = WalkShareSections(ctx, report, request, ShareAction::Connect, connect);
    if (end.code) {
        return *end.code;
    }
    // The last section named no share, or there is no file: the built-in shares.
    if (!end.last.sharefound) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            pelmar_default(ctx, rs, report, request, end.last.domain, ShareAction::Connect);
        }
    }
    report.Close();
    return kExitOk;
}

}  // namespace

// The window tries the built-in shares once; the unattended run kUnattendedTries times.
int okbtn(Context& ctx, RunState& rs, const RunRequest& request, Ui& main_window) {
    WindowReport report(ctx, main_window);
    return Connect(ctx, rs, rs.servers, report, check_credentials(request.user, request.password),
                   request, 1);
}

int okbtn_nowindow(Context& ctx, RunState& rs, const RunRequest& request) {
    ConsoleReport report(ctx);
    ServerLists own;  // the console run keeps server lists of its own
    return Connect(ctx, rs, own, report, CredentialCheck{true, ""}, request, kUnattendedTries);
}

}  // namespace pelmar
