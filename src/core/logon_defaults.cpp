#include "logon_defaults.h"

#include "build_config.h"
#include "settings_reader.h"
#include "settings_search.h"
#include "text.h"

namespace pelmar {
namespace {

enum class FoundAs { None, AsWritten, LowerCase };

struct Found {
    std::string value;
    FoundAs as = FoundAs::None;
};

// Reads an alias in [Default], then [default], then its lower-case form in both.
Found ReadFourPlaces(SettingsDocument& cfg, const std::string& alias) {
    const std::string lower = ToLower(alias);
    const std::pair<const char*, const std::string*> places[] = {
        {"Default", &alias}, {"default", &alias}, {"Default", &lower}, {"default", &lower}};
    for (size_t i = 0; i < 4; ++i) {
        std::string value = cfg.Value(places[i].first, *places[i].second);
        if (!value.empty()) {
            return {value, i < 2 ? FoundAs::AsWritten : FoundAs::LowerCase};
        }
    }
    return {};
}

std::string FindUser(Context& ctx, SettingsDocument& cfg) {
    for (const std::string alias : {"User", "UserName", "Benutzer", "Username"}) {
        const std::string lower = ToLower(alias);
        ctx.log.PrintDevDebug(Format("Search for Default and key: %s ", {alias}));
        std::string value = cfg.Value("Default", alias);
        if (value.empty()) {
            ctx.log.PrintDevDebug(Format("Search for default and key: %s ", {alias}));
            value = cfg.Value("default", alias);
        }
        if (value.empty()) {
            ctx.log.PrintDevDebug(Format("Search for Default and key: %s ", {lower}));
            value = cfg.Value("Default", lower);
            ctx.log.PrintDevDebug(Format("Search for key: %s ", {lower}));
        }
        if (value.empty()) {
            ctx.log.PrintDevDebug(Format("Search for default and key: %s ", {lower}));
            value = cfg.Value("default", lower);
            ctx.log.PrintDevDebug(Format("Search for key: %s ", {lower}));
        }
        if (!value.empty()) {
            ctx.log.PrintDevDebug(Format("Default User: %s", {value}));
            return value;
        }
    }
    return "";
}

Found FindAlias(Context& ctx, SettingsDocument& cfg, std::initializer_list<const char*> aliases) {
    for (const std::string alias : aliases) {
        ctx.log.PrintDevDebug(Format("Search for key: %s ", {alias}));
        Found found = ReadFourPlaces(cfg, alias);
        if (found.as != FoundAs::None) {
            return found;
        }
    }
    return {};
}

}  // namespace

std::optional<LogonDefaults> GetDefaults(Context& ctx) {
    LogonDefaults d;
    d.file = Get_file(ctx);
    std::string server;
    if (d.file.empty()) {
        ctx.log.PrintDebug("no settings found.");
    } else {
        ctx.log.PrintInfo(Format("Filename is: %s", {d.file}));
        std::optional<SettingsDocument> cfg = ReadSettings(ctx, d.file);
        if (!cfg) {
            return std::nullopt;
        }
        d.duser = FindUser(ctx, *cfg);

        const Found srv = FindAlias(ctx, *cfg, {"Server", "ServerName", "Srv"});
        if (srv.as == FoundAs::AsWritten) {
            ctx.log.PrintDevDebug(Format("Default Server: %s", {srv.value}));
        } else if (srv.as == FoundAs::LowerCase) {
            ctx.log.PrintDebug(Format("Default Server: %s", {srv.value}));
        }
        server = srv.value;

        const Found pass =
            FindAlias(ctx, *cfg, {"Password", "Pass", "Passwd", "Kennwort", "Passwort"});
        if (pass.as != FoundAs::None) {
            d.dpass = pass.value;
            ctx.log.PrintDevDebug(Format("Default Password: %s", {""}));
        }
    }
    d.dserver = server.empty() ? build::kDefaultServer : server;
    return d;
}

ShareEntry GetKeys(Context& ctx, SettingsDocument& cfg, const std::string& Section,
                   const std::string& fuser, const std::string& fpasswd,
                   const std::string& ddomain) {
    ShareEntry e;
    // Keys are visited in file order, so when two keys set the same field (two aliases, or
    // one name in two letter cases) the one written last wins.
    for (const auto& [name, value] : cfg.AllKeys(Section)) {
        const std::string key = ToLower(name);
        const std::string lower = ToLower(value);
        if (key == "domain") {
            ctx.log.PrintDevDebug(Format("set domain to %s\n", {value}));
            e.domain = value;
        } else if (key == "share" || key == "freigabe") {
            ctx.log.PrintDevDebug(Format("set share to %s\n", {value}));
            e.share = lower;
        } else if (key == "target" || key == "laufwerk") {
            ctx.log.PrintDevDebug(Format("set target to %s\n", {value}));
            e.target = lower;
        } else if (key == "targetathome") {
            ctx.log.PrintDebug(Format("set TargetAtHome to %s\n", {value}));
            e.targetathome = lower;
        } else if (key == "user" || key == "username" || key == "benuzter" ||
                   key == "benuztername") {
            ctx.log.PrintDevDebug(Format("set user to %s\n", {value}));
            e.user = lower;
        } else if (key == "server" || key == "srv" || key == "servername") {
            ctx.log.PrintDevDebug(Format("Setze server to %s\n", {value}));
            e.server = lower;
        } else if (key == "password") {
            ctx.log.PrintDevDebug(Format("Set password to ....%s\n", {""}));
            e.password = value;
        } else if (key == "pass" || key == "passwd") {
            ctx.log.PrintDevDebug(Format("Setze passwort ....%s\n", {""}));
            e.password = value;
        } else if (key == "passwort") {
            ctx.log.PrintDevDebug(Format("Setze passwort .....%s\n", {""}));
            e.password = value;
        }
    }
    if (e.targetathome.empty()) {
        e.targetathome = "true";
    }
    if (e.domain.empty()) {
        e.domain = ddomain;
    }
    if (e.domain.empty()) {
        e.domain = build::kDefaultDomain;
        ctx.log.PrintDebug(Format("Verwende domain: %s\n", {e.domain}));
    }
    if (e.user.empty()) {
        ctx.log.PrintInfo(Format("Verwende Benutzername von Eingabefeld, Username: %s\n", {fuser}));
        e.user = fuser;
    }
    if (e.password.empty()) {
        e.password = fpasswd;
    }
    if (e.share == "home") {
        e.share = e.user;
    }
    e.sharefound = !e.share.empty();
    return e;
}

}  // namespace pelmar
