/*
 * Finds the settings file: ProgramFolder makes the program's folder absolute, SettingsCandidates
 * pairs it and %USERPROFILE% with both file names in that order, and Get_file returns the first
 * candidate whose status is not None.
 */
#include "settings_search.h"

#include <optional>
#include <vector>

#include "text.h"

namespace pelmar {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\" or "\" (a root keeps its separator).
bool IsRoot(const std::string& path) {
    return (path.size() == 1 && IsSeparator(path[0])) ||
           (path.size() == 3 && path[1] == ':' && IsSeparator(path[2]));
}

}  // namespace

// With no separator the folder is the drive ("C:" from "C:pelmar.exe") or "."; otherwise the path
// is cut after its last separator and trailing separators are dropped unless a root remains, so
// "C:\tools\pelmar.exe" gives "C:\tools" and "\pelmar.exe" keeps "\".
std::string ProgramFolder(Context& ctx) {
    const std::string& program = ctx.programPath;
    size_t cut = program.find_last_of("\\/");
    std::string folder;
    if (cut == std::string::npos) {
        folder = (program.size() >= 2 && program[1] == ':') ? program.substr(0, 2) : ".";
    } else {
        folder = program.substr(0, cut + 1);
        while (folder.size() > 1 && IsSeparator(folder.back()) && !IsRoot(folder)) {
            folder.pop_back();
        }
    }
    std::string absolute = ctx.fs.AbsolutePath(folder);
    while (absolute.size() > 1 && IsSeparator(absolute.back()) && !IsRoot(absolute)) {
        absolute.pop_back();
    }
    return absolute;
}

std::vector<std::string> SettingsCandidates(Context& ctx) {
    const char* const sfile[] = {"pelmar.ini", ".pelmar.ini"};
    const std::vector<std::string> spath = {ProgramFolder(ctx),
                                            ctx.env.Get("USERPROFILE").value_or("")};
    std::vector<std::string> candidates;
    for (const std::string& dir : spath) {
        // An empty entry, from an unset variable or a folder that could not be made absolute, adds
        // no candidates.
        if (dir.empty()) {
            continue;
        }
        for (const char* name : sfile) {
            const std::string searchfile = dir + "\\" + name;
            ctx.log.PrintDevDebug(
                Format("Path: %s, File: %s, AbsolutePath: %s", {dir, name, searchfile}));
            candidates.push_back(searchfile);
        }
    }
    return candidates;
}

std::string Get_file(Context& ctx) {
    for (const std::string& searchfile : SettingsCandidates(ctx)) {
        if (ctx.fs.Status(searchfile) != PathKind::None) {
            return searchfile;
        }
    }
    return "";
}

}  // namespace pelmar
