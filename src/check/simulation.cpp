/*
 * Runs the real connect or disconnect mode against a settings file with every outside effect
 * replaced. PretendNet records net command lines instead of starting processes. PretendFileSystem
 * and PretendEnvironment make net.exe appear in the system folder while the settings file is still
 * read from disk. HostNameResolver answers by the shape of the name unless real lookups are asked
 * for, and NoWindow skips the logon window. Simulate wires these into a fresh Context with silent
 * logging, loads the defaults and calls RunMode. Recorder, set as the run's observer, turns each
 * section event into a Step that holds the number of command lines recorded so far, so every step
 * can be matched to its commands afterwards.
 */
#include "simulation.h"

#include <algorithm>
#include <cctype>

#include "command_line.h"
#include "net_command.h"
#include "program.h"
#include "text.h"

namespace pelmar::check {
namespace {

constexpr const char* kNetFolder = "C:\\Windows\\System32";
constexpr const char* kNet = "C:\\Windows\\System32\\net.exe";

// Records each net command line, the password (the argument after "/USER:…") masked, and
// succeeds.
class PretendNet : public ProcessLauncher {
  public:
    ProcessExit Run(const std::string&, const std::string& commandLine) override {
        // Splitting and then rebuilding keeps the recorded line in BuildCommandLine's quoting. The
        // mask replaces only the last argument, and only when some argument starts with "/USER:".
        std::vector<std::string> args = SplitCommandLine(commandLine);
        const bool credentials = std::any_of(
            args.begin(), args.end(), [](const std::string& a) { return StartsWith(a, "/USER:"); });
        if (credentials && !args.empty()) {
            args.back() = "****";
        }
        lines.push_back(BuildCommandLine(args));
        // Every call reports success with code 0 and no text, so the run goes on through every
        // section as if each net call had worked.
        return {true, 0, ""};
    }

    // Recorder reads this through a const reference. Its size at any event is the index that the
    // next recorded command line will get.
    std::vector<std::string> lines;
};

// The settings file is read from the real file system; net.exe is found in the system folder,
// and every drive letter is free.
class PretendFileSystem : public FileSystem {
  public:
    explicit PretendFileSystem(FileSystem& real) : real_(real) {}
    PathKind Status(const std::string& path) override {
        // Only the exact path kNet is faked as a file. Every other path, the settings file
        // included, goes to the real file system.
        return path == kNet ? PathKind::File : real_.Status(path);
    }
    std::string AbsolutePath(const std::string& path) override { return real_.AbsolutePath(path); }
    FileRead ReadFile(const std::string& path) override { return real_.ReadFile(path); }
    // Answers false for any path without asking the real file system.
    bool CanOpenDirectory(const std::string&) override { return false; }
    std::string DisplayPath(const std::string& path) override { return real_.DisplayPath(path); }

  private:
    FileSystem& real_;
};

class PretendEnvironment : public Environment {
  public:
    explicit PretendEnvironment(Environment& real) : real_(real) {}
    std::optional<std::string> Get(const std::string& name) override {
        // The name is lowercased before the comparison, so PATH, Path and path all return only the
        // system folder. Every other variable comes from the real environment.
        return ToLower(name) == "path" ? std::optional<std::string>(kNetFolder) : real_.Get(name);
    }

  private:
    Environment& real_;
};

class HostNameResolver : public Resolver {
  public:
    std::optional<std::vector<Address>> Resolve(const std::string& name) override {
        if (!CanBeHostName(name)) {
            return std::nullopt;
        }
        Address a;
        a.bytes = {127, 0, 0, 1};
        return std::vector<Address>{a};
    }
};

class NoWindow : public WindowHost {
  public:
    WindowOutcome RunWindow(const WindowParams&) override { return {}; }
};

class Recorder : public RunObserver {
  public:
    Recorder(Simulation& out, const PretendNet& net) : out_(out), net_(net) {}

    void Section(const std::string& name, SectionStep step, const ShareEntry* entry,
                 const std::string& why) override {
        // firstCommand is the number of lines recorded before this event, so the commands this
        // section causes start at that index. A null entry gives an empty ShareEntry.
        Step s{name, step, entry != nullptr ? *entry : ShareEntry{}, why, net_.lines.size()};
        s.entry.password.clear();  // never kept
        out_.steps.push_back(std::move(s));
    }
    void Refused(const std::string& why) override { out_.run.refused = why; }
    void Stopped(const std::string& server) override {
        out_.run.stoppedOn = server;
        // Searches from the newest step backwards, so stoppedAt names the last Share section
        // reached before the stop. If no Share step exists, stoppedAt keeps its earlier value.
        for (auto it = out_.steps.rbegin(); it != out_.steps.rend(); ++it) {
            if (it->step == SectionStep::Share) {
                out_.run.stoppedAt = it->section;
                break;
            }
        }
    }
    void BuiltinShares() override {
        // Only the first notice counts. builtinFrom keeps the index of the first builtin-share
        // command even if the run reports the builtin shares again.
        if (!out_.run.builtinShares) {
            out_.run.builtinShares = true;
            builtinFrom = net_.lines.size();
        }
    }

    // Index into PretendNet::lines, meaningful only once run.builtinShares is true.
    size_t builtinFrom = 0;

  private:
    Simulation& out_;
    const PretendNet& net_;
};

}  // namespace

bool CanBeHostName(const std::string& name) {
    // The limit counts bytes: a 254-byte name fails before any decoding.
    if (name.empty() || name.size() > 253) {
        return false;
    }
    // An IPv6 literal: hexadecimal digits, ":" and "." (an IPv4 tail).
    if (name.find(':') != std::string::npos) {
        // A name with any ':' is judged only by its characters.
        return std::all_of(name.begin(), name.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
        });
    }
    // Labels of letters (also beyond ASCII), digits, "-" and "_", at most 63 bytes each.
    size_t label = 0;
    // pos advances by each character's byte length, and label adds the same length. A two-byte
    // letter such as ä therefore counts 2 toward the 63-byte limit.
    size_t pos = 0;
    while (pos < name.size()) {
        const Utf8Char c = DecodeUtf8(name, pos);
        pos += c.len;
        // Invalid UTF-8 anywhere rejects the whole name.
        if (!c.valid) {
            return false;
        }
        // A dot resets the label count and is not counted itself.
        if (c.cp == '.') {
            label = 0;
            continue;
        }
        // In ASCII only letters, digits, '-' and '_' pass, so space, '%', '(', '\', '/' and ':'
        // fail. Beyond ASCII any printable code point that is not a space passes.
        const bool allowed =
            c.cp < 0x80 ? std::isalnum(static_cast<int>(c.cp)) != 0 || c.cp == '-' || c.cp == '_'
                        : IsPrint(c.cp) && !IsSpace(c.cp);
        label += c.len;
        if (!allowed || label > 63) {
            return false;
        }
    }
    return true;
}

Simulation Simulate(Context& ctx, const std::string& file, bool netz, bool connect, bool typed) {
    Silence silence;
    PretendFileSystem fs(ctx.fs);
    PretendEnvironment env(ctx.env);
    PretendNet net;
    HostNameResolver names;
    // netz selects the context's real resolver. Otherwise the run uses the shape-only
    // HostNameResolver.
    Resolver& resolver = netz ? ctx.resolver : names;
    Context sim{silence.log, fs, env, net, resolver, ctx.ansi, ctx.programPath};
    sim.ansiLinesNoted = true;
    Simulation out;
    // Recorder keeps references to out and net, so both must outlive the run. It is attached
    // before LoadDefaults is called.
    Recorder recorder(out, net);
    sim.observer = &recorder;
    std::optional<LogonDefaults> defaults = LoadDefaults(sim, file);
    // A file that does not load ends the simulation at once with kExitFatal.
    if (!defaults) {
        out.run.exitCode = kExitFatal;
        return out;
    }
    // The copy for the report is taken before the typed substitutions below, so out.defaults shows
    // the file's own user.
    out.defaults = *defaults;
    if (typed) {
        defaults->duser = defaults->duser.empty() ? kTypedUser : defaults->duser;
        defaults->dpass = defaults->dpass.empty() ? "x" : defaults->dpass;
    }
    out.defaults.dpass.clear();  // never kept; the report says only whether it is set
    Flags flags;
    (connect ? flags.autoconnet : flags.autodisconnect) = true;
    RunState rs;
    NoWindow window;
    out.run.exitCode = RunMode(flags, *defaults, true, sim, rs, window);
    out.all = net.lines;
    out.run.commands = net.lines;
    if (out.run.builtinShares) {
        out.run.builtinCommands.assign(net.lines.begin() + static_cast<long>(recorder.builtinFrom),
                                       net.lines.end());
    }
    return out;
}

}  // namespace pelmar::check
