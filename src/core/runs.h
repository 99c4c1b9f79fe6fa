// The connect and disconnect runs. Each returns the exit code with which the process ends;
// the window variants have closed the window where the run closes it.
#pragma once

#include <string>

#include "context.h"
#include "run_state.h"
#include "section_walk.h"

namespace pelmar {

int okbtn(Context& ctx, RunState& rs, const RunRequest& request, Ui& main_window);
int okbtn_nowindow(Context& ctx, RunState& rs, const RunRequest& request);

int unshare(Context& ctx, RunState& rs, const RunRequest& request, Ui& main_window);
int unshare_nowindow(Context& ctx, RunState& rs, const RunRequest& request);

}  // namespace pelmar
