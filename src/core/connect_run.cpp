#include "build_config.h"
#include "credentials.h"
#include "default_shares.h"
#include "logon_defaults.h"
#include "net_command.h"
#include "runs.h"
#include "server.h"
#include "settings_reader.h"
#include "text.h"

namespace pelmar {
namespace {

constexpr const char* kConnectFailed =
    "Freigabe: %s am Server: %s nicht verbunden, evtl. Benutzer oder Passwort falsch!";
constexpr const char* kServerGone = "Server %s ist nicht verfügbar!";

// One connect run. `v` is the process-wide section state for the window variant and the
// run's own for the console variant; `window` is null for the console variant.
int Connect(Context& ctx, RunState& rs, SectionValues& v, Ui* window, const std::string& fuser,
            const std::string& fpasswd, std::string server, std::string file) {
    const auto msgError = [&](const std::string& msg) {
        window->MessageBox(msg, "Fehler", kMbIconError);
    };
    const auto close = [&] {
        if (window != nullptr) {
            window->CloseWindow();
        }
    };

    if (window != nullptr) {
        rs.check = false;
        v.sharefound = false;
        v.server_connect = CheckServer(ctx, server);
        const CredentialCheck cc = check_credentials(fuser, fpasswd);
        rs.check = cc.ok;
        v.msg = cc.msg;
        if (!v.server_connect) {
            v.msg = Format("Server %s nicht verfügbar!", {server});
        }
        if (!rs.check || !v.server_connect) {
            ctx.log.PrintInfo(v.msg);
            msgError(v.msg);
            close();
            return kExitOk;
        }
    } else if (!CheckServer(ctx, server)) {
        ctx.log.PrintInfo(Format("Server %s nicht verfügbar!", {server}));
        return kExitOk;
    }

    if (!file.empty()) {
        ctx.log.PrintInfo(Format("load settings from file: %s", {file}));
        std::optional<SettingsDocument> cfg = ReadSettings(ctx, file);
        if (!cfg) {
            return kExitFatal;
        }
        const std::vector<std::string> sections = cfg->SectionNames();
        v.ddomain = cfg->Value("Default", "Domain");
        for (const std::string& sec : sections) {
            if (!IsShareSection(ctx, sec, false)) {
                continue;
            }
            const ShareEntry e = GetKeys(ctx, *cfg, sec, fuser, fpasswd, v.ddomain);
            v.domain = e.domain;
            v.share = e.share;
            v.target = e.target;
            v.user = e.user;
            v.password = e.password;
            v.sharefound = e.sharefound;
            server = e.server;

            if (server.empty()) {
                collect_servers(ctx, v.IPADDR, v.USRV);
                const std::vector<std::string> servers = v.USRV;
                for (const std::string& srv : servers) {
                    v.server_connect = CheckServer(ctx, srv);
                    if (!v.server_connect) {
                        const std::string msg = Format(kServerGone, {srv});
                        if (window != nullptr) {
                            msgError(msg);
                            ctx.log.PrintInfo(Format("Server: %s, nicht verfügbar!", {srv}));
                            close();
                        } else {
                            ctx.log.PrintInfo(msg);
                        }
                        return NOSERVER;
                    }
                    if (!MapDevice(ctx, srv, v.share, v.domain, v.user, v.password, v.target)) {
                        const std::string msg = Format(kConnectFailed, {v.share, srv});
                        if (window != nullptr) {
                            ctx.log.PrintDevDebug(Format(
                                "kann share: %s, nicht mit gvfs-mount einhängen.", {v.share}));
                            msgError(msg);
                        } else {
                            ctx.log.PrintInfo(msg);
                        }
                    }
                }
            } else {
                v.server_connect = CheckServer(ctx, server);
                if (!v.server_connect) {
                    const std::string msg = Format(kServerGone, {server});
                    if (window != nullptr) {
                        msgError(msg);
                    }
                    ctx.log.PrintInfo(msg);
                    close();
                    return NOSERVER;
                }
                if (!MapDevice(ctx, server, v.share, v.domain, v.user, v.password, v.target)) {
                    const std::string msg = Format(kConnectFailed, {v.share, server});
                    ctx.log.PrintDebug(msg);
                    if (window != nullptr) {
                        msgError(msg);
                    }
                }
            }
        }
        file = kPelmarDefaultMarker;
    }

    if (v.sharefound) {
        close();
        return kExitOk;
    }

    if (window != nullptr) {
        return pelmar_default(ctx, rs, *window, file, server, v.domain, fuser, fpasswd, v.target,
                              v.Shares[0], "mapshare");
    }
    for (const std::string& share : v.Shares) {
        if (const std::optional<int> code = pelmar_default_nowindow(
                ctx, rs, file, server, v.domain, fuser, fpasswd, v.target, share, "mapshare")) {
            return *code;
        }
    }
    return kExitOk;
}

}  // namespace

bool IsLinuxSection(const std::string& sec, std::string& parts) {
    const size_t dash = sec.find('-');
    if (dash == std::string::npos) {
        return false;
    }
    const std::string first = sec.substr(0, dash);
    const std::string second = sec.substr(dash + 1);
    if (ToLower(second).find("lin") == std::string::npos) {
        return false;
    }
    parts = "[" + first + " " + second + "]";
    return true;
}

bool IsShareSection(Context& ctx, const std::string& sec, bool nameDefaults) {
    if (sec == "Default" || sec == "DEFAULT") {
        if (nameDefaults) {
            ctx.log.PrintDebug(sec);
        }
        return false;
    }
    std::string parts;
    if (IsLinuxSection(sec, parts)) {
        ctx.log.PrintDebug(Format("Linux Section: %s\n", {parts}));
        return false;
    }
    return true;
}

int okbtn(Context& ctx, RunState& rs, const std::string& fuser, const std::string& fpasswd,
          std::string server, std::string file, Ui& main_window) {
    return Connect(ctx, rs, rs.run, &main_window, fuser, fpasswd, std::move(server),
                   std::move(file));
}

int okbtn_nowindow(Context& ctx, RunState& rs, const std::string& fuser, const std::string& fpasswd,
                   std::string server, std::string file) {
    SectionValues local;  // the console run works on values of its own
    return Connect(ctx, rs, local, nullptr, fuser, fpasswd, std::move(server), std::move(file));
}

}  // namespace pelmar
