// What a run does, step by step, for a caller that wants to know (pelmar-check). The run
// notifies it and is never steered by it; a process without one notifies nobody.
#pragma once

#include <string>

namespace pelmar {

struct ShareEntry;

// What the section walk does with a section.
enum class SectionStep {
    Share,         // a share section: handed to the run (connected or disconnected)
    SkipDefaults,  // "Default" or "DEFAULT"
    SkipLinux,     // a section for another platform
    Refused,       // one of its values took in a password line: neither connected nor
                   // disconnected
};

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // Every section the walk comes to, in file order; `entry` for Share and Refused, `why` for
    // Refused.
    virtual void Section(const std::string& name, SectionStep step, const ShareEntry* entry,
                         const std::string& why) = 0;
    // The connect run does not start (a field is empty, or the default server does not
    // resolve): nothing is connected.
    virtual void Refused(const std::string& why) = 0;
    // A server does not resolve: the run ends with NOSERVER.
    virtual void Stopped(const std::string& server) = 0;
    // The built-in share routine starts (each try of the unattended run once).
    virtual void BuiltinShares() = 0;
};

}  // namespace pelmar
