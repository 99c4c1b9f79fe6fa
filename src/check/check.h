// pelmar-check: what Pelmar will do with a settings file, and the traps in it. It runs
// Pelmar's own connect and disconnect runs on the file with a pretend net, which records each
// command line and succeeds, and reads the file with Pelmar's own reader; it never starts a
// program and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context.h"

namespace pelmar::check {

// Exit codes of pelmar-check.
inline constexpr int kClean = 0;       // no Fehler and no Warnung (Hinweise allowed)
inline constexpr int kUnreadable = 1;  // the file cannot be found or loaded
inline constexpr int kUsage = 2;       // bad command line
inline constexpr int kFindings = 3;  // a Fehler or a Warnung (or, with -vergleich: the runs differ)
inline constexpr int kUnresolved = 4;  // with -netz: a server does not resolve (wins over 3)

enum class Severity { Fehler, Warnung, Hinweis };

struct Finding {
    std::string code;  // "PC003"
    Severity severity = Severity::Warnung;
    int line = 0;         // the line of the key or section concerned (0: none fits)
    std::string section;  // the section concerned ("" where none is)
    std::string text;
    bool accepted = false;  // listed, but left out of the exit code (-akzeptiere)
};

struct Value {
    std::string value;         // "****" for a password that is set
    std::string section, key;  // where it came from ("" for a built-in value)
};

// What the walk of the simulated -verbinden run did with a section.
enum class Action { Connect, SkipDefaults, SkipLinux, Refused, StoppedHere, NotReached };

struct Row {
    std::string section;
    int line = 0;
    Action action = Action::NotReached;
    std::string why;                                 // for Refused and StoppedHere
    std::string drive, share, server, user, domain;  // for Connect and StoppedHere
    bool ownServer = false;                          // the section names its server
    std::vector<std::string> commands;  // the net use command lines it ran, password masked
    Value userFrom, passwordFrom;       // where its credentials come from
};

// One simulated run: its net command lines in order (password masked) and how it ended.
struct Run {
    std::vector<std::string> commands;
    int exitCode = 0;
    std::string stoppedAt;  // the section where a server did not resolve ("" when none)
    std::string stoppedOn;  // that server
    std::string refused;    // why the connect run connected nothing ("" when it ran)
    bool builtinShares = false;
    std::vector<std::string> builtinCommands;  // the built-in shares' lines
};

struct ResolvedServer {
    std::string name;
    bool resolves = false;
};

struct Report {
    std::vector<std::string> candidates;  // the places looked at, when no file was named
    std::string file;
    std::string error;     // why the file cannot be checked (exit 1)
    std::string encoding;  // "UTF-8", "UTF-8 mit BOM", "ANSI-Codepage 1252 in Zeilen 2, 3"
    std::string lineEnds;  // "LF", "CR LF", "CR", "gemischt (LF und CR LF)", "keine"
    Value user, password, server, domain;
    std::vector<Row> rows;   // every section but the implicit "DEFAULT", in file order
    bool typedRows = false;  // the rows are the window's run with typed credentials
    Run connect;             // -verbinden
    Run disconnect;          // -trennen
    std::vector<std::string> windowDiffers;  // where the logon window's run would differ
    std::vector<Finding> findings;           // by line
    std::vector<ResolvedServer> servers;     // with -netz
    bool netz = false;
    int exitCode = kClean;
};

struct Options {
    bool netz = false;                  // resolve with the system's resolver
    std::vector<std::string> accepted;  // finding codes left out of the exit code
};

// The report of `file` ("": the file pelmar.exe in the program's folder would find). A file
// that cannot be found or loaded gives a report with `error` (or no `file`) and exit code 1.
Report BuildReport(Context& ctx, const std::string& file, const Options& options);

std::string ReportText(const Report& report);
std::string ReportJson(const Report& report);

// What changes for the users from one file to another.
struct Comparison {
    Report before, after;
    std::vector<std::string> changes;  // one line each: a drive, a credential source, a finding
    bool runsDiffer = false;
    int exitCode = kClean;
};

Comparison Compare(Context& ctx, const std::string& before, const std::string& after,
                   const Options& options);
std::string ComparisonText(const Comparison& c);
std::string ComparisonJson(const Comparison& c);

// The program: `pelmar-check [-json] [-netz] [-akzeptiere CODE,…] [DATEI]` or
// `pelmar-check [-json] [-netz] -vergleich ALT NEU`. Returns the exit code.
int RunCheck(const std::vector<std::string>& args, Streams& streams, Context& ctx);

}  // namespace pelmar::check
