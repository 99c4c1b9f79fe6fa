// The runs of pelmar.exe, run on a settings file with a pretend net: it records each command
// line (password masked) and succeeds. Names resolve as the system resolves them (-netz), or
// else every name that can be a host name resolves.
#pragma once

#include <string>
#include <vector>

#include "check.h"
#include "logon_defaults.h"
#include "run_observer.h"

namespace pelmar::check {

// Output that goes nowhere and a clock that stands still, for the runs and lookups whose
// lines the report replaces.
struct Silence {
    struct : Streams {
        void WriteOut(std::string_view) override {}
        void WriteErr(std::string_view) override {}
    } streams;
    struct : Clock {
        LocalTime Now() override { return {}; }
    } clock;
    Logger log{streams, clock, LogLevels{false, false, false}};
};

// A section as the walk came to it.
struct Step {
    std::string section;
    SectionStep step = SectionStep::Share;
    ShareEntry entry;         // for Share and Refused, without the password
    std::string why;          // for Refused
    size_t firstCommand = 0;  // the first command line that belongs to it
};

struct Simulation {
    Run run;
    std::vector<Step> steps;       // in walk order
    std::vector<std::string> all;  // every command line, in order
    LogonDefaults defaults;
};

// A name that can be a host name: labels of letters, digits, "-" and "_" between dots (at
// most 253 bytes), or an IPv6 literal. A name with white space, "%(", "\", "/", a port or
// other punctuation can never resolve.
bool CanBeHostName(const std::string& name);

// The user name that stands for one typed into the logon window.
inline constexpr const char* kTypedUser = "<Benutzername>";

// Runs `pelmar.exe -verbinden` (connect) or `-trennen` on `file` as the process would, from the
// logon defaults on. With `typed`, an empty default user or password counts as typed into the
// window (kTypedUser, and a password). The file must load (the caller has read it).
Simulation Simulate(Context& ctx, const std::string& file, bool netz, bool connect,
                    bool typed = false);

}  // namespace pelmar::check
