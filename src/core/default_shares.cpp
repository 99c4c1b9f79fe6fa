/*
 * Connects or disconnects the three built-in shares and finds which candidate servers answer.
 * collect_servers fills the IPADDR and USRV lists, either in the RunState or in a caller's own
 * ServerLists. pelmar_default writes the share names into rs.Shares and maps each share on each
 * server in USRV. It records each success in a RunState flag, so a later call skips the shares
 * already mapped.
 */
#include "default_shares.h"

#include <algorithm>
#include <array>

#include "build_config.h"
#include "net_command.h"
#include "server.h"
#include "text.h"

namespace pelmar {
namespace {

struct BuiltinShare {
    const char* share;
    const char* target;
    // Points at the RunState flag that marks this share as mapped; repeated tries read and set it.
    bool RunState::*connected;
};

constexpr std::array<BuiltinShare, 3> kBuiltinShares = {{
    {"pgm", "p:", &RunState::pgm_conn},
    {"homes", "h:", &RunState::homes_conn},
    {"tausch", "t:", &RunState::tausch_conn},
}};

// A linear search keeps each list in first-seen order without duplicates.
void AddOnce(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(value);
    }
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
        // Only the first candidate's name can enter USRV, and only when it passes CheckServer;
        // otherwise USRV keeps what it held before, which may be nothing.
        if (position == 0) {
            AddOnce(USRV, srv);
        }
    }
}

void pelmar_default(Context& ctx, RunState& rs, RunReport& report, const RunRequest& request,
                    std::string domain, ShareAction action) {
    ctx.log.PrintDebug("pelmar_default");
    for (size_t i = 0; i < kBuiltinShares.size(); ++i) {
        rs.Shares[i] = kBuiltinShares[i].share;
    }
    // Disconnecting needs no server or domain: it unmaps the three drive letters and closes the
    // report itself.
    if (action == ShareAction::Disconnect) {
        for (const BuiltinShare& b : kBuiltinShares) {
            ctx.log.PrintDebug(Format("Trenne Laufwerk: %s\n", {b.target}));
            UnshareDevice(ctx, b.target);
        }
        report.Close();
        return;
    }
    if (ctx.observer != nullptr) {
        ctx.observer->BuiltinShares();
    }
    ctx.log.PrintInfo("Using Vandoria(R) defaults: pgm, homes, tausch");
    collect_servers(ctx, rs.servers.IPADDR, rs.servers.USRV, true);
    if (domain.empty()) {
        domain = build::kDefaultDomain;
    }
    const std::vector<std::string> servers = rs.servers.USRV;
    for (const std::string& srv : servers) {
        for (size_t i = 0; i < kBuiltinShares.size(); ++i) {
            const BuiltinShare& b = kBuiltinShares[i];
            const std::string& share = rs.Shares[i];
            ctx.log.PrintInfo(Format("Verbinde mit Share: %s an Server: %s\n", {share, srv}));
            // A share already mapped is skipped, although its connect line above is still logged.
            if (rs.*(b.connected)) {
                continue;
            }
            // A drive in use is reported and left unmapped; its flag stays false, so the next try
            // checks it again.
            if (!check_drive(ctx, b.target)) {
                report.DriveInUse(Format("Laufwerk %s ist in Benutzung!", {b.target}));
            } else if (MapDevice(ctx, srv, share, domain, request.user, request.password,
                                 b.target)) {
                rs.*(b.connected) = true;
            }
        }
    }
}

}  // namespace pelmar
