/*
 * Implements the pelmar-check tool. RunCheck parses -json, -netz and at most one file name.
 * BuildCheckReport finds and reads the settings file, records its encoding and line endings, and
 * drives a Checker that fills the report: the defaults first, then each section, then optional
 * server lookups, each step adding findings. Findings are sorted by line with line-less ones last.
 * An exit code is chosen from unresolved servers and findings, and the report is rendered as
 * German text or as a JSON object.
 */
#include "check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

#include "build_config.h"
#include "logon_defaults.h"
#include "net_command.h"
#include "section_walk.h"
#include "server.h"
#include "settings_reader.h"
#include "settings_search.h"
#include "text.h"

namespace pelmar {
namespace {

constexpr const char* kUsage =
    "Aufruf: pelmar-check [-json] [-netz] [DATEI]\n"
    "  DATEI   die zu prüfende Einstellungsdatei; ohne: die Datei, die pelmar.exe in\n"
    "          diesem Ordner finden würde\n"
    "  -json   der Bericht als ein JSON-Objekt\n"
    "  -netz   die genannten Server auflösen\n";

// Maps a field name to the German phrase used in the duplicate-key finding. An unknown field gives
// an empty phrase.
const char* FieldName(const std::string& field) {
    static const std::map<std::string, const char*> names = {
        {"share", "die Freigabe"},       {"target", "das Laufwerk"}, {"user", "den Benutzernamen"},
        {"password", "das Kennwort"},    {"server", "den Server"},   {"domain", "die Domäne"},
        {"targetathome", "TargetAtHome"}};
    const auto it = names.find(field);
    return it == names.end() ? "" : it->second;
}

// Edit distance (Levenshtein) over bytes, kept in a single row: row[j] is the distance between the
// first i bytes of a and the first j of b. diagonal holds the old row[j-1] before it is
// overwritten. "pasword" against "password" gives 1.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The key a person most likely meant by an unknown share-section key; "" when none is close.
std::string MeantKey(const std::string& key) {
    // These German keys are answered directly, before any distance is computed.
    static const std::map<std::string, std::string> traps = {
        {"benutzer", "user"}, {"benutzername", "username"}, {"kennwort", "password"}};
    if (const auto it = traps.find(key); it != traps.end()) {
        return it->second;
    }
    std::string best;
    // Starting at 3 lets only aliases at distance 0 to 2 qualify. A tie does not replace the
    // earlier alias, so the first alias at the smallest distance wins.
    size_t bestDistance = 3;
    for (const auto& [alias, field] : ShareKeyAliases()) {
        const size_t d = EditDistance(key, alias);
        if (d < bestDistance) {
            best = alias;
            bestDistance = d;
        }
    }
    return best;
}

bool IsPasswordField(const std::string& key) {
    // Both checks run on the lowercased key, so any spelling of "Kennwort" counts, as does any
    // alias that maps to password.
    return ShareKeyField(ToLower(key)) == "password" || ToLower(key) == "kennwort";
}

// True only for an ASCII letter followed by ':' and nothing else. "t:" and "T:" pass; "t:\" and
// "tt:" fail.
bool IsDriveLetter(const std::string& target) {
    return target.size() == 2 && target[1] == ':' &&
           ((target[0] >= 'a' && target[0] <= 'z') || (target[0] >= 'A' && target[0] <= 'Z'));
}

std::string Quoted(const std::string& text) {
    return "„" + text + "“";
}

// Fills the report it was given. Defaults and Sections append servers to servers_, and Resolve
// reads that list, so Resolve must come last.
class Checker {
  public:
    Checker(Context& ctx, CheckReport& r) : ctx_(ctx), r_(r) {}

    void Defaults(SettingsDocument& cfg);
    void Sections(SettingsDocument& cfg, const LogonDefaults& d);
    void Resolve();

  private:
    void Add(int line, const std::string& section, const std::string& text) {
        r_.findings.push_back({line, line > 0 ? "" : section, text});
    }
    void DefaultsKeys(const SettingsDocument& cfg);
    void ShareKeys(const SettingsSection& section);

    Context& ctx_;
    CheckReport& r_;
    std::vector<std::string> servers_;  // the servers the file names, for -netz
};

void Checker::Defaults(SettingsDocument& cfg) {
    // The password enters the report only as "****" or empty, never as its value.
    const LogonDefaults d = ReadDefaults(ctx_, cfg);
    r_.user = {d.duser, d.duserFrom.section, d.duserFrom.key};
    r_.password = {d.dpass.empty() ? "" : "****", d.dpassFrom.section, d.dpassFrom.key};
    // An empty server or domain falls back to the built-in value with empty section and key, which
    // Origin prints as built in.
    r_.server = d.dserver.empty() ? CheckValue{build::kDefaultServer, "", ""}
                                  : CheckValue{d.dserver, d.dserverFrom.section, d.dserverFrom.key};
    const std::string domain = DefaultsValue(ctx_, cfg, "Default", "Domain");
    r_.domain = domain.empty() ? CheckValue{build::kDefaultDomain, "", ""}
                               : CheckValue{domain, "Default", "Domain"};
    // A leading '/' is flagged because net can read it as a switch. The finding points at the line
    // of the key that supplied the password, or 0 when that section or key is not found.
    if (!d.dpass.empty() && d.dpass[0] == '/') {
        const SettingsSection* s = cfg.FindSection(d.dpassFrom.section);
        const SettingsKey* k = s != nullptr ? s->Find(d.dpassFrom.key) : nullptr;
        Add(k != nullptr ? k->line : 0, d.dpassFrom.section,
            "Das Kennwort in [" + d.dpassFrom.section +
                "] beginnt mit „/“: net kann es als Schalter lesen. Ein Kennwort wählen, das "
                "nicht mit „/“ beginnt.");
    }
    // The effective default server heads the list for -netz lookups.
    servers_.push_back(r_.server.value);
    DefaultsKeys(cfg);
}

// Keys of [Default] and [default] that are never read as written, and references that name
// no key.
void Checker::DefaultsKeys(const SettingsDocument& cfg) {
    // A key that matches one of these names ignoring case is flagged when it is neither the exact
    // spelling nor, except for Domain, its all-lowercase form. So "USER" is flagged, "User" and
    // "user" are not, and "domain" is flagged.
    static const std::vector<std::string> names = {
        "User",     "UserName", "Benutzer", "Username", "Server",   "ServerName", "Srv",
        "Password", "Pass",     "Passwd",   "Kennwort", "Passwort", "Domain"};
    static const std::regex reference("%\\(([^)]+)\\)s");
    // The implicit section is a second place where a referenced key may be found.
    const SettingsSection* implicit = cfg.FindSection(SettingsDocument::kDefaultSection);
    for (const char* name : {"Default", "default"}) {
        const SettingsSection* s = cfg.FindSection(name);
        if (s == nullptr) {
            continue;
        }
        for (const SettingsKey& k : s->keys) {
            if (k.line == 0) {
                continue;
            }
            for (const std::string& n : names) {
                const bool domain = n == "Domain";
                const bool read = k.name == n || (!domain && k.name == ToLower(n));
                if (!read && ToLower(k.name) == ToLower(n)) {
                    Add(k.line, name,
                        Quoted(k.name) + " in [" + name +
                            "] wird nicht gelesen: Schlüssel der Vorgaben unterscheiden Groß- "
                            "und Kleinschreibung. " +
                            (domain ? std::string("„Domain“ (in [Default])")
                                    : Quoted(n) + " oder " + Quoted(ToLower(n))) +
                            " schreiben.");
                }
            }
            for (std::sregex_iterator m(k.value.begin(), k.value.end(), reference), end; m != end;
                 ++m) {
                const std::string target = (*m)[1];
                // A reference is reported only when neither this section nor the implicit section
                // has the key.
                if (s->Find(target) == nullptr &&
                    (implicit == nullptr || implicit->Find(target) == nullptr)) {
                    Add(k.line, name,
                        "Der Verweis " + Quoted(m->str()) + " in [" + name +
                            "] nennt keinen vorhandenen Schlüssel und bleibt als Text stehen.");
                }
            }
        }
    }
}

// Keys of a share section: unknown names, two keys for one field, references, passwords.
void Checker::ShareKeys(const SettingsSection& section) {
    // Holds the last key seen for each field, so a third key for one field is compared with the
    // second.
    std::map<std::string, const SettingsKey*> byField;
    for (const SettingsKey& k : section.keys) {
        const std::string key = ToLower(k.name);
        const std::string field = ShareKeyField(key);
        if (field.empty()) {
            // Keys starting with '#' are passed over without a finding.
            if (key[0] != '#') {
                const std::string meant = MeantKey(key);
                Add(k.line, section.name,
                    "Der Schlüssel " + Quoted(k.name) + " in [" + section.name +
                        "] ist unbekannt und wird ignoriert." +
                        (meant.empty() ? "" : " Gemeint ist wohl " + Quoted(meant) + "."));
            }
            continue;
        }
        if (const auto it = byField.find(field); it != byField.end()) {
            // The later key wins. The finding names the earlier key from byField together with
            // this one.
            Add(k.line, section.name,
                Quoted(it->second->name) + " und " + Quoted(k.name) + " setzen in [" +
                    section.name + "] beide " + FieldName(field) + "; es gilt " + Quoted(k.name) +
                    " (ein wiederholter Schlüssel behält den Platz seines ersten Auftretens). "
                    "Nur einen der beiden schreiben.");
        }
        byField[field] = &k;
        // Any value that contains both "%(" and ")s" is reported, because share sections get no
        // reference substitution.
        if (k.value.find("%(") != std::string::npos && k.value.find(")s") != std::string::npos) {
            Add(k.line, section.name,
                "Verweise wie %(name)s werden in Laufwerks-Abschnitten nicht ersetzt: " +
                    Quoted(k.name) + " geht unverändert an net. Den Wert ausschreiben.");
        }
        if (field == "password" && !k.value.empty() && k.value[0] == '/') {
            Add(k.line, section.name,
                "Das Kennwort in [" + section.name +
                    "] beginnt mit „/“: net kann es als Schalter lesen. Ein Kennwort wählen, "
                    "das nicht mit „/“ beginnt.");
        }
    }
}

void Checker::Sections(SettingsDocument& cfg, const LogonDefaults& d) {
    // The connect run lists the sections before it reads the domain (which may add [Default]).
    const std::vector<std::string> names = cfg.SectionNames();
    // Read once and passed to GetKeys for every section as the domain fallback.
    const std::string ddomain = DefaultsValue(ctx_, cfg, "Default", "Domain");
    // Keyed by lowercased drive, so "T:" and "t:" collide.
    std::map<std::string, std::pair<std::string, int>> drives;  // drive -> section, line
    int lastLine = 0;  // the line of the last share section, when it names no share
    bool anyShareSection = false;
    for (const std::string& name : names) {
        const SettingsSection* section = cfg.FindSection(name);
        // Continued values are checked in every section before any skip below. For password keys,
        // the value is left out of the finding's text.
        for (const SettingsKey& k : section->keys) {
            if (k.continued) {
                Add(k.line, name,
                    "Der Wert von " + Quoted(k.name) +
                        " endet mit „\\“ und nimmt die nächste Zeile auf" +
                        (IsPasswordField(k.name) || k.passwordLine != 0
                             ? std::string(".")
                             : " (Wert: " + Quoted(k.value) + ").") +
                        " Den „\\“ am Zeilenende entfernen, oder den Wert in `Backquotes` "
                        "setzen.");
            }
        }
        // The implicit section gets no row. A finding is made only when the section actually
        // appears in the file (line > 0).
        if (name == SettingsDocument::kDefaultSection) {
            if (section->line > 0) {
                Add(section->line, name,
                    "[DEFAULT] liefert keine Vorgaben; seine Schlüssel dienen nur als Ziel von "
                    "Verweisen. Für die Vorgaben [Default] schreiben.");
            }
            continue;
        }
        CheckRow row;
        row.section = name;
        row.line = section->line;
        std::string parts;
        // Only the exact name "Default" is skipped. "default" falls through, is connected, and
        // gets its own finding below.
        if (name == "Default") {
            row.action = "übersprungen: Vorgaben";
            r_.rows.push_back(row);
            continue;
        }
        if (IsLinuxSection(name, parts)) {
            row.action = "übersprungen: Linux-Abschnitt";
            r_.rows.push_back(row);
            // "[Tausch-linux]" means it; "[Daten-Online]" or "[Daten-Berlin]" surprises.
            if (StartsWith(ToLower(name.substr(name.find('-') + 1)), "lin")) {
                continue;
            }
            // The suggested name drops every '-', so [Daten-Berlin] becomes [DatenBerlin].
            std::string windowsName = name;
            windowsName.erase(std::remove(windowsName.begin(), windowsName.end(), '-'),
                              windowsName.end());
            Add(section->line, name,
                "[" + name +
                    "] wird übersprungen: Der Teil nach dem ersten „-“ enthält „lin“, Pelmar "
                    "hält den Abschnitt für ein Linux-Laufwerk. Soll er unter Windows verbunden "
                    "werden, den Namen ohne „-“ schreiben, z. B. [" +
                    windowsName + "].");
            continue;
        }
        // From here on the section counts as a share section for the builtin-share rule below.
        anyShareSection = true;
        ShareKeys(*section);
        const ShareEntry e = GetKeys(ctx_, cfg, name, d.duser, d.dpass, ddomain);
        // A refused section gets a row and a finding but no drive, server or command.
        if (!e.refused.empty()) {
            row.action = "nicht verbunden";
            r_.rows.push_back(row);
            Add(section->line, name,
                e.refused + ". Pelmar verbindet und trennt [" + name + "] nicht.");
            continue;
        }
        row.action = "verbinden";
        row.drive = CheckTarget(e.target);
        // A share named home shows the user name instead; share home with user u1 shows u1.
        row.share = e.share == "home" ? e.user : e.share;
        row.ownServer = !e.server.empty();
        // Without its own server the row shows the first built-in server, which the text output
        // marks as used only if it resolves.
        row.server = row.ownServer ? e.server : build::kServers[0];
        row.user = e.user;
        row.domain = e.domain;
        std::vector<std::string> args =
            MapArguments(row.server, e.share, e.domain, e.user, e.password, e.target);
        // The last argument is masked before "net" is put in front, so the report never holds that
        // value.
        args.back() = "****";
        args.insert(args.begin(), "net");
        row.command = BuildCommandLine(args);
        // Every connected row's server joins the -netz list. Resolve removes the duplicates later.
        servers_.push_back(row.server);
        if (name == "default") {
            Add(section->line, name,
                "[default] (klein geschrieben) liefert Vorgaben und wird außerdem als Laufwerk "
                "verbunden: " +
                    row.command + ". Für die Vorgaben [Default] schreiben.");
        } else if (!e.sharefound) {
            // A section without a share still runs its command. If it is the last share section,
            // it also brings in the builtin shares.
            Add(section->line, name,
                "[" + name +
                    "] nennt keine Freigabe („share“ oder „freigabe“); Pelmar führt trotzdem " +
                    row.command + " aus.");
        }
        // For a target that is not a drive letter, -verbinden uses row.drive from CheckTarget and
        // -trennen the raw target.
        if (!IsDriveLetter(e.target)) {
            Add(section->line, name,
                e.target.empty()
                    ? "[" + name + "] nennt kein Laufwerk („target“ oder „laufwerk“)."
                    : "Das Laufwerk " + Quoted(e.target) + " in [" + name +
                          "] ist kein Buchstabe mit Doppelpunkt: -verbinden verwendet " +
                          Quoted(row.drive) + ", -trennen " + Quoted(e.target) +
                          ". Als Buchstaben mit Doppelpunkt schreiben, z. B. „t:“.");
        }
        const std::string drive = ToLower(row.drive);
        // A second section on a taken drive gets a finding and does not replace the first owner.
        // Targets that are not drive letters are never reported as duplicates.
        if (const auto it = drives.find(drive); it != drives.end() && IsDriveLetter(drive)) {
            Add(section->line, name,
                "Das Laufwerk " + drive + " steht schon in [" + it->second.first + "] (Zeile " +
                    std::to_string(it->second.second) + "); das zweite net use für " + drive +
                    " schlägt fehl.");
        } else {
            drives[drive] = {name, section->line};
        }
        r_.rows.push_back(row);
        // Overwritten for each share section, so only the last one decides whether the builtin
        // shares are added and which line the finding points at.
        lastLine = e.sharefound ? 0 : section->line;
        r_.builtinShares = !e.sharefound;
        if (!e.sharefound) {
            r_.builtinReason = "[" + name +
                               "] ist der letzte Laufwerks-Abschnitt und nennt keine "
                               "Freigabe.";
        }
    }
    if (!anyShareSection) {
        r_.builtinShares = true;
        r_.builtinReason = "Die Datei nennt keinen Laufwerks-Abschnitt.";
    }
    if (r_.builtinShares) {
        Add(lastLine, "Default",
            r_.builtinReason +
                " Deshalb verbindet Pelmar die eingebauten Freigaben pgm (p:), homes (h:) und "
                "tausch (t:) auf " +
                build::kServers[0] +
                ". Sollen sie nicht verbunden werden: im letzten "
                "Laufwerks-Abschnitt eine Freigabe nennen.");
    }
    // The reason for not adding the builtin shares appears in the report but never as a finding.
    if (!r_.builtinShares) {
        r_.builtinReason = "Der letzte Laufwerks-Abschnitt nennt eine Freigabe.";
    }
}

// Each server is looked up once, in the order it was first named. Each failure adds a line-less
// finding under "Server".
void Checker::Resolve() {
    std::vector<std::string> names;
    for (const std::string& s : servers_) {
        if (std::find(names.begin(), names.end(), s) == names.end()) {
            names.push_back(s);
        }
    }
    for (const std::string& name : names) {
        const bool resolves = CheckServer(ctx_, name);
        r_.servers.push_back({name, resolves});
        if (!resolves) {
            Add(0, "Server",
                "Der Server " + Quoted(name) +
                    " ist nicht auflösbar: -verbinden endet an dem ersten Abschnitt, der ihn "
                    "braucht, mit Exit-Code 3 (ist es der Server von [Default], verbindet es "
                    "nichts und endet mit 0).");
        }
    }
}

// An empty section marks a value that came from the built-in values.
std::string Origin(const CheckValue& v) {
    return v.section.empty() ? "(eingebaut)" : "([" + v.section + "] " + v.key + ")";
}

void JsonString(std::string& out, const std::string& s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Writes only the named object; the caller adds any commas around it.
void JsonValue(std::string& out, const char* name, const CheckValue& v) {
    out += "\"" + std::string(name) + "\": {\"value\": ";
    JsonString(out, v.value);
    out += ", \"section\": ";
    JsonString(out, v.section);
    out += ", \"key\": ";
    JsonString(out, v.key);
    out += "}";
}

}  // namespace

// Returns nullopt when the file cannot be read. When no file is given and the search finds none,
// it returns a report with an empty file name.
std::optional<CheckReport> BuildCheckReport(Context& ctx, const std::string& file, bool resolve) {
    CheckReport r;
    std::string path = file;
    if (path.empty()) {
        // The search list is filled only when no file was given.
        for (const std::string& candidate : SettingsCandidates(ctx)) {
            r.candidates.push_back(ctx.fs.DisplayPath(candidate));
        }
        path = Get_file(ctx);
        if (path.empty()) {
            return r;
        }
    }
    r.file = ctx.fs.DisplayPath(path);
    SettingsFileInfo info;
    std::optional<SettingsDocument> forDefaults = ReadSettings(ctx, path, &info);
    if (!forDefaults) {
        // An unreadable file gives no report at all, which RunCheck turns into kCheckUnreadable.
        return std::nullopt;
    }
    r.encoding = info.bom ? "UTF-8 mit BOM" : "UTF-8";
    // ANSI lines replace the plain encoding text. With a BOM both are named, the codepage and the
    // affected lines following.
    if (!info.ansiLines.empty()) {
        r.encoding = (info.bom ? r.encoding + ", " : std::string()) + "ANSI-Codepage " +
                     std::to_string(info.codePage) + " in " + LineList(info.ansiLines);
    }
    std::vector<std::string> ends;
    // The kinds found are listed in the order LF, CR LF, CR. One kind is shown alone; several read
    // "gemischt (A, B und C)".
    for (const auto& [present, name] :
         {std::pair{info.lf, "LF"}, std::pair{info.crlf, "CR LF"}, std::pair{info.cr, "CR"}}) {
        if (present) {
            ends.emplace_back(name);
        }
    }
    r.lineEnds = ends.empty() ? "keine" : ends.back();
    if (ends.size() > 1) {
        ends.pop_back();
        std::string list = ends[0];
        for (size_t i = 1; i < ends.size(); ++i) {
            list += ", " + ends[i];
        }
        r.lineEnds = "gemischt (" + list + " und " + r.lineEnds + ")";
    }
    Checker checker(ctx, r);
    // As in Pelmar, the defaults and the run each read a document of their own.
    checker.Defaults(*forDefaults);
    std::optional<SettingsDocument> forRun = ReadSettings(ctx, path);
    if (!forRun) {
        return std::nullopt;
    }
    // The walk runs on the second document, with defaults read again from the first.
    checker.Sections(*forRun, ReadDefaults(ctx, *forDefaults));
    if (resolve) {
        checker.Resolve();
    }
    std::stable_sort(r.findings.begin(), r.findings.end(),
                     [](const CheckFinding& a, const CheckFinding& b) {
                         return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line);
                     });
    const bool unresolved = std::any_of(r.servers.begin(), r.servers.end(),
                                        [](const CheckedServer& s) { return !s.resolves; });
    // Unresolved servers outrank findings, and findings outrank a clean result.
    r.exitCode = unresolved ? kCheckUnresolved : r.findings.empty() ? kCheckClean : kCheckFindings;
    return r;
}

std::string CheckReportText(const CheckReport& r) {
    std::string out = "Einstellungsdatei: " + r.file + "\n";
    if (!r.candidates.empty()) {
        out += "  gesucht (in dieser Reihenfolge):\n";
        for (const std::string& c : r.candidates) {
            out += "    " + c + "\n";
        }
    }
    out += "  Kodierung: " + r.encoding + "; Zeilenenden: " + r.lineEnds + "\n\n";
    out += "Vorgaben (Anmeldefenster und -verbinden):\n";
    out += "  Benutzername: " + (r.user.value.empty() ? "(leer)" : r.user.value) + " " +
           Origin(r.user) + "\n";
    out += "  Kennwort:     " + (r.password.value.empty() ? "(leer)" : r.password.value) + " " +
           Origin(r.password) + "\n";
    out += "  Server:       " + r.server.value + " " + Origin(r.server) + "\n";
    out += "  Domäne:       " + r.domain.value + " " + Origin(r.domain) + "\n\n";
    out += "Abschnitte:\n";
    if (r.rows.empty()) {
        out += "  (keine)\n";
    }
    for (const CheckRow& row : r.rows) {
        out += "  [" + row.section + "] (Zeile " + std::to_string(row.line) + "): " + row.action +
               "\n";
        // Only connected rows have a drive, share and command to print.
        if (row.action == "verbinden") {
            out += "    Laufwerk " + row.drive + ", Freigabe " + row.share + ", Server " +
                   (row.ownServer ? row.server
                                  : "erster Standardserver " + row.server + " (wenn auflösbar)") +
                   ", Benutzer " + row.user + ", Domäne " + row.domain + "\n";
            out += "    " + row.command + "\n";
        }
    }
    out += "\nEingebaute Freigaben p:, h:, t:: " +
           std::string(r.builtinShares ? "werden verbunden. " : "werden nicht verbunden. ") +
           r.builtinReason + "\n";
    if (!r.servers.empty()) {
        out += "\nServer (-netz):\n";
        for (const CheckedServer& s : r.servers) {
            out += "  " + s.name + ": " + (s.resolves ? "auflösbar" : "nicht auflösbar") + "\n";
        }
    }
    out += "\nBefunde: " +
           (r.findings.empty() ? std::string("keine") : std::to_string(r.findings.size())) + "\n";
    for (const CheckFinding& f : r.findings) {
        out += "  " +
               (f.line > 0 ? "Zeile " + std::to_string(f.line) : "Abschnitt [" + f.section + "]") +
               ": " + f.text + "\n";
    }
    return out;
}

std::string CheckReportJson(const CheckReport& r) {
    std::string out = "{\"file\": ";
    JsonString(out, r.file);
    out += ", \"candidates\": [";
    for (size_t i = 0; i < r.candidates.size(); ++i) {
        out += i ? ", " : "";
        JsonString(out, r.candidates[i]);
    }
    out += "], \"encoding\": ";
    JsonString(out, r.encoding);
    out += ", \"lineEnds\": ";
    JsonString(out, r.lineEnds);
    out += ", \"defaults\": {";
    JsonValue(out, "user", r.user);
    out += ", ";
    JsonValue(out, "password", r.password);
    out += ", ";
    JsonValue(out, "server", r.server);
    out += ", ";
    JsonValue(out, "domain", r.domain);
    out += "}, \"sections\": [";
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const CheckRow& row = r.rows[i];
        out += i ? ", " : "";
        out += "{\"name\": ";
        JsonString(out, row.section);
        out += ", \"line\": " + std::to_string(row.line) + ", \"action\": ";
        JsonString(out, row.action == "verbinden"                ? "connect"
                        : row.action == "übersprungen: Vorgaben" ? "skip-defaults"
                                                                 : "skip-linux");
        // These fields are written for every row, empty for rows that were not connected.
        for (const auto& [key, value] :
             {std::pair<const char*, const std::string*>{"drive", &row.drive},
              {"share", &row.share},
              {"server", &row.server},
              {"user", &row.user},
              {"domain", &row.domain},
              {"command", &row.command}}) {
            out += ", \"" + std::string(key) + "\": ";
            JsonString(out, *value);
        }
        out += std::string(", \"ownServer\": ") + (row.ownServer ? "true" : "false") + "}";
    }
    out += "], \"builtinShares\": {\"added\": ";
    out += r.builtinShares ? "true" : "false";
    out += ", \"reason\": ";
    JsonString(out, r.builtinReason);
    out += "}, \"servers\": [";
    for (size_t i = 0; i < r.servers.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"name\": ";
        JsonString(out, r.servers[i].name);
        out += std::string(", \"resolves\": ") + (r.servers[i].resolves ? "true" : "false") + "}";
    }
    out += "], \"findings\": [";
    for (size_t i = 0; i < r.findings.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"line\": " + std::to_string(r.findings[i].line) + ", \"section\": ";
        JsonString(out, r.findings[i].section);
        out += ", \"text\": ";
        JsonString(out, r.findings[i].text);
        out += "}";
    }
    out += "], \"exitCode\": " + std::to_string(r.exitCode) + "}\n";
    return out;
}

// args[0] is skipped. One or two leading dashes are accepted, and a lone "-" counts as a file
// name.
int RunCheck(const std::vector<std::string>& args, Streams& streams, Context& ctx) {
    bool json = false, netz = false;
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            const std::string flag = StartsWith(a, "--") ? a.substr(2) : a.substr(1);
            if (flag == "json") {
                json = true;
            } else if (flag == "netz") {
                netz = true;
            } else if (flag == "h" || flag == "help") {
                streams.WriteErr(kUsage);
                return kCheckUsage;
            } else {
                streams.WriteErr("unbekannte Option: " + a + "\n" + kUsage);
                return kCheckUsage;
            }
        } else {
            files.push_back(a);
        }
    }
    // This is checked after all arguments are read, so an unknown option is reported before a
    // second file.
    if (files.size() > 1) {
        streams.WriteErr(std::string("nur eine Datei erlaubt\n") + kUsage);
        return kCheckUsage;
    }
    const std::optional<CheckReport> report =
        BuildCheckReport(ctx, files.empty() ? "" : files[0], netz);
    if (!report) {
        return kCheckUnreadable;
    }
    // An empty file name means the search found nothing. The candidates go to standard error with
    // the same exit code as an unreadable file.
    if (report->file.empty()) {
        std::string text = "Keine Einstellungsdatei gefunden. Gesucht (in dieser Reihenfolge):\n";
        for (const std::string& c : report->candidates) {
            text += "  " + c + "\n";
        }
        text += "Ohne Datei verbindet Pelmar die eingebauten Freigaben p:, h:, t:.\n";
        streams.WriteErr(text);
        return kCheckUnreadable;
    }
    streams.WriteOut(json ? CheckReportJson(*report) : CheckReportText(*report));
    return report->exitCode;
}

}  // namespace pelmar
