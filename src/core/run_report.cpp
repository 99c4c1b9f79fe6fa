/*
 * Reports a run's failures in two ways. WindowReport logs each failure and shows it in an error
 * box. It also closes the window when the run cannot go on, that is, when credentials are refused
 * or a server is gone. ConsoleReport writes only log lines. Both take the same texts for server
 * and connect failures.
 */
#include "run_report.h"

#include "text.h"

namespace pelmar {
namespace {

constexpr const char* kConnectFailed =
    "Freigabe: %s am Server: %s nicht verbunden, evtl. Benutzer oder Passwort falsch!";
constexpr const char* kServerGone = "Server %s ist nicht verfügbar!";

}  // namespace

void WindowReport::Refused(const std::string& msg) {
    ctx_.log.PrintInfo(msg);
    msgError(msg);
    Close();
}

void WindowReport::ServerGone(const std::string& server, bool candidate) {
    const std::string msg = Format(kServerGone, {server});
    msgError(msg);
    // For a candidate server the log line is worded differently from the box.
    ctx_.log.PrintInfo(candidate ? Format("Server: %s, nicht verfügbar!", {server}) : msg);
    Close();
}

void WindowReport::ConnectFailed(const std::string& share, const std::string& server,
                                 bool candidate) {
    const std::string msg = Format(kConnectFailed, {share, server});
    // A candidate's failure goes only to developer debug output here, but to the info level on the
    // console.
    if (candidate) {
        ctx_.log.PrintDevDebug(Format("kann share: %s, nicht mit gvfs-mount einhängen.", {share}));
    } else {
        ctx_.log.PrintDebug(msg);
    }
    // The window stays open after a failed share, so the run can go on with the next one.
    msgError(msg);
}

void WindowReport::DriveInUse(const std::string& msg) {
    ctx_.log.PrintInfo(msg);
    msgError(msg);
}

void ConsoleReport::Refused(const std::string& msg) {
    ctx_.log.PrintInfo(msg);
}

void ConsoleReport::ServerGone(const std::string& server, bool /*candidate*/) {
    ctx_.log.PrintInfo(Format(kServerGone, {server}));
}

void ConsoleReport::ConnectFailed(const std::string& share, const std::string& server,
                                  bool candidate) {
    const std::string msg = Format(kConnectFailed, {share, server});
    // On the console a candidate's failure is logged at info level, others only at debug level.
    if (candidate) {
        ctx_.log.PrintInfo(msg);
    } else {
        ctx_.log.PrintDebug(msg);
    }
}

void ConsoleReport::DriveInUse(const std::string& msg) {
    ctx_.log.PrintInfo(msg);
}

}  // namespace pelmar
