// Control and menu ids of the logon window. No control uses IDOK (1) or IDCANCEL (2): the
// dialog keyboard handling sends those for Return and Escape.
#pragma once

namespace pelmar::win {

enum ControlId : int {
    kIdLogo = 100,
    kIdUserLabel = 101,
    kIdUser = 102,
    kIdPasswordLabel = 103,
    kIdPassword = 104,
    kIdAccept = 105,
    kIdCancel = 106,
    kIdEnableUnshare = 107,
    kIdUnshare = 108,
    kIdMenuInfo = 200,
    kIdMenuVersion = 201,
};

}  // namespace pelmar::win
