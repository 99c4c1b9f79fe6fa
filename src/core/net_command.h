// The "net use" commands that connect and disconnect network drives.
#pragma once

#include <string>
#include <vector>

#include "context.h"

namespace pelmar {

// Quotes one argument by the rules of the platform's standard command-line parser.
std::string QuoteArgument(const std::string& arg);
// The program name and the arguments, each quoted, separated by single blanks.
std::string BuildCommandLine(const std::vector<std::string>& args);

// The first net.exe (or net.com) in the Windows search path `pathValue`. Only absolute folders
// count: never the current folder, and never the program's own folder. "" when none is found.
std::string LocateNet(FileSystem& fs, const std::string& pathValue,
                      const std::string& programFolder);

// Runs "net" with the arguments; true when it was found, started and exited with status 0.
bool RunNet(Context& ctx, const std::vector<std::string>& args);

std::string CheckTarget(const std::string& target);
bool MapDevice(Context& ctx, const std::string& server, std::string share,
               const std::string& domain, const std::string& username, const std::string& password,
               std::string target);
bool UnshareDevice(Context& ctx, const std::string& target);
// True when the drive is free: its root folder cannot be opened.
bool check_drive(Context& ctx, const std::string& drive);

}  // namespace pelmar
