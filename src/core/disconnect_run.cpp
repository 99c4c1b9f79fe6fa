#include "default_shares.h"
#include "logon_defaults.h"
#include "net_command.h"
#include "runs.h"
#include "settings_reader.h"
#include "text.h"

namespace pelmar {
namespace {

// One disconnect run over the values `v`; `window` is null for the console variant.
int Disconnect(Context& ctx, RunState& rs, SectionValues& v, Ui* window, const std::string& fuser,
               const std::string& fpasswd, std::string server, std::string file) {
    ctx.log.PrintDebug("unshare");
    v.sharefound = false;
    if (!file.empty()) {
        ctx.log.PrintInfo(Format("load settings from file: %s", {file}));
        std::optional<SettingsDocument> cfg = ReadSettings(ctx, file);
        if (!cfg) {
            return kExitFatal;
        }
        // The domain is read before the sections are listed: a file without [Default] gains
        // that section here, and the walk then names it in a debug line.
        v.ddomain = cfg->Value("Default", "Domain");
        for (const std::string& sec : cfg->SectionNames()) {
            if (!IsShareSection(ctx, sec, true)) {
                continue;
            }
            const ShareEntry e = GetKeys(ctx, *cfg, sec, fuser, fpasswd, v.ddomain);
            v.domain = e.domain;
            v.share = e.share;
            v.target = e.target;
            v.sharefound = e.sharefound;
            server = e.server;
            const char* failed = "umount from Share: %s on Server: %s nicht möglich.";
            if (server.empty()) {
                collect_servers(ctx, v.IPADDR, v.USRV);
                const std::vector<std::string> servers = v.USRV;
                for (const std::string& srv : servers) {
                    if (!UnshareDevice(ctx, v.target)) {
                        ctx.log.PrintDebug(Format(failed, {v.share, srv}));
                    }
                }
            } else if (!UnshareDevice(ctx, v.target)) {
                ctx.log.PrintDebug(Format(failed, {v.share, server}));
            }
        }
        file = kPelmarDefaultMarker;
    }
    if (v.sharefound) {
        if (window != nullptr) {
            window->CloseWindow();
        }
        return kExitOk;
    }
    if (window != nullptr) {
        return pelmar_default(ctx, rs, *window, file, server, v.domain, fuser, fpasswd, v.target,
                              "", "unshare");
    }
    return pelmar_default_nowindow(ctx, rs, file, server, v.domain, fuser, fpasswd, v.target, "",
                                   "unshare")
        .value_or(kExitOk);
}

}  // namespace

int unshare(Context& ctx, RunState& rs, const std::string& fuser, const std::string& fpasswd,
            std::string server, std::string file, Ui& main_window) {
    SectionValues local;  // the window variant keeps the run's values to itself
    return Disconnect(ctx, rs, local, &main_window, fuser, fpasswd, std::move(server),
                      std::move(file));
}

int unshare_nowindow(Context& ctx, RunState& rs, const std::string& fuser,
                     const std::string& fpasswd, std::string server, std::string file) {
    return Disconnect(ctx, rs, rs.run, nullptr, fuser, fpasswd, std::move(server), std::move(file));
}

}  // namespace pelmar
