#include "default_shares.h"

#include <algorithm>

#include "build_config.h"
#include "net_command.h"
#include "server.h"
#include "text.h"

namespace pelmar {
namespace {

struct BuiltinShare {
    const char* share;
    const char* target;
    bool RunState::*connected;
};

constexpr BuiltinShare kBuiltinShares[] = {
    {"pgm", "p:", &RunState::pgm_conn},
    {"homes", "h:", &RunState::homes_conn},
    {"tausch", "t:", &RunState::tausch_conn},
};

void AddOnce(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(value);
    }
}

// Shared by both variants; `window` is null for the console variant. Returns the exit code
// where the routine ends the process.
std::optional<int> DefaultShares(Context& ctx, RunState& rs, Ui* window, const std::string& file,
                                 std::string domain, const std::string& fuser,
                                 const std::string& fpasswd, const std::string& action) {
    SectionValues& v = rs.run;
    ctx.log.PrintDebug("pelmar_default");
    for (size_t i = 0; i < 3; ++i) {
        v.Shares[i] = kBuiltinShares[i].share;
    }
    const auto finish = [&]() -> std::optional<int> {
        if (window == nullptr) {
            return std::nullopt;
        }
        window->CloseWindow();
        return kExitOk;
    };
    if (!file.empty() && file != kPelmarDefaultMarker) {
        return finish();
    }
    if (action == "unshare") {
        for (const BuiltinShare& b : kBuiltinShares) {
            v.msg = Format("Trenne Laufwerk: %s\n", {b.target});
            ctx.log.PrintDebug(v.msg);
            UnshareDevice(ctx, b.target);
        }
        if (window != nullptr) {
            window->CloseWindow();
        }
        return kExitOk;
    }
    ctx.log.PrintInfo("Using Vandoria(R) defaults: pgm, homes, tausch");
    collect_servers(ctx, v.IPADDR, v.USRV, true);
    if (domain.empty()) {
        domain = build::kDefaultDomain;
    }
    const std::vector<std::string> servers = v.USRV;
    for (const std::string& srv : servers) {
        for (size_t i = 0; i < 3; ++i) {
            const BuiltinShare& b = kBuiltinShares[i];
            const std::string& share = v.Shares[i];
            ctx.log.PrintInfo(Format("Verbinde mit Share: %s an Server: %s\n", {share, srv}));
            if (rs.*(b.connected)) {
                continue;
            }
            if (check_drive(ctx, b.target)) {
                rs.state = MapDevice(ctx, srv, share, domain, fuser, fpasswd, b.target);
                if (rs.state) {
                    rs.*(b.connected) = true;
                }
            } else {
                v.msg = Format("Laufwerk %s ist in Benutzung!", {b.target});
                ctx.log.PrintInfo(v.msg);
                if (window != nullptr) {
                    window->MessageBox(v.msg, "Fehler", kMbIconError);
                }
            }
        }
    }
    return finish();
}

}  // namespace

void collect_servers(Context& ctx, std::vector<std::string>& IPADDR, std::vector<std::string>& USRV,
                     bool announce) {
    for (size_t position = 0; position < build::kServers.size(); ++position) {
        const std::string srv = build::kServers[position];
        if (announce) {
            ctx.log.PrintDebug(srv);
        }
        if (!CheckServer(ctx, srv)) {
            continue;
        }
        const std::string ip = AddressText(GetServerIP(ctx, srv));
        AddOnce(IPADDR, ip);
        if (position == 0) {
            AddOnce(USRV, srv);
        }
    }
}

int pelmar_default(Context& ctx, RunState& rs, Ui& main_window, std::string file,
                   const std::string& /*server*/, std::string domain, const std::string& fuser,
                   const std::string& fpasswd, const std::string& /*target*/,
                   const std::string& /*share*/, const std::string& action) {
    return DefaultShares(ctx, rs, &main_window, file, std::move(domain), fuser, fpasswd, action)
        .value_or(kExitOk);
}

std::optional<int> pelmar_default_nowindow(Context& ctx, RunState& rs, std::string file,
                                           const std::string& /*server*/, std::string domain,
                                           const std::string& fuser, const std::string& fpasswd,
                                           const std::string& /*target*/,
                                           const std::string& /*share*/,
                                           const std::string& action) {
    return DefaultShares(ctx, rs, nullptr, file, std::move(domain), fuser, fpasswd, action);
}

}  // namespace pelmar
