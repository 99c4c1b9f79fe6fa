/*
 * Connects and disconnects network drives through "net use". RunNet looks up net.exe or net.com in
 * the absolute folders of PATH with LocateNet. It joins "net" and the arguments into one quoted
 * command line and starts it through the context's launcher. MapDevice and UnshareDevice build the
 * arguments. CheckTarget cuts a drive name to its "X:" form, and check_drive decides whether a
 * drive is free by trying to open its root.
 */
#include "net_command.h"

#include "text.h"

namespace pelmar {
namespace {

bool IsAbsoluteFolder(const std::string& dir) {
    // Only a letter, a colon and a separator count, so "C:" alone or "C:tools" is treated as
    // relative.
    const bool drive = dir.size() >= 3 && dir[1] == ':' && (dir[2] == '\\' || dir[2] == '/');
    const bool unc = StartsWith(dir, "\\\\") || StartsWith(dir, "//");
    return drive || unc;
}

std::string WithoutTrailingSeparators(std::string dir) {
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) {
        dir.pop_back();
    }
    return dir;
}

}  // namespace

std::string QuoteArgument(const std::string& arg) {
    if (arg.empty()) {
        return "\"\"";
    }
    // Only blanks and tabs force enclosing quotes; an argument holding just a quote or backslash
    // is escaped without them, so a"b becomes a\"b.
    const bool enclose = arg.find_first_of(" \t") != std::string::npos;
    if (!enclose && arg.find_first_of("\"\\") == std::string::npos) {
        return arg;
    }
    std::string out;
    if (enclose) {
        out += '"';
    }
    size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // Backslashes right before a quote are doubled and one more escapes the quote: a\"b
            // becomes a\\\"b.
            out.append(backslashes + 1, '\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        out += c;
    }
    if (enclose) {
        out.append(backslashes, '\\');
        out += '"';
    }
    return out;
}

std::string BuildCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) {
            line += ' ';
        }
        line += QuoteArgument(arg);
    }
    return line;
}

std::string LocateNet(FileSystem& fs, const std::string& pathValue) {
    size_t start = 0;
    // The <= also visits the empty entry after a trailing ';'; such empty entries then fail the
    // absolute-folder test and are skipped.
    while (start <= pathValue.size()) {
        size_t end = pathValue.find(';', start);
        if (end == std::string::npos) {
            end = pathValue.size();
        }
        std::string dir(Trim(std::string_view(pathValue).substr(start, end - start)));
        // An entry written in quotes, such as "C:\Program Files", is used without them.
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') {
            dir = dir.substr(1, dir.size() - 2);
        }
        start = end + 1;
        if (!IsAbsoluteFolder(dir)) {
            continue;
        }
        for (const char* name : {"net.exe", "net.com"}) {
            const std::string candidate = WithoutTrailingSeparators(dir) + "\\" + name;
            if (fs.Status(candidate) == PathKind::File) {
                return candidate;
            }
        }
    }
    return "";
}

bool RunNet(Context& ctx, const std::vector<std::string>& args) {
    const std::string path = LocateNet(ctx.fs, ctx.env.Get("PATH").value_or(""));
    if (path.empty()) {
        ctx.log.PrintInfo(
            "net nicht gefunden: kein net.exe und kein net.com in den Ordnern von PATH");
        return false;
    }
    std::vector<std::string> argv = {"net"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string commandLine = BuildCommandLine(argv);
    // The platform cuts a longer command line: net would get a shortened password, or none.
    if (const size_t length = Utf16Length(commandLine); length > kMaxCommandLine) {
        ctx.log.PrintInfo(
            Format("net nicht gestartet: die Befehlszeile hat %s Zeichen, erlaubt sind %s",
                   {std::to_string(length), std::to_string(kMaxCommandLine)}));
        return false;
    }
    const ProcessExit exit = ctx.launcher.Run(path, commandLine);
    if (!exit.started) {
        ctx.log.PrintInfo(Format("net nicht gestartet: %s: %s", {path, exit.error}));
        return false;
    }
    // A nonzero exit status gives false without an info line.
    return exit.code == 0;
}

std::string CheckTarget(const std::string& target) {
    // Keeps the text up to the first colon and adds one colon: "Z" gives "Z:", "Z:\:" gives "Z:".
    // A target with exactly one colon, such as "Z:\", is kept whole.
    const size_t first = target.find(':');
    std::string result;
    if (first == std::string::npos) {
        result = target + ":";
    } else if (target.find(':', first + 1) != std::string::npos) {
        result = target.substr(0, first) + ":";
    } else {
        result = target;
    }
    // An empty target or a lone colon would come out as ":", and both are returned as "::".
    return result == ":" ? "::" : result;
}

std::vector<std::string> MapArguments(const std::string& server, std::string share,
                                      const std::string& domain, const std::string& username,
                                      const std::string& password, const std::string& target) {
    // With domain "S" and user "max", the share "home" becomes \\server\max and the account
    // becomes S\max.
    if (share == "home") {
        share = username;
    }
    const std::string account = domain.empty() ? username : domain + "\\" + username;
    return {"use",
            CheckTarget(target),
            "\\\\" + server + "\\" + share,
            "/PERSISTENT:NO",
            "/HOME",
            "/USER:" + account,
            password};
}

bool MapDevice(Context& ctx, const std::string& server, const std::string& share,
               const std::string& domain, const std::string& username, const std::string& password,
               const std::string& target) {
    ctx.log.PrintDebug("Share MapDevice");
    const std::string debugout = "Server: " + server + ", Share: " + share + ", Domain: " + domain +
                                 ", Username: " + username + ", Target: " + target;
    ctx.log.PrintDevDebug(debugout);
    const std::vector<std::string> args =
        MapArguments(server, share, domain, username, password, target);
    // These positions follow MapArguments' fixed order: target, share path, persistence option,
    // /HOME, account, password.
    const std::string& drive = args[1];
    const std::string& sharePath = args[2];
    const std::string& options = args[3];
    // This logged form carries no password.
    const std::string cmd =
        domain.empty()
            ? "net use " + drive + " " + sharePath + " /HOME " + options + " /USER:" + username
            : "net use " + drive + " " + sharePath + " " + options + " /HOME " + args[5];
    ctx.log.PrintDevDebug(cmd);
    if (RunNet(ctx, args)) {
        return true;
    }
    // The second try passes no /HOME, no account and no password.
    ctx.log.PrintDebug("net use " + drive + " " + sharePath + " " + options);
    return RunNet(ctx, {"use", drive, sharePath, options});
}

bool UnshareDevice(Context& ctx, const std::string& target) {
    const std::string options = "/DELETE";
    const std::string cmd = "net use " + target + " " + options + " /YES";
    ctx.log.PrintInfo(cmd);
    return RunNet(ctx, {"use", target, options, "/YES"});
}

bool check_drive(Context& ctx, const std::string& drive) {
    // A root folder that can be opened means the drive is already in use, so the result is false.
    return !ctx.fs.CanOpenDirectory(CheckTarget(drive) + "\\");
}

}  // namespace pelmar
