// The logon window: logo, user name and password, "Verbinden", "Beenden", and the
// disconnect button behind its check box.
#pragma once

#include <windows.h>

#include "context.h"
#include "program.h"
#include "run_state.h"

namespace pelmar::win {

class LogonWindowHost : public WindowHost {
  public:
    LogonWindowHost(HINSTANCE instance, Context& ctx, RunState& rs)
        : instance_(instance), ctx_(ctx), rs_(rs) {}
    WindowOutcome RunWindow(const WindowParams& params) override;

  private:
    HINSTANCE instance_;
    Context& ctx_;
    RunState& rs_;
};

}  // namespace pelmar::win
