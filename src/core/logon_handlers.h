// What the logon window's controls do. The window itself lives in the Win32 layer; it calls
// these handlers and ends the process at once with any exit code they return.
#pragma once

#include <optional>
#include <string>

#include "context.h"
#include "run_state.h"

namespace pelmar {

// The logon window as its handlers see it.
class LogonView : public Ui {
  public:
    virtual std::string UserText() = 0;
    virtual std::string PasswordText() = 0;
};

struct LogonSession {
    Context& ctx;
    RunState& rs;
    LogonView& view;
    std::string DefaultServer;
    std::string file;
    bool server_connect = false;

    bool editingFinishedBusy = false;  // the password field's handler is under way
    bool runStarted = false;           // a connect or disconnect run has begun
    bool closing = false;              // the window has begun closing
};

// Return in the password field, or the field losing the keyboard focus. The field also loses
// the focus to the handler's own message boxes, to a run's boxes and while the window is
// destroyed: the event then does nothing, so that no second run starts inside the first and
// closing the window never connects.
std::optional<int> passwordLE_EditingFinished(LogonSession& s);
// "Verbinden".
std::optional<int> acceptPB_Clicked(LogonSession& s);
// "Beenden" and the close box: the window closes and the process ends with 0.
void cancelPB_Clicked(LogonSession& s);
// "Netzlaufwerke trennen!".
int unshareitPB_Clicked(LogonSession& s);
// "Info": the About box.
void showAboutBoxAction_Triggered(LogonSession& s);
std::string AboutText();

}  // namespace pelmar
