/*
 * Reads the logon defaults (user, server, password) from the default section, reads each share
 * section's keys into a ShareEntry, and words the info lines for values tainted by a password.
 * GetDefaults finds the file, and LoadDefaults reads it through ReadDefaults, which tries each
 * alias in four places. GetKeys maps keys through the alias table to share fields and fills empty
 * fields from the caller's texts and built-in values. TaintText serves both paths, so both give
 * the same message.
 */
#include "logon_defaults.h"

#include "build_config.h"
#include "secrets.h"
#include "settings_reader.h"
#include "settings_search.h"
#include "text.h"

namespace pelmar {
namespace {

// Pairs a closing quote with its name for the remedy text; any other quote leads to the
// trailing-backslash remedy.
const char* const kQuoteNames[][2] = {{"`", "den schließenden Backtick"},
                                      {"\"\"\"", "die schließenden \"\"\""}};

}  // namespace

std::string TaintText(const std::string& section, const std::string& key, const ValueTaint& taint) {
    const std::string head = Format("[%s]: der Wert von „%s“ ", {section, key});
    if (taint.isPassword) {
        return head +
               "ist zugleich ein Kennwort (ein Kennwort verweist darauf) und wird nicht "
               "verwendet";
    }
    if (taint.passwordLine == 0) {
        return head +
               Format("verweist auf das Kennwort „%s“ und wird nicht verwendet", {taint.key});
    }
    std::string remedy = "\\ am Zeilenende entfernen";
    for (const auto& [quote, name] : kQuoteNames) {
        if (taint.quote == quote) {
            remedy = std::string(name) + " setzen";
        }
    }
    const std::string line = std::to_string(taint.passwordLine);
    // A differing key means the line was taken in by the key this value refers to, not by this
    // key.
    if (taint.key != key) {
        return head + Format("verweist auf „%s“, dessen Wert Zeile %s aufnimmt – %s",
                             {taint.key, line, remedy});
    }
    return head + Format("nimmt Zeile %s auf – %s", {line, remedy});
}

// A tainted value is dropped with an info line only for keys that are not password keys; a
// password key returns its value even when tainted.
std::string DefaultsValue(Context& ctx, SettingsDocument& cfg, const std::string& section,
                          const std::string& key) {
    std::optional<ValueTaint> taint;
    std::string value = cfg.Value(section, key, &taint);
    if (taint && !IsPasswordKey(key)) {
        ctx.log.PrintInfo(TaintText(section, key, *taint));
        return "";
    }
    return value;
}

namespace {

enum class FoundAs { None, AsWritten, LowerCase };

struct Found {
    std::string value;
    FoundAs as = FoundAs::None;
    KeyOrigin from;
};

// Reads an alias in [Default], then [default], then its lower-case form in both. A value that
// took in a password line, or reaches a password through a reference, counts as empty (with
// an info line); a password's own value is used as written.
Found ReadFourPlaces(Context& ctx, SettingsDocument& cfg, const std::string& alias) {
    const std::string lower = ToLower(alias);
    const std::pair<const char*, const std::string*> places[] = {
        {"Default", &alias}, {"default", &alias}, {"Default", &lower}, {"default", &lower}};
    // The first two places use the alias as written, the last two its lower-case form; for an
    // alias already in lower case, the last two repeat the first two.
    for (size_t i = 0; i < 4; ++i) {
        ctx.log.PrintDevDebug(
            Format("Search for %s and key: %s ", {places[i].first, *places[i].second}));
        std::string value = DefaultsValue(ctx, cfg, places[i].first, *places[i].second);
        // An empty value, including a dropped tainted one, counts as absent, so the search moves
        // on.
        if (!value.empty()) {
            return {value,
                    i < 2 ? FoundAs::AsWritten : FoundAs::LowerCase,
                    {places[i].first, *places[i].second}};
        }
    }
    return {};
}

Found FindAlias(Context& ctx, SettingsDocument& cfg, std::initializer_list<const char*> aliases) {
    // Aliases are tried in order, so the first alias found in any of its four places wins over all
    // later aliases.
    for (const std::string alias : aliases) {
        Found found = ReadFourPlaces(ctx, cfg, alias);
        if (found.as != FoundAs::None) {
            return found;
        }
    }
    return {};
}

}  // namespace

LogonDefaults ReadDefaults(Context& ctx, SettingsDocument& cfg) {
    LogonDefaults d;
    const Found user = FindAlias(ctx, cfg, {"User", "UserName", "Benutzer", "Username"});
    if (user.as != FoundAs::None) {
        ctx.log.PrintDevDebug(Format("Default User: %s", {user.value}));
    }
    d.duser = user.value;
    d.duserFrom = user.from;

    const Found srv = FindAlias(ctx, cfg, {"Server", "ServerName", "Srv"});
    // A server found as written is logged at developer level, which this build does not write; one
    // found in lower case is logged at debug level.
    if (srv.as == FoundAs::AsWritten) {
        ctx.log.PrintDevDebug(Format("Default Server: %s", {srv.value}));
    } else if (srv.as == FoundAs::LowerCase) {
        ctx.log.PrintDebug(Format("Default Server: %s", {srv.value}));
    }
    d.dserver = srv.value;
    d.dserverFrom = srv.from;

    const Found pass = FindAlias(ctx, cfg, {"Password", "Pass", "Passwd", "Kennwort", "Passwort"});
    if (pass.as != FoundAs::None) {
        d.dpass = pass.value;
        d.dpassFrom = pass.from;
        // The password line carries an empty value, so the password never reaches the log.
        ctx.log.PrintDevDebug(Format("Default Password: %s", {""}));
    }
    return d;
}

std::optional<LogonDefaults> GetDefaults(Context& ctx) {
    const std::string file = Get_file(ctx);
    if (file.empty()) {
        ctx.log.PrintDebug("no settings found.");
    } else {
        ctx.log.PrintInfo(Format("Filename is: %s", {file}));
    }
    return LoadDefaults(ctx, file);
}

// Returns nullopt only when a file is named but cannot be read. With no file, the result holds the
// built-in server and an empty user and password.
std::optional<LogonDefaults> LoadDefaults(Context& ctx, const std::string& file) {
    LogonDefaults d;
    if (!file.empty()) {
        std::optional<SettingsDocument> cfg = ReadSettings(ctx, file);
        if (!cfg) {
            return std::nullopt;
        }
        d = ReadDefaults(ctx, *cfg);
    }
    d.file = file;
    // Only the server falls back to a built-in value; user and password stay empty.
    if (d.dserver.empty()) {
        d.dserver = build::kDefaultServer;
    }
    return d;
}

// An unknown key gives an empty field name, which matches no branch in GetKeys, so the key is
// ignored.
std::string ShareKeyField(const std::string& key) {
    for (const auto& [alias, field] : ShareKeyAliases()) {
        if (alias == key) {
            return field;
        }
    }
    return "";
}

const std::vector<std::pair<std::string, std::string>>& ShareKeyAliases() {
    static const std::vector<std::pair<std::string, std::string>> aliases = {
        {"domain", "domain"},     {"share", "share"},       {"freigabe", "share"},
        {"target", "target"},     {"laufwerk", "target"},   {"targetathome", "targetathome"},
        {"user", "user"},         {"username", "user"},     {"benuzter", "user"},
        {"benuztername", "user"}, {"server", "server"},     {"srv", "server"},
        {"servername", "server"}, {"password", "password"}, {"pass", "password"},
        {"passwd", "password"},   {"passwort", "password"}};
    return aliases;
}

ShareEntry GetKeys(Context& ctx, SettingsDocument& cfg, const std::string& Section,
                   const std::string& fuser, const std::string& fpasswd,
                   const std::string& ddomain) {
    ShareEntry e;
    bool shareTainted = false;
    // Keys are visited in the order of their first appearance (a repeated key keeps its
    // place and takes its last value), so when two keys set the same field (two aliases, or
    // one name in two letter cases) the one that first appears later wins: share = erste,
    // freigabe = zweite, share = dritte gives "zweite".
    for (const SettingsKey& k : cfg.Section(Section).keys) {
        // Key names match in any letter case. Most values are stored in lower case; domain and
        // password keep their case.
        const std::string key = ToLower(k.name);
        const std::string field = ShareKeyField(key);
        // A value that took in a password line, or that a password of [default] refers to, is
        // never used, nor shown: the section is refused, and the value is not taken (not even
        // as the built-in shares' domain).
        if (k.passwordLine != 0 || (k.secret && field != "password")) {
            // Only the first tainted key of the section is worded as the reason for refusal.
            if (e.refused.empty()) {
                e.refused = TaintText(Section, k.name,
                                      {k.name, k.passwordLine, std::string(k.quote), k.secret});
            }
            // A tainted share still counts as a share found, so the built-in shares do not take
            // its place.
            shareTainted = shareTainted || field == "share";
            continue;
        }
        const std::string& value = k.value;
        const std::string lower = ToLower(value);
        if (field == "domain") {
            ctx.log.PrintDevDebug(Format("set domain to %s\n", {value}));
            e.domain = value;
        } else if (field == "share") {
            ctx.log.PrintDevDebug(Format("set share to %s\n", {value}));
            e.share = lower;
        } else if (field == "target") {
            ctx.log.PrintDevDebug(Format("set target to %s\n", {value}));
            e.target = lower;
        } else if (field == "targetathome") {
            ctx.log.PrintDebug(Format("set TargetAtHome to %s\n", {value}));
            e.targetathome = lower;
        } else if (field == "user") {
            ctx.log.PrintDevDebug(Format("set user to %s\n", {value}));
            e.user = lower;
        } else if (field == "server") {
            ctx.log.PrintDevDebug(Format("Setze server to %s\n", {value}));
            e.server = lower;
        } else if (field == "password") {
            ctx.log.PrintDevDebug(key == "password"   ? "Set password to ....\n"
                                  : key == "passwort" ? "Setze passwort .....\n"
                                                      : "Setze passwort ....\n");
            e.password = value;
        }
    }
    if (e.targetathome.empty()) {
        e.targetathome = "true";
    }
    // The domain comes from the section, then from the caller's ddomain, then from the build's
    // default.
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
    // Runs after the user fallback, so share = home becomes the section's lower-cased user or,
    // failing that, the entry field's user as typed.
    if (e.share == "home") {
        e.share = e.user;
    }
    e.sharefound = !e.share.empty() || shareTainted;
    return e;
}

}  // namespace pelmar
