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

// The longest command line, in UTF-16 code units, that the platform starts a program with
// (32,767 with the terminating NUL).
inline constexpr size_t kMaxCommandLine = 32766;

// The first net.exe (or net.com) in the Windows search path `pathValue`. Every absolute folder
// counts, the program's own included; relative and empty entries (and so the current folder
// as such) never do. "" when none is found.
std::string LocateNet(FileSystem& fs, const std::string& pathValue);

// Runs "net" with the arguments; true when it was found, started and exited with status 0.
// When net cannot be found or started, or its command line would be too long to pass whole,
// an info line says why and nothing is started.
bool RunNet(Context& ctx, const std::vector<std::string>& args);

std::string CheckTarget(const std::string& target);
// The arguments after "net" of MapDevice's first attempt (target normalised, the share "home"
// replaced by the user name); the password is the last.
std::vector<std::string> MapArguments(const std::string& server, std::string share,
                                      const std::string& domain, const std::string& username,
                                      const std::string& password, const std::string& target);
bool MapDevice(Context& ctx, const std::string& server, const std::string& share,
               const std::string& domain, const std::string& username, const std::string& password,
               const std::string& target);
bool UnshareDevice(Context& ctx, const std::string& target);
// True when the drive is free: its root folder cannot be opened.
bool check_drive(Context& ctx, const std::string& drive);

}  // namespace pelmar
