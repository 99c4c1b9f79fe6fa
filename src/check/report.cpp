// pelmar-check's command line and its two renderings: text for people, JSON for scripts.
#include <algorithm>
#include <cstdio>
#include <map>

#include "check.h"
#include "text.h"

namespace pelmar::check {
namespace {

// Printed to standard error after each usage error message, and alone for -h or -help. Its list of
// exit codes repeats the constants declared with the report types, so the two must change
// together.
constexpr const char* kUsageText =
    "Aufruf: pelmar-check [-json] [-netz] [-akzeptiere CODE[,CODE…]] [DATEI]\n"
    "        pelmar-check [-json] [-netz] -vergleich ALT NEU\n"
    "  DATEI       die zu prüfende Einstellungsdatei; ohne: die Datei, die pelmar.exe in\n"
    "              diesem Ordner finden würde\n"
    "  -json       der Bericht als ein JSON-Objekt (nur ASCII)\n"
    "  -netz       die Server mit der Namensauflösung dieses Rechners auflösen\n"
    "  -akzeptiere Befunde dieser Codes zeigen, aber nicht im Exit-Code zählen\n"
    "  -vergleich  was sich für die Benutzer von ALT zu NEU ändert\n"
    "Exit-Code: 0 keine Fehler und Warnungen; 1 Datei nicht gefunden oder nicht lesbar;\n"
    "  2 falscher Aufruf; 3 Fehler oder Warnungen (mit -vergleich: die Läufe unterscheiden\n"
    "  sich); 4 mit -netz: ein Server ist nicht auflösbar (4 geht vor 3).\n";

// Gives the German severity name used in the text report, in FindingLine and as the "severity"
// value in JSON. The trailing empty return serves only values outside the three enumerators.
const char* SeverityName(Severity s) {
    switch (s) {
        case Severity::Fehler:
            return "Fehler";
        case Severity::Warnung:
            return "Warnung";
        case Severity::Hinweis:
            return "Hinweis";
    }
    return "";
}

// Label for a row's action in the text report. The StoppedHere label states exit code 3 outright,
// the code the simulated connect run ends with in that case.
const char* ActionText(Action a) {
    switch (a) {
        case Action::Connect:
            return "verbinden";
        case Action::SkipDefaults:
            return "übersprungen: Vorgaben";
        case Action::SkipLinux:
            return "übersprungen: Linux-Abschnitt";
        case Action::Refused:
            return "nicht verbunden";
        case Action::StoppedHere:
            return "endet hier (Exit-Code 3)";
        case Action::NotReached:
            return "nicht erreicht";
    }
    return "";
}

// Fixed English codes for the same actions, used only in JSON, so that scripts need not match the
// German labels.
const char* ActionCode(Action a) {
    switch (a) {
        case Action::Connect:
            return "connect";
        case Action::SkipDefaults:
            return "skip-defaults";
        case Action::SkipLinux:
            return "skip-linux";
        case Action::Refused:
            return "refused";
        case Action::StoppedHere:
            return "stopped";
        case Action::NotReached:
            return "not-reached";
    }
    return "";
}

// Characters that do not print (terminal control sequences among them) are escaped, so that
// a name in the file can never hide or erase a line of the report on a terminal.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // Walks the text one UTF-8 character at a time. A byte that does not start a valid sequence is
    // written as "\x" plus its two hex digits, and the walk moves on by one byte so the rest still
    // decodes.
    while (pos < text.size()) {
        const Utf8Char c = DecodeUtf8(text, pos);
        char buf[16];
        if (!c.valid) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[pos]));
            out += buf;
            pos += 1;
            continue;
        }
        if (c.cp == '\n' || IsPrint(c.cp)) {
            out.append(text.substr(pos, c.len));
        } else {
            std::snprintf(buf, sizeof buf, c.cp < 0x10000 ? "\\u%04x" : "\\U%08x",
                          static_cast<unsigned>(c.cp));
            out += buf;
        }
        pos += c.len;
    }
    return out;
}

// Tallies behind both the text summary line and the JSON "summary" object.
struct Counts {
    int connected = 0, skipped = 0, notReached = 0;
    int fehler = 0, warnungen = 0, hinweise = 0;
};

Counts Count(const Report& r) {
    Counts c;
    // Rows named "Default" or "DEFAULT" are left out. Connect counts as connected, SkipLinux and
    // Refused as skipped, and NotReached and StoppedHere as not reached; SkipDefaults falls in
    // none of the three.
    for (const Row& row : r.rows) {
        if (row.section == "Default" || row.section == "DEFAULT") {
            continue;
        }
        c.connected += row.action == Action::Connect;
        c.skipped += row.action == Action::SkipLinux || row.action == Action::Refused;
        c.notReached += row.action == Action::NotReached || row.action == Action::StoppedHere;
    }
    // Each finding adds one to the counter of its severity, whether or not it is accepted.
    for (const Finding& f : r.findings) {
        (f.severity == Severity::Fehler    ? c.fehler
         : f.severity == Severity::Warnung ? c.warnungen
                                           : c.hinweise) += 1;
    }
    return c;
}

// Puts the count in front and takes the singular only for exactly one. Plural(1, "Warnung",
// "Warnungen") gives "1 Warnung" and Plural(0, …) gives "0 Warnungen".
std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// An empty section marks a built-in value. Otherwise section S and key K give "([S] K)".
std::string Origin(const Value& v) {
    return v.section.empty() ? "(eingebaut)" : "([" + v.section + "] " + v.key + ")";
}

std::string FindingLine(const Finding& f) {
    return (f.line > 0          ? "Zeile " + std::to_string(f.line)
            : f.section.empty() ? std::string("Datei")
                                : "Abschnitt [" + f.section + "]") +
           ": " + f.code + " " + SeverityName(f.severity) + (f.accepted ? " (akzeptiert)" : "") +
           ": " + f.text;
}

// Findings in line order; more than five of one code become one line with the count and the
// first line numbers, where the first of them stands.
std::string FindingsText(const std::vector<Finding>& findings) {
    // Groups pointers to the findings by code. They point into the caller's vector, which must not
    // change while this runs.
    std::map<std::string, std::vector<const Finding*>> byCode;
    for (const Finding& f : findings) {
        byCode[f.code].push_back(&f);
    }
    std::string out;
    // The output follows the order of the input vector, which the report keeps by line.
    for (const Finding& f : findings) {
        const std::vector<const Finding*>& same = byCode[f.code];
        // Five or fewer findings of a code are printed one by one.
        if (same.size() <= 5) {
            out += "  " + FindingLine(f) + "\n";
            continue;
        }
        // Above five, only the first finding of that code in vector order writes the combined
        // line, and the later ones are dropped here.
        if (same.front() != &f) {
            continue;
        }
        std::string lines;
        for (size_t i = 0; i < same.size() && i < 5; ++i) {
            lines += (i == 0 ? "" : ", ") + std::to_string(same[i]->line);
        }
        out += "  " + f.code + " " + SeverityName(f.severity) +
               (f.accepted ? " (akzeptiert)" : "") + ", " + std::to_string(same.size()) +
               "-mal, Zeilen " + lines + " …; die erste: " + f.text + "\n";
    }
    return out;
}

// One line built from Count. The noun "Fehler" is the same for one and many.
std::string SummaryLine(const Report& r) {
    const Counts c = Count(r);
    return "Zusammenfassung: " + Plural(c.connected, "Laufwerk", "Laufwerke") + " verbunden, " +
           std::to_string(c.skipped) + " übersprungen, " + std::to_string(c.notReached) +
           " nicht erreicht; " + Plural(c.fehler, "Fehler", "Fehler") + ", " +
           Plural(c.warnungen, "Warnung", "Warnungen") + ", " +
           Plural(c.hinweise, "Hinweis", "Hinweise") + "\n";
}

// JSON text: ASCII only, everything else as \uXXXX (UTF-16, surrogate pairs beyond the BMP),
// bytes that are not UTF-8 as U+FFFD, so that any reader and any code page takes it as is.
void JsonString(std::string& out, std::string_view s) {
    out += '"';
    size_t pos = 0;
    char buf[16];
    while (pos < s.size()) {
        const Utf8Char c = DecodeUtf8(s, pos);
        pos += c.len;
        const char32_t cp = c.valid ? c.cp : 0xFFFD;
        // Quote and backslash get a leading backslash, and newline, carriage return and tab use
        // their short escapes. Other characters from 0x20 to 0x7E pass through as they are.
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
            out += buf;
        } else {
            const unsigned v = static_cast<unsigned>(cp) - 0x10000;
            std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xD800 + (v >> 10),
                          0xDC00 + (v & 0x3FF));
            out += buf;
        }
    }
    out += '"';
}

std::string Json(std::string_view s) {
    std::string out;
    JsonString(out, s);
    return out;
}

// Items are separated by ", " with no trailing comma; an empty vector gives "[]".
std::string JsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i ? ", " : "") + Json(items[i]);
    }
    return out + "]";
}

// Writes value, section and key even when section and key are empty, so a built-in value shows two
// empty strings rather than missing fields.
std::string JsonValue(const Value& v) {
    return "{\"value\": " + Json(v.value) + ", \"section\": " + Json(v.section) +
           ", \"key\": " + Json(v.key) + "}";
}

std::string JsonFinding(const Finding& f) {
    return "{\"code\": " + Json(f.code) + ", \"severity\": " + Json(SeverityName(f.severity)) +
           ", \"line\": " + std::to_string(f.line) + ", \"section\": " + Json(f.section) +
           ", \"text\": " + Json(f.text) + ", \"accepted\": " + (f.accepted ? "true" : "false") +
           "}";
}

// An empty stoppedAt or refused becomes JSON null. The refusal reason appears under the key
// "connectsNothing".
std::string JsonRun(const Run& run) {
    return "{\"commands\": " + JsonList(run.commands) +
           ", \"exitCode\": " + std::to_string(run.exitCode) +
           ", \"stoppedAt\": " + (run.stoppedAt.empty() ? "null" : Json(run.stoppedAt)) +
           ", \"connectsNothing\": " + (run.refused.empty() ? "null" : Json(run.refused)) +
           ", \"builtinShares\": " + (run.builtinShares ? "true" : "false") + "}";
}

// The short JSON object used for usage errors and for unreadable files in compare mode. Like the
// other JSON outputs, it ends with a newline.
std::string JsonError(const std::string& error, int exitCode) {
    return "{\"error\": " + Json(error) + ", \"exitCode\": " + std::to_string(exitCode) + "}\n";
}

// The drive letter of a net use line ("net use t: …").
std::string DriveOf(const std::string& command) {
    // Takes the word between the second and third space and lowercases it. "net use T: \\srv\x"
    // has spaces at 3, 7 and 10, so the result is "t:". Without a second space the result is "",
    // and without a third it is the rest of the line.
    const size_t start = command.find(' ', command.find(' ') + 1);
    const size_t end = command.find(' ', start + 1);
    return start == std::string::npos ? "" : ToLower(command.substr(start + 1, end - start - 1));
}

}  // namespace

// Writes the headline, the searched places when a search took place, encoding and line ends, then
// the summary, defaults, rows, built-in shares, both runs, servers and findings.
std::string ReportText(const Report& r) {
    std::string out = "Einstellungsdatei: " + r.file + "\n";
    if (!r.candidates.empty()) {
        out += "  gesucht (in dieser Reihenfolge):\n";
        for (const std::string& c : r.candidates) {
            out += "    " + c + "\n";
        }
    }
    out += "  Kodierung: " + r.encoding + "; Zeilenenden: " + r.lineEnds + "\n";
    out += SummaryLine(r) + "\n";
    out += "Vorgaben (Anmeldefenster und -verbinden):\n";
    out += "  Benutzername: " + (r.user.value.empty() ? "(leer)" : r.user.value) + " " +
           Origin(r.user) + "\n";
    out += "  Kennwort:     " + (r.password.value.empty() ? "(leer)" : r.password.value) + " " +
           Origin(r.password) + "\n";
    out += "  Server:       " + r.server.value + " " + Origin(r.server) + "\n";
    out += "  Domäne:       " + r.domain.value + " " + Origin(r.domain) + "\n\n";
    // typedRows decides whether the rows are headed as the logon window's run with typed
    // credentials or as the -verbinden run.
    out += r.typedRows ? "Abschnitte (Anmeldefenster, mit eingetippten Anmeldedaten):\n"
                       : "Abschnitte (-verbinden):\n";
    if (r.rows.empty()) {
        out += "  (keine)\n";
    }
    for (const Row& row : r.rows) {
        out += "  [" + row.section + "] (Zeile " + std::to_string(row.line) +
               "): " + ActionText(row.action) + (row.why.empty() ? "" : ": " + row.why) + "\n";
        // Drive details appear only for rows that connected or ended the run. A row without its
        // own server is shown with the first default server.
        if (row.action == Action::Connect || row.action == Action::StoppedHere) {
            out += "    Laufwerk " + row.drive + ", Freigabe " + row.share + ", Server " +
                   (row.ownServer ? row.server : "erster Standardserver " + row.server) +
                   ", Benutzer " + row.user + ", Domäne " + row.domain + "\n";
        }
        for (const std::string& command : row.commands) {
            out += "    " + command + "\n";
        }
    }
    const Run& run = r.connect;
    out += "\nEingebaute Freigaben p:, h:, t:: " +
           std::string(run.builtinShares ? "werden verbunden.\n" : "werden nicht verbunden.\n");
    for (const std::string& command : run.builtinCommands) {
        out += "    " + command + "\n";
    }
    // A refusal is reported ahead of a stop. Only a run with neither gives the number of net use
    // lines.
    out += "\n-verbinden: ";
    if (!run.refused.empty()) {
        out += "verbindet nichts (" + run.refused + "), ";
    } else if (!run.stoppedAt.empty()) {
        out += "endet in [" + run.stoppedAt + "], ";
    } else {
        out += std::to_string(run.commands.size()) + " net-use-Zeilen, ";
    }
    out += "Exit-Code " + std::to_string(run.exitCode) + "\n";
    for (const std::string& w : r.windowDiffers) {
        out += "  " + w + "\n";
    }
    out += "-trennen: " + std::to_string(r.disconnect.commands.size()) +
           " net-use-Zeilen, Exit-Code " + std::to_string(r.disconnect.exitCode) + "\n";
    for (const std::string& command : r.disconnect.commands) {
        out += "    " + command + "\n";
    }
    // The server list appears only when the report was built with -netz.
    if (r.netz) {
        out += "\nServer (-netz, Namensauflösung dieses Rechners):\n";
        for (const ResolvedServer& s : r.servers) {
            out += "  " + s.name + ": " + (s.resolves ? "auflösbar" : "nicht auflösbar") + "\n";
        }
    }
    out += "\nBefunde: " +
           (r.findings.empty() ? std::string("keine") : std::to_string(r.findings.size())) + "\n";
    out += FindingsText(r.findings);
    out += "Exit-Code: " + std::to_string(r.exitCode) + "\n";
    // The whole text passes through Printable once, so control characters from section names,
    // values or commands are escaped wherever they appear.
    return Printable(out);
}

// A report with no file or with an error takes a short form holding file, candidates, error and
// exit code. A script can tell this form apart by its missing "summary".
std::string ReportJson(const Report& r) {
    if (r.file.empty() || !r.error.empty()) {
        return "{\"file\": " + Json(r.file) + ", \"candidates\": " + JsonList(r.candidates) +
               ", \"error\": " + Json(r.error) + ", \"exitCode\": " + std::to_string(r.exitCode) +
               "}\n";
    }
    // The same counts the text summary uses.
    const Counts c = Count(r);
    std::string out = "{\"file\": " + Json(r.file) + ", \"candidates\": " + JsonList(r.candidates) +
                      ", \"encoding\": " + Json(r.encoding) + ", \"lineEnds\": " + Json(r.lineEnds);
    out += ", \"summary\": {\"connected\": " + std::to_string(c.connected) +
           ", \"skipped\": " + std::to_string(c.skipped) +
           ", \"notReached\": " + std::to_string(c.notReached) +
           ", \"errors\": " + std::to_string(c.fehler) +
           ", \"warnings\": " + std::to_string(c.warnungen) +
           ", \"notes\": " + std::to_string(c.hinweise) + "}";
    out += ", \"defaults\": {\"user\": " + JsonValue(r.user) +
           ", \"password\": " + JsonValue(r.password) + ", \"server\": " + JsonValue(r.server) +
           ", \"domain\": " + JsonValue(r.domain) + "}";
    out += ", \"sections\": [";
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const Row& row = r.rows[i];
        out += (i ? ", " : "") + std::string("{\"name\": ") + Json(row.section) +
               ", \"line\": " + std::to_string(row.line) +
               ", \"action\": " + Json(ActionCode(row.action)) + ", \"why\": " + Json(row.why);
        // The five string fields go out through one loop over name and pointer pairs, so each gets
        // the same escaping.
        for (const auto& [key, value] :
             {std::pair<const char*, const std::string*>{"drive", &row.drive},
              {"share", &row.share},
              {"server", &row.server},
              {"user", &row.user},
              {"domain", &row.domain}}) {
            out += ", \"" + std::string(key) + "\": " + Json(*value);
        }
        out += std::string(", \"ownServer\": ") + (row.ownServer ? "true" : "false") +
               ", \"commands\": " + JsonList(row.commands) + "}";
    }
    // "run" holds the -verbinden run and "disconnect" the -trennen run. "window" lists where the
    // logon window's run would differ.
    out += std::string("], \"sectionsTyped\": ") + (r.typedRows ? "true" : "false") +
           ", \"run\": " + JsonRun(r.connect) + ", \"disconnect\": " + JsonRun(r.disconnect);
    out += ", \"window\": " + JsonList(r.windowDiffers) + ", \"servers\": [";
    for (size_t i = 0; i < r.servers.size(); ++i) {
        out += (i ? ", " : "") + std::string("{\"name\": ") + Json(r.servers[i].name) +
               ", \"resolves\": " + (r.servers[i].resolves ? "true" : "false") + "}";
    }
    out += "], \"findings\": [";
    for (size_t i = 0; i < r.findings.size(); ++i) {
        out += (i ? ", " : "") + JsonFinding(r.findings[i]);
    }
    return out + "], \"exitCode\": " + std::to_string(r.exitCode) + "}\n";
}

Comparison Compare(Context& ctx, const std::string& before, const std::string& after,
                   const Options& options) {
    // Both reports are built with the same options before anything is compared. If either has an
    // error or found no file, the result carries exit code 1 and no changes.
    Comparison c{
        BuildReport(ctx, before, options), BuildReport(ctx, after, options), {}, false, kClean};
    if (!c.before.error.empty() || c.before.file.empty() || !c.after.error.empty() ||
        c.after.file.empty()) {
        c.exitCode = kUnreadable;
        return c;
    }
    // Per drive letter: the net use line of -verbinden, and where its credentials come from.
    struct Drive {
        std::string command;
        std::string user, password;
    };
    // Maps each lowercased drive letter to its command and to its credential sources, written as
    // "[section] key". A row with several commands keeps the last one. Built-in lines are added
    // with emplace, so a section's line for the same letter wins over them; built-in lines carry
    // empty sources.
    const auto drives = [](const Report& r) {
        std::map<std::string, Drive> out;
        for (const Row& row : r.rows) {
            for (const std::string& command : row.commands) {
                out[ToLower(row.drive)] = {
                    command, "[" + row.userFrom.section + "] " + row.userFrom.key,
                    "[" + row.passwordFrom.section + "] " + row.passwordFrom.key};
            }
        }
        for (const std::string& command : r.connect.builtinCommands) {
            out.emplace(DriveOf(command), Drive{command, "", ""});
        }
        return out;
    };
    const std::map<std::string, Drive> was = drives(c.before), now = drives(c.after);
    // For each drive of the old file, removal, a changed command and a changed user or password
    // source are each reported on their own line, so one drive can give up to three lines.
    for (const auto& [drive, d] : was) {
        const auto it = now.find(drive);
        if (it == now.end()) {
            c.changes.push_back("Laufwerk " + drive + " entfällt: " + d.command);
        } else if (it->second.command != d.command) {
            c.changes.push_back("Laufwerk " + drive + " geändert: " + d.command + " → " +
                                it->second.command);
        }
        if (it != now.end() && it->second.user != d.user) {
            c.changes.push_back("Laufwerk " + drive + ": Benutzername jetzt aus " +
                                it->second.user + " (vorher " + d.user + ")");
        }
        if (it != now.end() && it->second.password != d.password) {
            c.changes.push_back("Laufwerk " + drive + ": Kennwort jetzt aus " +
                                it->second.password + " (vorher " + d.password + ")");
        }
    }
    // Drives that only the new file has are listed afterwards. The map keeps both loops in
    // drive-letter order.
    for (const auto& [drive, d] : now) {
        if (was.count(drive) == 0) {
            c.changes.push_back("Laufwerk " + drive + " neu: " + d.command);
        }
    }
    // Findings match on code and text only, ignoring line, severity and acceptance, so a finding
    // that only moved to another line is no change. Counts are not compared either, so an extra
    // copy of an existing finding is not reported.
    const auto same = [](const Finding& a, const Finding& b) {
        return a.code == b.code && a.text == b.text;
    };
    for (const Finding& f : c.after.findings) {
        if (std::none_of(c.before.findings.begin(), c.before.findings.end(),
                         [&](const Finding& g) { return same(f, g); })) {
            c.changes.push_back("Befund neu: " + FindingLine(f));
        }
    }
    for (const Finding& f : c.before.findings) {
        if (std::none_of(c.after.findings.begin(), c.after.findings.end(),
                         [&](const Finding& g) { return same(f, g); })) {
            c.changes.push_back("Befund entfällt: " + FindingLine(f));
        }
    }
    // Only the connect commands, the connect exit code and the disconnect commands decide
    // runsDiffer, and runsDiffer alone gives exit code 3. Changed credential sources or findings
    // with identical runs still exit 0.
    c.runsDiffer = c.before.connect.commands != c.after.connect.commands ||
                   c.before.connect.exitCode != c.after.connect.exitCode ||
                   c.before.disconnect.commands != c.after.disconnect.commands;
    c.exitCode = c.runsDiffer ? kFindings : kClean;
    return c;
}

// The change list and the closing sentence are independent. "keine Änderung" can stand above a
// line saying the runs differ, for example when only the exit code of -verbinden changed.
std::string ComparisonText(const Comparison& c) {
    std::string out = "Vergleich: " + c.before.file + " → " + c.after.file + "\n";
    if (c.changes.empty()) {
        out += "  keine Änderung\n";
    }
    for (const std::string& change : c.changes) {
        out += "  " + change + "\n";
    }
    out += c.runsDiffer ? "-verbinden und -trennen tun mit NEU etwas anderes als mit ALT.\n"
                        : "-verbinden und -trennen tun mit beiden Dateien dasselbe.\n";
    out += "Exit-Code: " + std::to_string(c.exitCode) + "\n";
    return Printable(out);
}

// The JSON comparison carries both connect runs, but neither disconnect run nor the two full
// reports.
std::string ComparisonJson(const Comparison& c) {
    return "{\"before\": " + Json(c.before.file) + ", \"after\": " + Json(c.after.file) +
           ", \"changes\": " + JsonList(c.changes) +
           ", \"runsDiffer\": " + (c.runsDiffer ? "true" : "false") +
           ", \"runBefore\": " + JsonRun(c.before.connect) +
           ", \"runAfter\": " + JsonRun(c.after.connect) +
           ", \"exitCode\": " + std::to_string(c.exitCode) + "}\n";
}

int RunCheck(const std::vector<std::string>& args, Streams& streams, Context& ctx) {
    bool json = false;
    Options options;
    std::vector<std::string> files;
    bool compare = false;
    std::string bad;
    // args[0] is skipped, and the loop stops at the first bad argument.
    for (size_t i = 1; i < args.size() && bad.empty(); ++i) {
        const std::string& a = args[i];
        // Anything that does not start with '-', or is only one character long, is a file, so "-"
        // alone counts as a file name.
        if (a.size() < 2 || a[0] != '-') {
            files.push_back(a);
            continue;
        }
        // Options accept one or two dashes and an optional "=value". Only -akzeptiere uses the
        // value; the others ignore it.
        std::string flag = StartsWith(a, "--") ? a.substr(2) : a.substr(1);
        std::string value;
        const size_t eq = flag.find('=');
        if (eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag.resize(eq);
        }
        if (flag == "json") {
            json = true;
        } else if (flag == "netz") {
            options.netz = true;
        } else if (flag == "vergleich") {
            compare = true;
        } else if (flag == "akzeptiere") {
            // Without "=", the list is the next argument, which is taken even if it starts with
            // '-'.
            if (eq == std::string::npos) {
                if (i + 1 >= args.size()) {
                    bad = "-akzeptiere braucht eine Liste von Codes";
                    break;
                }
                value = args[++i];
            }
            // Splits on commas, trims each piece and drops empty ones. The loop runs up to and
            // including the end, so "PC003, PC007," yields PC003 and PC007, and an empty value
            // yields nothing.
            for (size_t start = 0; start <= value.size();) {
                size_t comma = value.find(',', start);
                comma = comma == std::string::npos ? value.size() : comma;
                const std::string code(Trim(std::string_view(value).substr(start, comma - start)));
                if (!code.empty()) {
                    options.accepted.push_back(code);
                }
                start = comma + 1;
            }
        } else if (flag == "h" || flag == "help") {
            streams.WriteErr(kUsageText);
            if (json) {
                streams.WriteOut(JsonError("Aufruf", kUsage));
            }
            return kUsage;
        } else {
            bad = "unbekannte Option: " + a;
        }
    }
    // The file count is checked only when every option was understood: -vergleich needs exactly
    // two files, otherwise at most one is allowed.
    if (bad.empty() && compare && files.size() != 2) {
        bad = "-vergleich braucht zwei Dateien: ALT NEU";
    } else if (bad.empty() && !compare && files.size() > 1) {
        bad = "nur eine Datei erlaubt";
    }
    if (!bad.empty()) {
        streams.WriteErr(bad + "\n" + kUsageText);
        if (json) {
            streams.WriteOut(JsonError(bad, kUsage));
        }
        return kUsage;
    }
    // In compare mode each report's error goes to the log as fatal. On exit 1 the JSON error
    // carries the old file's error if it has one, otherwise the new file's.
    if (compare) {
        const Comparison c = Compare(ctx, files[0], files[1], options);
        for (const Report* r : {&c.before, &c.after}) {
            if (!r->error.empty()) {
                ctx.log.PrintFatal(Printable(r->error));
            }
        }
        if (c.exitCode == kUnreadable) {
            if (json) {
                streams.WriteOut(JsonError(!c.before.error.empty() ? c.before.error : c.after.error,
                                           kUnreadable));
            }
            return kUnreadable;
        }
        streams.WriteOut(json ? ComparisonJson(c) : ComparisonText(c));
        return c.exitCode;
    }
    const Report report = BuildReport(ctx, files.empty() ? "" : files[0], options);
    // When no file was found, the searched places go to standard error together with the note on
    // the built-in shares.
    if (report.file.empty()) {
        std::string text = "Keine Einstellungsdatei gefunden. Gesucht (in dieser Reihenfolge):\n";
        for (const std::string& c : report.candidates) {
            text += "  " + c + "\n";
        }
        text += "Ohne Datei verbindet Pelmar die eingebauten Freigaben p:, h:, t:.\n";
        streams.WriteErr(Printable(text));
    } else if (!report.error.empty()) {
        ctx.log.PrintFatal(Printable(report.error));
    }
    // In text mode, exit 1 writes nothing to standard output. JSON mode still writes the report,
    // which then takes its short error form.
    if (report.exitCode == kUnreadable && !json) {
        return kUnreadable;
    }
    streams.WriteOut(json ? ReportJson(report) : ReportText(report));
    return report.exitCode;
}

}  // namespace pelmar::check
