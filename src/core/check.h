// pelmar-check: what Pelmar will do with a settings file, and the traps in it. It reads the
// file with Pelmar's own reader and rules, never starts net and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context.h"

namespace pelmar {

// Exit codes of pelmar-check.
inline constexpr int kCheckClean = 0;
inline constexpr int kCheckUnreadable = 1;
inline constexpr int kCheckUsage = 2;
inline constexpr int kCheckFindings = 3;
inline constexpr int kCheckUnresolved = 4;

struct CheckValue {
    std::string value;         // "****" for a password that is set
    std::string section, key;  // where it came from ("" for a built-in value)
};

struct CheckRow {
    std::string section;
    int line = 0;
    std::string action;  // "verbinden", "übersprungen: Linux-Abschnitt", "übersprungen: Vorgaben"
    std::string drive, share, server, user, domain;
    bool ownServer = false;  // the section names its server
    std::string command;     // the net use command line of -verbinden, password masked
};

struct CheckFinding {
    int line = 0;         // 0 where no line fits
    std::string section;  // the section, where no line fits
    std::string text;
};

struct CheckedServer {
    std::string name;
    bool resolves = false;
};

struct CheckReport {
    std::vector<std::string> candidates;  // the places looked at, when no file was named
    std::string file;
    std::string encoding;  // "UTF-8", "UTF-8 mit BOM", "ANSI-Codepage 1252"
    std::string lineEnds;  // "LF", "CR LF", "gemischt (LF und CR LF)", "keine"
    CheckValue user, password, server, domain;
    std::vector<CheckRow> rows;
    bool builtinShares = false;
    std::string builtinReason;
    std::vector<CheckFinding> findings;
    std::vector<CheckedServer> servers;  // with -netz
    int exitCode = kCheckClean;
};

// Builds the report of `file` ("": the file pelmar.exe in the program's folder would find).
// nullopt when there is no file or it cannot be loaded (the fatal line is written).
std::optional<CheckReport> BuildCheckReport(Context& ctx, const std::string& file, bool resolve);

std::string CheckReportText(const CheckReport& report);
std::string CheckReportJson(const CheckReport& report);

// The program: `pelmar-check [-json] [-netz] [FILE]`. Returns the exit code.
int RunCheck(const std::vector<std::string>& args, Streams& streams, Context& ctx);

}  // namespace pelmar
