// Finds the settings file beside the program or in the user's profile folder.
#pragma once

#include <string>
#include <vector>

#include "context.h"

namespace pelmar {

// The folder part of a program path, made absolute; "" when it cannot be made absolute.
std::string ProgramFolder(Context& ctx);

// The first of program folder\pelmar.ini, program folder\.pelmar.ini, %USERPROFILE%\pelmar.ini
// and %USERPROFILE%\.pelmar.ini that exists (a folder counts too); "" when none does.
std::string Get_file(Context& ctx);
// The paths Get_file looks at, in its order.
std::vector<std::string> SettingsCandidates(Context& ctx);

}  // namespace pelmar
