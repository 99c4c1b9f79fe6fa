/*
 * Turns the command line into the process's exit code. RunProgram parses the flags and answers a
 * version request without opening the log. Otherwise it starts the log file with LogHeader's line
 * and reads the settings through GetDefaults. It then hands over to RunMode, which tests the
 * default server once and either disconnects, connects without a window or runs the logon window.
 * Usage errors and the version line go to the streams before any log file exists.
 */
#include "program.h"

#include "command_line.h"
#include "credentials.h"
#include "logon_defaults.h"
#include "quote_value.h"
#include "runs.h"
#include "server.h"
#include "text.h"
#include "version.h"

namespace pelmar {

std::string LogHeader(const std::vector<std::string>& args, const Flags& flags, Environment& env) {
    // When both flags are set the header says so; RunMode then rejects the pair with OPTIONERROR.
    const char* mode = flags.autoconnet && flags.autodisconnect ? "-verbinden und -trennen"
                       : flags.autoconnet                       ? "-verbinden"
                       : flags.autodisconnect                   ? "-trennen"
                                                                : "Fenster";
    std::string arguments;
    // Starts at 1 to leave out the program name; quoting each argument keeps blanks and control
    // characters from breaking the single line.
    for (size_t i = 1; i < args.size(); ++i) {
        arguments += (i > 1 ? " " : "") + QuoteValue(args[i]);
    }
    // A missing USERNAME shows unbekannt, while a set but empty one shows "".
    const std::optional<std::string> user = env.Get("USERNAME");
    const std::string computer = env.ComputerName();
    return Format("Pelmar %s gestartet: Modus %s, Argumente %s, Benutzer %s, Computer %s",
                  {VERSION, mode, arguments.empty() ? "keine" : arguments,
                   user ? QuoteValue(*user) : "unbekannt",
                   computer.empty() ? "unbekannt" : QuoteValue(computer)});
}

int RunProgram(const std::vector<std::string>& args, bool IFCONSOLE, Streams& streams, Context& ctx,
               RunState& rs, WindowHost& window) {
    const FlagParse parsed = ParseFlags(args);
    if (!parsed.ok) {
        streams.WriteErr(parsed.errorOutput);
        return kExitUsage;
    }
    const Flags& flags = parsed.flags;
    if (flags.version) {
        streams.WriteOut(Format("Version: %s\n", {VERSION}));
        return kExitOk;
    }
    // Past the command line: from here on every line also goes to the log file.
    ctx.log.StartFile(LogHeader(args, flags, ctx.env));

    const std::optional<LogonDefaults> defaults = GetDefaults(ctx);
    if (!defaults) {
        return kExitFatal;
    }
    return RunMode(flags, *defaults, IFCONSOLE, ctx, rs, window);
}

int RunMode(const Flags& flags, const LogonDefaults& defaults, bool IFCONSOLE, Context& ctx,
            RunState& rs, WindowHost& window) {
    const std::string& user = defaults.duser;
    const std::string& pass = defaults.dpass;
    const std::string& DefaultServer = defaults.dserver;
    const std::string& file = defaults.file;
    const RunRequest request{user, pass, DefaultServer, file};

    // Tested once before the mode is chosen; only the window parameters carry the result.
    const bool server_connect = CheckServer(ctx, DefaultServer);

    if (flags.autoconnet && flags.autodisconnect) {
        ctx.log.PrintInfo("Es ist nur eine Option erlaubt!");
        return OPTIONERROR;
    }
    if (flags.autodisconnect) {
        return unshare_nowindow(ctx, rs, request);
    }
    if (flags.autoconnet) {
        const CredentialCheck cc = check_credentials(user, pass);
        if (cc.ok) {
            return okbtn_nowindow(ctx, rs, request);
        }
        // The observer is optional and is only notified.
        if (ctx.observer != nullptr) {
            ctx.observer->Refused(cc.msg);
        }
        if (IFCONSOLE) {
            ctx.log.PrintInfo(cc.msg);
        }
        // Credentials that fail the check still end with 0; the reason reaches the log only when a
        // console is attached.
        return kExitOk;
    }

    const WindowOutcome outcome =
        window.RunWindow({user, pass, DefaultServer, file, server_connect});
    // Without a console a window that could not be created ends with 0 and no line.
    if (!outcome.created && IFCONSOLE) {
        ctx.log.PrintFatal(outcome.error);
        return kExitFatal;
    }
    return kExitOk;
}

}  // namespace pelmar
