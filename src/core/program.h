// The entry routine: command line, the log file's header, logon defaults, and the one mode the
// process runs.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "context.h"
#include "logon_defaults.h"
#include "run_state.h"

namespace pelmar {

struct WindowParams {
    std::string user;
    std::string pass;
    std::string DefaultServer;
    std::string file;
    bool server_connect = false;
};

struct WindowOutcome {
    bool created = false;
    std::string error;  // why the window could not be created
};

class WindowHost {
  public:
    virtual ~WindowHost() = default;
    // Builds the logon window and runs its message loop until the window is closed.
    virtual WindowOutcome RunWindow(const WindowParams& params) = 0;
};

// The log file's first line of a run: Pelmar's version, the mode and the arguments, the
// Windows user (USERNAME) and the computer. One line: every variable part is quoted, control
// characters escaped. The arguments never carry credentials (Pelmar takes none from them).
std::string LogHeader(const std::vector<std::string>& args, const Flags& flags, Environment& env);

// Returns the process's exit code. `args` is the command line split by the platform's rules;
// IFCONSOLE tells whether the process attached to its parent's console at start.
int RunProgram(const std::vector<std::string>& args, bool IFCONSOLE, Streams& streams, Context& ctx,
               RunState& rs, WindowHost& window);

// The one mode the flags ask for, with the logon defaults read: what RunProgram does after the
// command line and the settings search. pelmar-check runs it with a pretend net.
int RunMode(const Flags& flags, const LogonDefaults& defaults, bool IFCONSOLE, Context& ctx,
            RunState& rs, WindowHost& window);

}  // namespace pelmar
