/*
 * Builds the check report for one settings file. BuildReport finds and loads the file through a
 * logger that captures its fatal line, then hands the parsed document to Checker. Checker
 * simulates the connect and disconnect runs through a context that logs nothing, turns each
 * section into a Row and adds coded findings for the run, the [Default] keys, the share keys and
 * the values, and resolves the servers when asked to. Scrubber then masks the file's secrets in
 * every text of the report and escapes line breaks. Last, the findings are sorted by line, marked
 * as accepted or not, and the exit code is chosen.
 */
#include "check.h"

#include <algorithm>
#include <map>
#include <set>

#include "build_config.h"
#include "logon_defaults.h"
#include "net_command.h"
#include "secrets.h"
#include "section_walk.h"
#include "server.h"
#include "settings_reader.h"
#include "settings_search.h"
#include "simulation.h"
#include "text.h"

namespace pelmar::check {
namespace {

// The keys of [Default] and [default] that Pelmar reads, as written (each also in lower case,
// but "Domain").
const std::vector<std::string>& DefaultsNames() {
    // Function-local static, so the list is built once on first use and shared by every caller.
    static const std::vector<std::string> names = {
        "User",     "UserName", "Benutzer", "Username", "Server",   "ServerName", "Srv",
        "Password", "Pass",     "Passwd",   "Kennwort", "Passwort", "Domain"};
    return names;
}

// Gives the German object phrase used in the PC016 sentence; an unknown field gives "" and the
// sentence simply lacks the phrase.
const char* FieldName(const std::string& field) {
    static const std::map<std::string, const char*> names = {
        {"share", "die Freigabe"},       {"target", "das Laufwerk"}, {"user", "den Benutzernamen"},
        {"password", "das Kennwort"},    {"server", "den Server"},   {"domain", "die Domäne"},
        {"targetathome", "TargetAtHome"}};
    const auto it = names.find(field);
    return it == names.end() ? "" : it->second;
}

// The name among `names` closest to `key` (letter case ignored), at most two edits away.
std::string Closest(const std::string& key, const std::vector<std::string>& names) {
    // bestDistance starts at 3, so only names one or two edits away can win. The comparison is
    // strict, so on a tie the earlier name in `names` stays; "Pasword" against "Password" is
    // distance 1 and wins.
    std::string best;
    size_t bestDistance = 3;
    const std::string lower = ToLower(key);
    // Returns before any distance is computed, so a very long key costs nothing.
    if (lower.size() > 40) {
        return best;  // no key name is that long
    }
    for (const std::string& name : names) {
        const size_t d = EditDistance(lower, ToLower(name));
        if (d < bestDistance) {
            best = name;
            bestDistance = d;
        }
    }
    return best;
}

// The share-section key a person most likely meant by an unknown one; "" when none is close.
std::string MeantShareKey(const std::string& key) {
    // The German words are matched exactly first. They are also among the candidates, so a near
    // miss of one maps to its English key: "kenwort" is closest to "kennwort" and gives
    // "password". The lookup assumes a lower-case key, which ShareKeys passes.
    static const std::map<std::string, std::string> traps = {
        {"benutzer", "user"}, {"benutzername", "username"}, {"kennwort", "password"}};
    if (const auto it = traps.find(key); it != traps.end()) {
        return it->second;
    }
    std::vector<std::string> names;
    for (const auto& [alias, field] : ShareKeyAliases()) {
        names.push_back(alias);
    }
    for (const auto& [trap, meant] : traps) {
        names.push_back(trap);
    }
    const std::string closest = Closest(key, names);
    const auto trap = traps.find(closest);
    return trap != traps.end() ? trap->second : closest;
}

// Exactly two bytes, an ASCII letter then a colon: "t:" and "T:" pass, "t", "t:\\" and "tt:" do
// not.
bool IsDriveLetter(const std::string& target) {
    return target.size() == 2 && target[1] == ':' &&
           ((target[0] >= 'a' && target[0] <= 'z') || (target[0] >= 'A' && target[0] <= 'Z'));
}

std::string Quoted(const std::string& text) {
    return "„" + text + "“";
}

// Joins section names as "[a]", "[a] und [b]" or "[a], [b] und [c]"; an empty list gives "".
std::string Sections(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == names.size() ? " und " : ", ") + ("[" + names[i] + "]");
    }
    return out;
}

// Every name a reference "%(name)s" names in a value.
void ReferencedNames(const std::string& value, std::set<std::string>& names) {
    // The scan stops at the first "%(" that has no ")" after it. A name counts only if it is
    // non-empty and its ")" is followed by "s", so "%()s" and "%(x)" add nothing while "%(User)s"
    // adds "User".
    for (size_t pos = value.find("%("); pos != std::string::npos; pos = value.find("%(", pos + 2)) {
        const size_t close = value.find(')', pos + 2);
        if (close == std::string::npos) {
            return;
        }
        if (close > pos + 2 && close + 1 < value.size() && value[close + 1] == 's') {
            names.insert(value.substr(pos + 2, close - pos - 2));
        }
    }
}

// The settings file's context without output: lookups that would write an info line (a
// value that must not be used) write nothing here; the findings say it.
struct Quiet {
    // silence is declared before ctx, so it is built first and ctx's log reference points at a
    // live object; swapping the two members would bind ctx to an unconstructed logger.
    explicit Quiet(Context& real)
        : ctx{silence.log,   real.fs,   real.env,        real.launcher,
              real.resolver, real.ansi, real.programPath} {
        ctx.ansiLinesNoted = true;
    }

    Silence silence;
    Context ctx;
};

class Checker {
  public:
    // quiet_ shares the real context's file system, environment, launcher and resolver, so
    // simulations and server checks see what a real run sees but write no output.
    Checker(Context& ctx, Report& r, SettingsDocument& cfg, const Options& options)
        : quiet_(ctx), r_(r), cfg_(cfg), options_(options) {}

    void Check(const std::string& path);

  private:
    void Add(const char* code, Severity severity, int line, const std::string& section,
             const std::string& text) {
        // Each finding starts as not accepted; BuildReport sets the flag from the options after
        // scrubbing.
        r_.findings.push_back({code, severity, line, section, text, false});
    }
    int KeyLine(const std::string& section, const std::string& key) const {
        const SettingsSection* s = cfg_.FindSection(section);
        const SettingsKey* k = s != nullptr ? s->Find(key) : nullptr;
        return k != nullptr ? k->line : 0;
    }
    void Defaults(const Simulation& sim);
    void Rows(const Simulation& sim);
    void RunFindings(const Simulation& sim);
    void FileFindings();
    void DefaultsKeys();
    void ShareKeys(const SettingsSection& section, const Row* row);
    void Values(const SettingsSection& section);
    void Resolve();

    Quiet quiet_;
    Report& r_;
    SettingsDocument& cfg_;
    const Options& options_;
    std::vector<std::string> names_;  // the file's sections, in file order
};

// Order matters: Rows fills r_.rows, which RunFindings, FileFindings and Resolve read, and
// Defaults fills r_.user, r_.password and r_.server, which the later steps compare against.
void Checker::Check(const std::string& path) {
    names_ = cfg_.SectionNames();
    // Two simulations of the same file: the fourth argument true is the connect run, false the
    // disconnect run.
    const Simulation connect = Simulate(quiet_.ctx, path, options_.netz, true);
    const Simulation disconnect = Simulate(quiet_.ctx, path, options_.netz, false);
    r_.connect = connect.run;
    r_.disconnect = disconnect.run;
    Defaults(connect);
    // When -verbinden connects nothing for want of a user or password, the sections show what
    // the window does with the names typed into it.
    const bool typed = !connect.run.refused.empty() &&
                       connect.run.refused.find("nicht verfügbar") == std::string::npos;
    // Only the rows come from the extra simulation; RunFindings below still judges the plain
    // connect run.
    Rows(typed ? Simulate(quiet_.ctx, path, options_.netz, true, true) : connect);
    r_.typedRows = typed;
    RunFindings(connect);
    FileFindings();
    if (options_.netz) {
        Resolve();
    }
}

void Checker::Defaults(const Simulation& sim) {
    const LogonDefaults& d = sim.defaults;
    r_.user = {d.duser, d.duserFrom.section, d.duserFrom.key};
    // The password's text never enters the report: it shows as "****" whenever some key supplied
    // it, else "". Later checks test for exactly "****".
    const bool password = !d.dpassFrom.section.empty();
    r_.password = {password ? "****" : "", d.dpassFrom.section, d.dpassFrom.key};
    r_.server = d.dserverFrom.section.empty()
                    ? Value{d.dserver, "", ""}
                    : Value{d.dserver, d.dserverFrom.section, d.dserverFrom.key};
    // Read through the quiet context so that a lookup's info line is not written; an empty result
    // falls back to the built-in domain with no source section.
    const std::string domain = DefaultsValue(quiet_.ctx, cfg_, "Default", "Domain");
    r_.domain =
        domain.empty() ? Value{build::kDefaultDomain, "", ""} : Value{domain, "Default", "Domain"};
}

// Where a share section's user and password come from: its own key, else [Default] (or the
// fields of the window).
void CredentialSources(const SettingsSection& s, const Report& r, Row& row) {
    // Starts from the [Default] sources and lets the section's own keys override them; the last
    // non-empty user or password key in file order wins.
    row.userFrom = {"", r.user.section, r.user.key};
    row.passwordFrom = {"", r.password.section, r.password.key};
    for (const SettingsKey& k : s.keys) {
        const std::string field = ShareKeyField(ToLower(k.name));
        if (field == "user" && !k.value.empty()) {
            row.userFrom = {"", s.name, k.name};
        } else if (field == "password" && !k.value.empty()) {
            row.passwordFrom = {"", s.name, k.name};
        }
    }
}

void Checker::Rows(const Simulation& sim) {
    // One row per section in file order. A section the simulation took no step for keeps Row's
    // default action and no commands.
    for (const std::string& name : names_) {
        const SettingsSection* s = cfg_.FindSection(name);
        if (s == nullptr || s->line == 0) {
            continue;  // the implicit "DEFAULT"
        }
        Row row;
        row.section = name;
        row.line = s->line;
        const auto step = std::find_if(sim.steps.begin(), sim.steps.end(),
                                       [&](const Step& st) { return st.section == name; });
        if (step != sim.steps.end()) {
            // The section's commands run from its step's first command up to the next step's. For
            // the last step the built-in shares' commands, appended at the end of sim.all, are
            // left out: with 7 commands of which 3 are built-in and a last step starting at 2, the
            // row gets commands 2 and 3.
            const size_t next = step + 1 != sim.steps.end() ? (step + 1)->firstCommand
                                : sim.run.builtinShares
                                    ? sim.all.size() - sim.run.builtinCommands.size()
                                    : sim.all.size();
            row.commands.assign(sim.all.begin() + static_cast<long>(step->firstCommand),
                                sim.all.begin() + static_cast<long>(next));
            const ShareEntry& e = step->entry;
            switch (step->step) {
                case SectionStep::SkipDefaults:
                    row.action = Action::SkipDefaults;
                    break;
                case SectionStep::SkipLinux:
                    row.action = Action::SkipLinux;
                    break;
                case SectionStep::Refused:
                    row.action = Action::Refused;
                    row.why = step->why;
                    break;
                case SectionStep::Share:
                    row.action = sim.run.stoppedAt == name ? Action::StoppedHere : Action::Connect;
                    row.drive = CheckTarget(e.target);
                    row.share = e.share;
                    row.ownServer = !e.server.empty();
                    // A section without its own server is shown with the first built-in server.
                    row.server = row.ownServer ? e.server : build::kServers[0];
                    // For the section the run stopped in, the server shown is the one the run
                    // stopped on, not the section's own value.
                    if (row.action == Action::StoppedHere) {
                        row.server = sim.run.stoppedOn;
                        row.why = "Server " + sim.run.stoppedOn + " ist nicht auflösbar";
                    }
                    row.user = e.user;
                    row.domain = e.domain;
                    CredentialSources(*s, r_, row);
                    break;
            }
        }
        r_.rows.push_back(std::move(row));
    }
}

void Checker::RunFindings(const Simulation& sim) {
    const Run& run = sim.run;
    // The refusal text decides the finding: "nicht verfügbar" in it means the default server did
    // not resolve (PC002); any other refusal is taken as a missing user or password (PC001).
    if (!run.refused.empty()) {
        const bool serverGone = run.refused.find("nicht verfügbar") != std::string::npos;
        if (serverGone) {
            Add("PC002", Severity::Fehler, KeyLine(r_.server.section, r_.server.key),
                r_.server.section,
                "-verbinden verbindet nichts: Der Vorgabeserver " + Quoted(r_.server.value) +
                    " ist nicht auflösbar (" + run.refused +
                    "), auch Abschnitte mit eigenem Server nicht; Exit-Code 0. Den Server in "
                    "[Default] prüfen.");
        } else {
            // A missing user or password: the key the author likely meant.
            std::string hint;
            int line = 0;
            // Hint candidates: the password names when the password is missing, else the user
            // names.
            const std::vector<std::string> wanted =
                r_.password.value.empty()
                    ? std::vector<std::string>{"Password", "Pass", "Passwd", "Kennwort", "Passwort"}
                    : std::vector<std::string>{"User", "UserName", "Benutzer", "Username"};
            for (const char* name : {"Default", "default"}) {
                const SettingsSection* s = cfg_.FindSection(name);
                // Looks through [Default], then [default], and stops at the first hint. A key that
                // is a known defaults name in any letter case gives no hint, since it is no
                // misspelling.
                for (size_t i = 0; s != nullptr && i < s->keys.size() && hint.empty(); ++i) {
                    const SettingsKey& k = s->keys[i];
                    const std::string meant = Closest(k.name, wanted);
                    const bool known = std::any_of(
                        DefaultsNames().begin(), DefaultsNames().end(),
                        [&](const std::string& n) { return ToLower(n) == ToLower(k.name); });
                    if (!meant.empty() && !known) {
                        hint = " In [" + std::string(name) + "] steht " + Quoted(k.name) +
                               " (Zeile " + std::to_string(k.line) + "): gemeint ist wohl " +
                               Quoted(meant) + ".";
                        line = k.line;
                    }
                }
            }
            const SettingsSection* d = cfg_.FindSection("Default");
            // The finding's line is the hinted key's line, else the [Default] header's line, else
            // 0.
            Add("PC001", Severity::Fehler,
                line != 0      ? line
                : d != nullptr ? d->line
                               : 0,
                "Default",
                "-verbinden verbindet nichts (" + run.refused +
                    ") und endet mit Exit-Code 0: [Default] nennt " +
                    (r_.password.value.empty() && r_.user.value.empty()
                         ? "weder Benutzernamen noch Kennwort"
                     : r_.password.value.empty() ? "kein Kennwort"
                                                 : "keinen Benutzernamen") +
                    "." + hint);
        }
    }
    const auto stopped = std::find_if(r_.rows.begin(), r_.rows.end(),
                                      [](const Row& x) { return x.action == Action::StoppedHere; });
    // Lists every section the run never reached; the finding points at the last non-empty server
    // key of the stopped section, or at its header when it has none.
    if (stopped != r_.rows.end()) {
        std::vector<std::string> notReached;
        for (const Row& row : r_.rows) {
            if (row.action == Action::NotReached) {
                notReached.push_back(row.section);
            }
        }
        int line = stopped->line;
        if (const SettingsSection* s = cfg_.FindSection(stopped->section)) {
            for (const SettingsKey& k : s->keys) {
                if (ShareKeyField(ToLower(k.name)) == "server" && !k.value.empty()) {
                    line = k.line;
                }
            }
        }
        Add("PC003", Severity::Fehler, line, stopped->section,
            std::string(r_.typedRows ? "Im Anmeldefenster endet der Lauf" : "-verbinden endet") +
                " in [" + stopped->section + "] mit Exit-Code 3: der Server " +
                Quoted(stopped->server) + " ist nicht auflösbar." +
                (notReached.empty() ? std::string(" Danach steht kein Abschnitt mehr.")
                                    : " Nicht erreicht: " + Sections(notReached) + ".") +
                " Den Server prüfen oder den Abschnitt entfernen.");
    }
    if (run.builtinShares) {
        std::string reason = "Die Datei nennt keinen Laufwerksabschnitt";
        int line = 0;
        std::string section;
        for (auto it = r_.rows.rbegin(); it != r_.rows.rend(); ++it) {
            if (it->action == Action::Connect || it->action == Action::Refused) {
                reason = "[" + it->section +
                         "] ist der letzte Laufwerksabschnitt und nennt "
                         "keine Freigabe";
                line = it->line;
                section = it->section;
                break;
            }
        }
        Add("PC030", Severity::Hinweis, line, section,
            reason +
                ": Pelmar verbindet deshalb die eingebauten Freigaben pgm (p:), homes (h:) "
                "und tausch (t:) auf " +
                build::kServers[0] +
                ". Sollen sie nicht verbunden werden: im letzten Laufwerksabschnitt eine "
                "Freigabe nennen.");
    }
    // Where the logon window's run would differ.
    if (!run.refused.empty() && run.refused.find("nicht verfügbar") == std::string::npos) {
        r_.windowDiffers.push_back(
            "Im Anmeldefenster gelten die eingetippten Anmeldedaten: dort verbindet Pelmar die "
            "Laufwerksabschnitte.");
    }
    if (!run.refused.empty() && run.refused.find("nicht verfügbar") != std::string::npos) {
        r_.windowDiffers.push_back("Im Anmeldefenster meldet Pelmar „Fehler“ (Server " +
                                   r_.server.value +
                                   " nicht verfügbar) und endet mit Exit-Code 3.");
    }
    if (run.builtinShares) {
        r_.windowDiffers.push_back(
            "Im Anmeldefenster versucht Pelmar die eingebauten Freigaben einmal, -verbinden "
            "dreimal (jeder Versuch verbindet, was noch fehlt).");
    }
}

// Per section in file order: value checks and duplicate headers for every section, then DEFAULT,
// Default and Linux sections end early, and only share sections go on to key checks and, when they
// connect or stop, to the command, share, target and drive checks.
void Checker::FileFindings() {
    DefaultsKeys();
    std::map<std::string, std::pair<std::string, int>> drives;  // drive -> section, line
    for (const std::string& name : names_) {
        const SettingsSection* s = cfg_.FindSection(name);
        if (s == nullptr) {
            continue;
        }
        Values(*s);
        if (!s->laterHeaders.empty()) {
            std::string lines = std::to_string(s->line);
            // Builds "3, 10 und 20" from the first header's line and the later ones.
            for (const int l : s->laterHeaders) {
                lines += (l == s->laterHeaders.back() ? " und " : ", ") + std::to_string(l);
            }
            Add("PC011", Severity::Warnung, s->laterHeaders.front(), name,
                "[" + name + "] steht mehrmals (Zeilen " + lines +
                    "): Pelmar liest alles als einen Abschnitt an der Stelle des ersten; ein "
                    "Schlüssel, der wieder vorkommt, nimmt den späteren Wert. Den Abschnitt nur "
                    "einmal schreiben.");
        }
        if (name == SettingsDocument::kDefaultSection) {
            if (s->line > 0) {
                Add("PC031", Severity::Hinweis, s->line, name,
                    "[DEFAULT] liefert keine Vorgaben; seine Schlüssel dienen nur als Ziel von "
                    "Verweisen. Für die Vorgaben [Default] schreiben.");
            }
            continue;
        }
        if (name == "Default") {
            continue;
        }
        const auto row = std::find_if(r_.rows.begin(), r_.rows.end(),
                                      [&](const Row& x) { return x.section == name; });
        const Row* r = row != r_.rows.end() ? &*row : nullptr;
        if (IsLinuxSection(name)) {
            // "[Tausch-linux]" means it; "[Daten-Online]" or "[Daten-Berlin]" surprises.
            if (!StartsWith(ToLower(name.substr(name.find('-') + 1)), "lin")) {
                std::string windowsName = name;
                windowsName.erase(std::remove(windowsName.begin(), windowsName.end(), '-'),
                                  windowsName.end());
                Add("PC019", Severity::Warnung, s->line, name,
                    "[" + name +
                        "] wird übersprungen: Der Teil nach dem ersten „-“ enthält „lin“, Pelmar "
                        "hält den Abschnitt für ein Linux-Laufwerk. Soll er unter Windows "
                        "verbunden werden, den Namen ohne „-“ schreiben, z. B. [" +
                        windowsName + "].");
            }
            continue;
        }
        ShareKeys(*s, r);
        // Sections refused, skipped or not reached get no further checks.
        if (r == nullptr || (r->action != Action::Connect && r->action != Action::StoppedHere)) {
            continue;
        }
        // A connecting section whose first command lacks "/USER:", or that has no command, is
        // reported as too long for net.
        if (r->action == Action::Connect &&
            (r->commands.empty() || r->commands.front().find("/USER:") == std::string::npos)) {
            Add("PC009", Severity::Fehler, s->line, name,
                "Die Befehlszeile von net use für [" + name + "] " +
                    (r->commands.empty() ? std::string("ist")
                                         : "mit Benutzername und Kennwort ist") +
                    " länger als 32.766 Zeichen: Pelmar startet net dafür nicht" +
                    (r->commands.empty() ? std::string(", das Laufwerk wird nicht verbunden.")
                                         : ", nur der Versuch ohne Anmeldedaten folgt.") +
                    " Die Werte kürzen.");
        }
        const std::string command =
            r->commands.empty() ? "net use " + r->drive + " …" : r->commands.front();
        if (name == "default") {
            Add("PC020", Severity::Warnung, s->line, name,
                "[default] (klein geschrieben) liefert Vorgaben und wird außerdem als Laufwerk "
                "verbunden: " +
                    command + ". Für die Vorgaben [Default] schreiben.");
        } else if (r->share.empty()) {
            Add("PC021", Severity::Warnung, s->line, name,
                "[" + name +
                    "] nennt keine Freigabe („share“ oder „freigabe“); Pelmar führt "
                    "trotzdem " +
                    command + " aus.");
        }
        // The last non-empty target key wins, lower-cased.
        std::string target;
        for (const SettingsKey& k : s->keys) {
            if (ShareKeyField(ToLower(k.name)) == "target" && !k.value.empty()) {
                target = ToLower(k.value);
            }
        }
        if (!IsDriveLetter(target)) {
            Add("PC022", Severity::Warnung, s->line, name,
                target.empty() ? "[" + name + "] nennt kein Laufwerk („target“ oder „laufwerk“)."
                               : "Das Laufwerk " + Quoted(target) + " in [" + name +
                                     "] ist kein Buchstabe mit Doppelpunkt: -verbinden verwendet " +
                                     Quoted(r->drive) + ", -trennen " + Quoted(target) +
                                     ". Als Buchstaben mit Doppelpunkt schreiben, z. B. „t:“.");
        }
        const std::string drive = ToLower(r->drive);
        // The map keeps the first section for each lower-cased drive. Only real drive letters are
        // reported as duplicates; any other drive text just overwrites its entry.
        if (const auto it = drives.find(drive); it != drives.end() && IsDriveLetter(drive)) {
            Add("PC023", Severity::Warnung, s->line, name,
                "Das Laufwerk " + drive + " steht schon in [" + it->second.first + "] (Zeile " +
                    std::to_string(it->second.second) + "); das zweite net use für " + drive +
                    " schlägt fehl.");
        } else {
            drives[drive] = {name, s->line};
        }
    }
}

// Keys of [Default] and [default]: never read as written, unknown, references to no key, a
// password that starts with "/".
void Checker::DefaultsKeys() {
    // Names referenced anywhere in the file: a [Default] key that some reference names is a
    // target, so PC013 leaves it alone.
    std::set<std::string> referenced;  // in any section: a target is not a mistake
    for (const std::string& name : names_) {
        if (const SettingsSection* s = cfg_.FindSection(name)) {
            for (const SettingsKey& k : s->keys) {
                ReferencedNames(k.value, referenced);
            }
        }
    }
    const SettingsSection* implicit = cfg_.FindSection(SettingsDocument::kDefaultSection);
    for (const char* name : {"Default", "default"}) {
        const SettingsSection* s = cfg_.FindSection(name);
        if (s == nullptr) {
            continue;
        }
        for (const SettingsKey& k : s->keys) {
            if (k.line == 0) {
                continue;
            }
            bool read = false, otherCase = false;
            for (const std::string& n : DefaultsNames()) {
                const bool domain = n == "Domain";
                // A key is read when it matches a name exactly or its lower-case form, except
                // "Domain", which is read only as written. "USER" matches neither but equals
                // "user" ignoring case, so it gets PC026.
                const bool asRead = k.name == n || (!domain && k.name == ToLower(n));
                read = read || asRead;
                if (!asRead && ToLower(k.name) == ToLower(n)) {
                    otherCase = true;
                    Add("PC026", Severity::Warnung, k.line, name,
                        Quoted(k.name) + " in [" + name +
                            "] wird nicht gelesen: Schlüssel der Vorgaben unterscheiden Groß- "
                            "und Kleinschreibung. " +
                            (domain ? std::string("„Domain“ (in [Default])")
                                    : Quoted(n) + " oder " + Quoted(ToLower(n))) +
                            " schreiben.");
                }
            }
            // [default] is also walked as a share section: its share keys are read.
            const bool shareKey =
                std::string(name) == "default" && !ShareKeyField(ToLower(k.name)).empty();
            // Unknown only if not read, not merely in the wrong case, not a share key of [default]
            // and not referenced anywhere.
            if (!read && !otherCase && !shareKey && referenced.count(k.name) == 0) {
                const std::string meant = Closest(k.name, DefaultsNames());
                Add("PC013", Severity::Warnung, k.line, name,
                    Quoted(k.name) + " in [" + name +
                        "] ist unbekannt und wird ignoriert (kein Verweis nennt ihn)." +
                        (meant.empty() ? "" : " Gemeint ist wohl " + Quoted(meant) + "."));
            }
            std::set<std::string> names;
            ReferencedNames(k.value, names);
            const bool secret = IsPasswordKey(k.name) || k.secret;
            // A reference resolves against its own section and the implicit DEFAULT section; any
            // other target gives PC024.
            for (const std::string& target : names) {
                if (s->Find(target) == nullptr &&
                    (implicit == nullptr || implicit->Find(target) == nullptr)) {
                    // In a password the reference is part of the password: not shown.
                    Add("PC024", Severity::Warnung, k.line, name,
                        (secret ? "Ein Verweis im Wert von " + Quoted(k.name)
                                : "Der Verweis " + Quoted("%(" + target + ")s")) +
                            " in [" + name +
                            "] nennt keinen vorhandenen Schlüssel und bleibt als Text stehen.");
                }
            }
        }
    }
    // Runs only when some key supplied the password; its value is read again from the document,
    // since the report holds only "****".
    if (r_.password.value == "****" && r_.password.section != "") {
        std::optional<ValueTaint> taint;
        const std::string pass = cfg_.Value(r_.password.section, r_.password.key, &taint);
        if (!pass.empty() && ToLower(pass) == ToLower(r_.user.value)) {
            Add("PC029", Severity::Warnung, KeyLine(r_.password.section, r_.password.key),
                r_.password.section,
                "Das Kennwort in [" + r_.password.section +
                    "] ist der Benutzername: wer den Benutzernamen sieht (im Fenster, im "
                    "Protokoll, in diesem Bericht), kennt das Kennwort. Ein eigenes Kennwort "
                    "wählen.");
        }
        if (pass == "*") {
            Add("PC027", Severity::Warnung, KeyLine(r_.password.section, r_.password.key),
                r_.password.section,
                "Das Kennwort in [" + r_.password.section +
                    "] ist „*“: net fragt dann nach dem Kennwort, und -verbinden wartet oder "
                    "scheitert. Das Kennwort ausschreiben.");
        }
        if (!pass.empty() && pass[0] == '/') {
            Add("PC025", Severity::Warnung, KeyLine(r_.password.section, r_.password.key),
                r_.password.section,
                "Das Kennwort in [" + r_.password.section +
                    "] beginnt mit „/“: net kann es als Schalter lesen. Ein Kennwort wählen, das "
                    "nicht mit „/“ beginnt.");
        }
    }
}

// Keys of a share section: unknown names, password-like names, two keys for one field,
// references, a password that starts with "/".
void Checker::ShareKeys(const SettingsSection& section, const Row* row) {
    // byField holds the last key seen for each field, so a second key for the same field is
    // reported with the first one's name.
    std::map<std::string, const SettingsKey*> byField;
    for (const SettingsKey& k : section.keys) {
        const std::string key = ToLower(k.name);
        const std::string field = ShareKeyField(key);
        if (field.empty()) {
            // Key names starting with "#" are passed over without a finding.
            if (key[0] == '#') {
                continue;
            }
            const std::string meant = MeantShareKey(key);
            // A password-like unknown key gets PC014 with the password source the section really
            // uses; other unknown keys get PC015 below.
            if (ShareKeyField(meant) == "password" || IsPasswordKey(k.name)) {
                const std::string who = row != nullptr && !row->user.empty()
                                            ? " für den Benutzer " + Quoted(row->user) +
                                                  ", Domäne " + Quoted(row->domain)
                                            : "";
                Add("PC014", Severity::Warnung, k.line, section.name,
                    Quoted(k.name) + " in [" + section.name +
                        "] ist kein Kennwort-Schlüssel und wird ignoriert (gemeint ist wohl " +
                        Quoted(meant.empty() ? "password" : meant) + "): [" + section.name +
                        "] verbindet mit dem Kennwort " +
                        (r_.password.value.empty() ? std::string("aus dem Anmeldefenster")
                                                   : "aus [" + r_.password.section + "]") +
                        who + ".");
                continue;
            }
            Add("PC015", Severity::Warnung, k.line, section.name,
                "Der Schlüssel " + Quoted(k.name) + " in [" + section.name +
                    "] ist unbekannt und wird ignoriert." +
                    (meant.empty() ? "" : " Gemeint ist wohl " + Quoted(meant) + "."));
            continue;
        }
        if (const auto it = byField.find(field); it != byField.end()) {
            Add("PC016", Severity::Warnung, k.line, section.name,
                Quoted(it->second->name) + " und " + Quoted(k.name) + " setzen in [" +
                    section.name + "] beide " + FieldName(field) + "; es gilt " + Quoted(k.name) +
                    " (ein wiederholter Schlüssel behält den Platz seines ersten Auftretens). "
                    "Nur einen der beiden schreiben.");
        }
        byField[field] = &k;
        // A value that took in a password line gets only PC006 from Values, so the remaining
        // checks skip it.
        if (k.passwordLine != 0) {
            continue;  // PC006 says it
        }
        // A server that cannot be a host name is an error; otherwise a value holding both "%(" and
        // ")s" gets PC018, except a password.
        if (field == "server" && !CanBeHostName(ToLower(k.value)) && !k.value.empty()) {
            Add("PC004", Severity::Fehler, k.line, section.name,
                "Der Server von [" + section.name + "] kann nie aufgelöst werden" +
                    (k.value.find("%(") != std::string::npos
                         ? std::string(": Verweise wie %(name)s werden in Laufwerksabschnitten "
                                       "nicht ersetzt")
                         : std::string(": ein Servername enthält keine Leerzeichen, „\\“ oder "
                                       "„/“")) +
                    ". -verbinden endet dort mit Exit-Code 3. Den Servernamen ausschreiben.");
        } else if (k.value.find("%(") != std::string::npos &&
                   k.value.find(")s") != std::string::npos && field != "password") {
            Add("PC018", Severity::Warnung, k.line, section.name,
                "Verweise wie %(name)s werden in Laufwerksabschnitten nicht ersetzt: " +
                    Quoted(k.name) + " geht unverändert an net. Den Wert ausschreiben.");
        }
        if (field == "password" && !k.value.empty() && row != nullptr &&
            ToLower(k.value) == ToLower(row->user)) {
            Add("PC029", Severity::Warnung, k.line, section.name,
                "Das Kennwort in [" + section.name +
                    "] ist der Benutzername: wer den Benutzernamen sieht (im Protokoll, in diesem "
                    "Bericht), kennt das Kennwort. Ein eigenes Kennwort wählen.");
        }
        if (field == "password" && k.value == "*") {
            Add("PC027", Severity::Warnung, k.line, section.name,
                "Das Kennwort in [" + section.name +
                    "] ist „*“: net fragt dann nach dem Kennwort, und -verbinden wartet oder "
                    "scheitert. Das Kennwort ausschreiben.");
        }
        if (field == "password" && !k.value.empty() && k.value[0] == '/') {
            Add("PC025", Severity::Warnung, k.line, section.name,
                "Das Kennwort in [" + section.name +
                    "] beginnt mit „/“: net kann es als Schalter lesen. Ein Kennwort wählen, "
                    "das nicht mit „/“ beginnt.");
        }
    }
}

// What a value took in: a password line, section headers and keys in a quoted value over
// several lines, the next line after "\"; a password cut at "#" or ";"; a key written twice.
void Checker::Values(const SettingsSection& section) {
    for (const SettingsKey& k : section.keys) {
        if (k.line == 0) {
            continue;
        }
        const bool password = IsPasswordKey(k.name);
        if (k.times > 1) {
            Add("PC012", Severity::Warnung, k.line, section.name,
                Quoted(k.name) + " steht in [" + section.name + "] " + std::to_string(k.times) +
                    "-mal (zuerst in Zeile " + std::to_string(k.firstLine) +
                    "): es gilt der Wert aus Zeile " + std::to_string(k.line) +
                    ". Den Schlüssel nur einmal schreiben.");
        }
        // A value that a password refers to gets PC007 and nothing else.
        if (k.secret && !password) {
            Add("PC007", Severity::Fehler, k.line, section.name,
                "Der Wert von " + Quoted(k.name) + " in [" + section.name +
                    "] ist zugleich ein Kennwort (ein Kennwort verweist auf ihn): Pelmar "
                    "verwendet ihn nicht" +
                    (section.name == "default" ? std::string(" und verbindet [default] nicht")
                                               : std::string(" (er gilt als leer)")) +
                    ". Das Kennwort ausschreiben.");
            continue;
        }
        if (k.passwordLine != 0) {
            // The remedy follows how the value was opened: no quote means a trailing "\\", else a
            // backtick or triple quotes.
            const std::string remedy = k.quote.empty()  ? "Den „\\“ am Zeilenende entfernen."
                                       : k.quote == "`" ? "Den schließenden Backtick setzen."
                                                        : "Die schließenden \"\"\" setzen.";
            Add("PC006", Severity::Fehler, k.line, section.name,
                "Der Wert von " + Quoted(k.name) + " in [" + section.name +
                    "] nimmt die Kennwortzeile " + std::to_string(k.passwordLine) +
                    " auf: Pelmar verwendet ihn nicht" +
                    (section.name == "Default" || section.name == "default"
                         ? std::string(" (er gilt als leer)")
                         : " und verbindet und trennt [" + section.name + "] nicht") +
                    ". " + remedy);
            continue;
        }
        if (!k.quote.empty() && k.lastLine > k.line) {
            std::vector<std::string> headers, keys;
            std::vector<int> headerLines, keyLines;
            // The value's lines: the first stands on the key line; a line break is LF, CR LF,
            // CRs before an LF, or a CR alone, as the reader reads them.
            const std::string_view v = k.value;
            int line = k.line;
            // The loop ends when the last piece runs to the value's end; the line counter starts
            // on the key line, so the first piece, which stands on the key line, is never checked.
            for (size_t start = 0; start <= v.size();) {
                size_t end = v.find_first_of("\r\n", start);
                end = end == std::string_view::npos ? v.size() : end;
                const std::string_view text = Trim(v.substr(start, end - start));
                if (line > k.line && !text.empty()) {
                    // A header is a trimmed line starting with "[" that has a "]" later; a key
                    // line has "=" or ":" after its first byte and does not start with "#" or ";".
                    if (text[0] == '[' && text.find(']') != std::string_view::npos) {
                        headers.emplace_back(text.substr(1, text.rfind(']') - 1));
                        headerLines.push_back(line);
                    } else if (const size_t d = text.find_first_of("=:");
                               d != std::string_view::npos && d > 0 && text[0] != '#' &&
                               text[0] != ';') {
                        keys.emplace_back(Trim(text.substr(0, d)));
                        keyLines.push_back(line);
                    }
                }
                if (end == v.size()) {
                    break;
                }
                size_t next = end + 1;
                // A run of CRs ending in an LF counts as one break, as does a lone CR: "a\r\r\nb"
                // and "a\rb" each give two lines.
                if (v[end] == '\r') {
                    size_t lf = end;
                    while (lf < v.size() && v[lf] == '\r') {
                        ++lf;
                    }
                    next = lf < v.size() && v[lf] == '\n' ? lf + 1 : end + 1;
                }
                start = next;
                ++line;
            }
            if (!headers.empty() || !keys.empty()) {
                // What a password took in is part of the password: its lines are named by
                // number, never by their text. Other values name the headers and keys.
                const bool secret = password || k.secret;
                // Gives "Zeile 4" or "den Zeilen 4, 5 und 7".
                const auto numbers = [](const std::vector<int>& lines) {
                    std::string out = lines.size() == 1 ? "Zeile " : "den Zeilen ";
                    for (size_t i = 0; i < lines.size(); ++i) {
                        out += (i == 0                  ? ""
                                : i + 1 == lines.size() ? " und "
                                                        : ", ") +
                               std::to_string(lines[i]);
                    }
                    return out;
                };
                // Names at most five quoted keys: seven keys give five names and "und 2 weitere".
                const auto names = [](const std::vector<std::string>& list) {
                    std::string out;
                    for (size_t i = 0; i < list.size() && i < 5; ++i) {
                        out += (i == 0 ? "" : ", ") + Quoted(list[i]);
                    }
                    return list.size() > 5
                               ? out + " und " + std::to_string(list.size() - 5) + " weitere"
                               : out;
                };
                std::string taken;
                if (!headers.empty()) {
                    taken = secret ? "Abschnittsköpfe in " + numbers(headerLines)
                                   : "die Abschnitte " + Sections(headers);
                }
                if (!keys.empty()) {
                    taken += (taken.empty() ? "" : " und ") +
                             (secret ? "Schlüsselzeilen in " + numbers(keyLines)
                                     : "die Schlüssel " + names(keys));
                }
                const std::string quote = k.quote == "`" ? "Backtick" : "\"\"\"";
                Add("PC005", Severity::Fehler, k.line, section.name,
                    "Der Wert von " + Quoted(k.name) + " in [" + section.name + "] beginnt mit " +
                        (k.quote == "`" ? "einem Backtick" : quote) + ", der erst in Zeile " +
                        std::to_string(k.lastLine) + " schließt: er nimmt die Zeilen " +
                        std::to_string(k.line + 1) + " bis " + std::to_string(k.lastLine) +
                        " auf, darunter " + taken + ", die dann nicht gelten. Den schließenden " +
                        quote + " in Zeile " + std::to_string(k.line) + " setzen.");
            }
        }
        // A share value over several lines passes its line breaks to net; passwords and secret
        // values are left out.
        if (!k.quote.empty() && k.lastLine > k.line && !password && !k.secret &&
            !ShareKeyField(ToLower(k.name)).empty() &&
            k.value.find_first_of("\r\n") != std::string::npos) {
            Add("PC028", Severity::Warnung, k.line, section.name,
                "Der Wert von " + Quoted(k.name) + " in [" + section.name +
                    "] läuft über die Zeilen " + std::to_string(k.line) + " bis " +
                    std::to_string(k.lastLine) +
                    ": net bekommt ihn mit den Zeilenumbrüchen. Den Wert in eine Zeile schreiben.");
        }
        if (k.continued) {
            Add("PC017", Severity::Warnung, k.line, section.name,
                "Der Wert von " + Quoted(k.name) + " endet mit „\\“ und nimmt die nächste Zeile " +
                    "auf" +
                    (password || k.secret ? std::string(".")
                                          : " (Wert: " + Quoted(k.value) + ").") +
                    " Den „\\“ am Zeilenende entfernen, oder den Wert in Backticks setzen.");
        }
        // k.comment holds the character that cut the password; 0 means it was not cut.
        if (password && k.comment != 0) {
            Add("PC010", Severity::Warnung, k.line, section.name,
                "Das Kennwort " + Quoted(k.name) + " in [" + section.name + "] endet vor „" +
                    std::string(1, k.comment) + "“: ab „" + std::string(1, k.comment) +
                    "“ ist der Rest der Zeile Kommentar, net bekommt nur den Teil davor. Das "
                    "Kennwort in Backticks setzen: " +
                    k.name + " = `…`");
        }
    }
}

// The names to resolve: the default server first, then each row's server; rows without one add the
// lower-cased server keys of sections the run never reached; the built-in server when built-in
// shares were used. Duplicates are dropped keeping the first place.
void Checker::Resolve() {
    std::vector<std::string> names = {r_.server.value};
    for (const Row& row : r_.rows) {
        if (!row.server.empty()) {
            names.push_back(row.server);
        } else if (const SettingsSection* s = cfg_.FindSection(row.section)) {
            for (const SettingsKey& k : s->keys) {
                if (ShareKeyField(ToLower(k.name)) == "server" && !k.value.empty() &&
                    k.passwordLine == 0 && row.action == Action::NotReached) {
                    names.push_back(ToLower(k.value));
                }
            }
        }
    }
    if (r_.connect.builtinShares) {
        names.push_back(build::kServers[0]);
    }
    std::vector<std::string> unique;
    for (const std::string& n : names) {
        if (std::find(unique.begin(), unique.end(), n) == unique.end()) {
            unique.push_back(n);
        }
    }
    for (const std::string& name : unique) {
        const bool resolves = CheckServer(quiet_.ctx, name);
        r_.servers.push_back({name, resolves});
        // PC008 leaves out the server the run stopped on and the default server, whose failures
        // PC003 and PC002 already report.
        if (!resolves && name != r_.connect.stoppedOn && name != r_.server.value) {
            Add("PC008", Severity::Fehler, 0, "",
                "Der Server " + Quoted(name) + " ist auf diesem Rechner nicht auflösbar.");
        }
    }
}

// Gives "keine", one name such as "LF", or "gemischt (LF und CR LF)", "gemischt (LF, CR LF und
// CR)".
std::string LineEnds(const SettingsFileInfo& info) {
    std::vector<std::string> ends;
    for (const auto& [present, name] :
         {std::pair{info.lf, "LF"}, std::pair{info.crlf, "CR LF"}, std::pair{info.cr, "CR"}}) {
        if (present) {
            ends.emplace_back(name);
        }
    }
    if (ends.empty()) {
        return "keine";
    }
    std::string last = ends.back();
    if (ends.size() == 1) {
        return last;
    }
    ends.pop_back();
    std::string list = ends[0];
    for (size_t i = 1; i < ends.size(); ++i) {
        list += ", " + ends[i];
    }
    return "gemischt (" + list + " und " + last + ")";
}

}  // namespace

// Every text of the report that comes from the file, made safe to show: a text that holds a
// secret of the file in any letter case loses it to "****", and line breaks and tabs are
// escaped, so that a value over several lines can never forge a line of the report. The
// file's structure (names, drives, shares, servers, net lines) is searched for what can only
// hide there by accident (a password line taken into another value, a key that a password
// refers to, a password written into a key name or a section header); the report's own
// sentences for the passwords themselves, too: a password that equals a share's or a
// section's name stays visible as that name, never as a password.
class Scrubber {
  public:
    // Names, drives, shares, servers and commands are cleaned with the structural list; the
    // report's sentences and refusals with the longer list, which also holds the passwords.
    Scrubber(const std::vector<std::string>& structural, const std::vector<std::string>& all)
        : structural_(Prepare(structural)), all_(Prepare(all)) {}

    void operator()(Report& r) const {
        for (Value* v : {&r.user, &r.password, &r.server, &r.domain}) {
            Clean(v->value, structural_);
        }
        for (Row& row : r.rows) {
            for (std::string* t : {&row.section, &row.drive, &row.share, &row.server, &row.user,
                                   &row.domain, &row.userFrom.section, &row.userFrom.key,
                                   &row.passwordFrom.section, &row.passwordFrom.key}) {
                Clean(*t, structural_);
            }
            Clean(row.why, all_);
            for (std::string& c : row.commands) {
                Clean(c, structural_);
            }
        }
        for (Run* run : {&r.connect, &r.disconnect}) {
            Clean(run->stoppedAt, structural_);
            Clean(run->stoppedOn, structural_);
            Clean(run->refused, all_);
            for (std::vector<std::string>* list : {&run->commands, &run->builtinCommands}) {
                for (std::string& c : *list) {
                    Clean(c, structural_);
                }
            }
        }
        for (std::string& w : r.windowDiffers) {
            Clean(w, all_);
        }
        for (Finding& f : r.findings) {
            Clean(f.section, structural_);
            Clean(f.text, all_);
        }
        for (ResolvedServer& s : r.servers) {
            Clean(s.name, structural_);
        }
    }

  private:
    // Trims each secret and keeps only those of four or more bytes, lower-cased and longest first;
    // shorter secrets are never searched for.
    static std::vector<std::string> Prepare(const std::vector<std::string>& secrets) {
        std::vector<std::string> lower;
        for (const std::string& s : secrets) {
            const std::string_view t = Trim(s);
            if (t.size() >= 4) {
                lower.push_back(ToLower(t));
            }
        }
        // Longer secrets first, so that a part never leaves the rest of a longer one behind.
        std::sort(lower.begin(), lower.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        return lower;
    }

    static void Clean(std::string& text, const std::vector<std::string>& secrets) {
        for (const std::string& secret : secrets) {
            // Lower-cased again for each secret, so earlier replacements are seen. If lower-casing
            // changed the length, positions would not line up, so the whole text becomes "****".
            std::string lower = ToLower(text);
            if (lower.find(secret) == std::string::npos) {
                continue;
            }
            if (lower.size() != text.size()) {
                text = "****";  // lower-casing moved the bytes: nothing of it is shown
                return;
            }
            // The replacement goes into both strings so their positions stay aligned; "****" is
            // four bytes, so the next search starts just past it. "x Geheim y" with secret
            // "geheim" becomes "x **** y".
            for (size_t p = lower.find(secret); p != std::string::npos;
                 p = lower.find(secret, p + 4)) {
                text.replace(p, secret.size(), "****");
                lower.replace(p, secret.size(), "****");
            }
        }
        std::string out;
        // Escaping comes after masking, so a secret that spans a line break is still found.
        for (const char c : text) {
            out += c == '\n'   ? std::string("\\n")
                   : c == '\r' ? std::string("\\r")
                   : c == '\t' ? std::string("\\t")
                               : std::string(1, c);
        }
        text = std::move(out);
    }

    std::vector<std::string> structural_, all_;
};

// The length of a diagnostic line's time stamp ("YYYY/MM/DD HH:MM:SS ").
constexpr size_t kStamp = 20;

Report BuildReport(Context& ctx, const std::string& file, const Options& options) {
    Report r;
    r.netz = options.netz;
    // Starts as unreadable, so each early return reports that.
    r.exitCode = kUnreadable;
    std::string path = file;
    // No file given: every candidate path is listed for display, then Get_file picks the one to
    // load.
    if (path.empty()) {
        for (const std::string& candidate : SettingsCandidates(ctx)) {
            r.candidates.push_back(ctx.fs.DisplayPath(candidate));
        }
        path = Get_file(ctx);
        if (path.empty()) {
            r.error = "Keine Einstellungsdatei gefunden.";
            return r;
        }
    }
    r.file = ctx.fs.DisplayPath(path);
    // The load's fatal line is the report's error.
    struct : Streams {
        void WriteOut(std::string_view b) override { text += b; }
        void WriteErr(std::string_view b) override { text += b; }
        std::string text;
    } captured;
    struct : Clock {
        LocalTime Now() override { return {}; }
    } clock;
    Logger log(captured, clock, LogLevels{false, false, false});
    Context load{log, ctx.fs, ctx.env, ctx.launcher, ctx.resolver, ctx.ansi, ctx.programPath};
    SettingsFileInfo info;
    std::optional<SettingsDocument> cfg = ReadSettings(load, path, &info);
    if (!cfg) {
        r.error = captured.text.substr(std::min<size_t>(captured.text.size(), kStamp));
        return r;
    }
    // ANSI lines replace the plain encoding name, keeping "UTF-8 mit BOM" ahead of it when the
    // file has a BOM.
    r.encoding = info.bom ? "UTF-8 mit BOM" : "UTF-8";
    if (!info.ansiLines.empty()) {
        r.encoding = (info.bom ? r.encoding + ", " : std::string()) + "ANSI-Codepage " +
                     std::to_string(info.codePage) + " in " + LineList(info.ansiLines);
    }
    r.lineEnds = LineEnds(info);
    Checker(ctx, r, *cfg, options).Check(path);
    std::vector<std::string> structural = cfg->SecretTexts(false);
    for (const std::string& name : cfg->SectionNames()) {
        // A header written like a password line ("[Passwort = …]").
        if (name.find_first_of("=:") != std::string::npos && LooksLikePasswordLine(name)) {
            const size_t d = name.find_first_of("=:");
            structural.push_back(d == std::string::npos ? name : name.substr(d + 1));
        }
    }
    // The sentence list holds the structural texts too, so nothing masked in a name shows up in a
    // sentence.
    std::vector<std::string> all = cfg->SecretTexts(true);
    all.insert(all.end(), structural.begin(), structural.end());
    Scrubber(structural, all)(r);
    std::stable_sort(r.findings.begin(), r.findings.end(), [](const Finding& a, const Finding& b) {
        return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line);
    });
    bool counted = false;
    for (Finding& f : r.findings) {
        f.accepted = std::find(options.accepted.begin(), options.accepted.end(), f.code) !=
                     options.accepted.end();
        // Only a finding that is neither accepted nor a hint counts.
        counted = counted || (!f.accepted && f.severity != Severity::Hinweis);
    }
    const bool unresolved = std::any_of(r.servers.begin(), r.servers.end(),
                                        [](const ResolvedServer& s) { return !s.resolves; });
    // An unresolved server outranks findings: one failing server gives kUnresolved even when every
    // finding is accepted.
    r.exitCode = unresolved ? kUnresolved : counted ? kFindings : kClean;
    return r;
}

}  // namespace pelmar::check
