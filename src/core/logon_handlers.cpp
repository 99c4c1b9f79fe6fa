/*
 * Implements what the logon window's controls do, working on one LogonSession whose three flags
 * keep a handler from re-entering itself or starting a second run. Both connect handlers test the
 * server first through ServerTest, which on failure shows the error, closes the window and yields
 * NOSERVER. Next they read and check the user and password fields, then start the connect run
 * through Connect. An empty optional leaves the window open; a value is the exit code the process
 * ends with.
 */
#include "logon_handlers.h"

#include "build_config.h"
#include "credentials.h"
#include "runs.h"
#include "text.h"
#include "version.h"

namespace pelmar {
namespace {

// The server test that comes before any look at the fields.
std::optional<int> ServerTest(LogonSession& s) {
    // A reachable server yields no code, so the caller goes on to the fields.
    if (s.server_connect) {
        return std::nullopt;
    }
    // The settings file is named only when one was found.
    const std::string msg =
        s.file.empty() ? Format("Server: %s nicht verfügbar!", {s.DefaultServer})
                       : Format("Definierter Server: %s\nim File: %s\nist nicht verfügbar!",
                                {s.DefaultServer, s.file});
    s.ctx.log.PrintInfo(msg);
    s.view.MessageBox(msg, "Fehler", BoxKind::Error);
    // Set before the window closes, so the password field's focus loss during destruction finds it
    // and does nothing.
    s.closing = true;
    s.view.CloseWindow();
    return NOSERVER;
}

int Connect(LogonSession& s, const std::string& fuser, const std::string& fpasswd) {
    // Set before the run, because the run's own message boxes take the focus from the password
    // field and that event must then do nothing.
    s.runStarted = true;
    return okbtn(s.ctx, s.rs, {fuser, fpasswd, s.DefaultServer, s.file}, s.view);
}

}  // namespace

std::optional<int> passwordLE_EditingFinished(LogonSession& s) {
    if (s.editingFinishedBusy || s.runStarted || s.closing) {
        return std::nullopt;
    }
    // Guards against re-entry while ServerTest's message box holds the focus.
    s.editingFinishedBusy = true;
    std::optional<int> code = ServerTest(s);
    if (!code) {
        const std::string fuser = s.view.UserText();
        const std::string fpasswd = s.view.PasswordText();
        // Unlike the button, credentials that fail the check show no box here; the window simply
        // stays open.
        if (check_credentials(fuser, fpasswd).ok) {
            code = Connect(s, fuser, fpasswd);
        }
    }
    s.editingFinishedBusy = false;
    return code;
}

std::optional<int> acceptPB_Clicked(LogonSession& s) {
    if (s.runStarted || s.closing) {
        return std::nullopt;
    }
    if (std::optional<int> code = ServerTest(s)) {
        return code;
    }
    const std::string fuser = s.view.UserText();
    const std::string fpasswd = s.view.PasswordText();
    const CredentialCheck cc = check_credentials(fuser, fpasswd);
    if (!cc.ok) {
        s.view.MessageBox(cc.msg, "OK", BoxKind::Information);
        return std::nullopt;
    }
    return Connect(s, fuser, fpasswd);
}

void cancelPB_Clicked(LogonSession& s) {
    s.closing = true;
    s.view.CloseWindow();
}

int unshareitPB_Clicked(LogonSession& s) {
    s.runStarted = true;
    // The run closes the window itself before it returns.
    return unshare(s.ctx, s.rs, {s.view.UserText(), s.view.PasswordText(), s.DefaultServer, s.file},
                   s.view);
}

std::string AboutText() {
    return std::string(build::kAboutAuthor) + "\n" + build::kAboutRights + "\n" +
           Format("Version: %s", {VERSION});
}

void showAboutBoxAction_Triggered(LogonSession& s) {
    s.view.MessageBox(AboutText(), "About", BoxKind::Question);
}

}  // namespace pelmar
