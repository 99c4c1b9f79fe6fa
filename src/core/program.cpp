#include "program.h"

#include "command_line.h"
#include "credentials.h"
#include "logon_defaults.h"
#include "runs.h"
#include "server.h"
#include "text.h"
#include "version.h"

namespace pelmar {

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
        if (ctx.observer != nullptr) {
            ctx.observer->Refused(cc.msg);
        }
        if (IFCONSOLE) {
            ctx.log.PrintInfo(cc.msg);
        }
        return kExitOk;
    }

    const WindowOutcome outcome =
        window.RunWindow({user, pass, DefaultServer, file, server_connect});
    if (!outcome.created && IFCONSOLE) {
        ctx.log.PrintFatal(outcome.error);
        return kExitFatal;
    }
    return kExitOk;
}

}  // namespace pelmar
