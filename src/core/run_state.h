// What lasts while a process performs its one connect or disconnect run.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace pelmar {

// The server search's results (collect_servers): the addresses found, and the servers on
// which shares without a server of their own are connected.
struct ServerLists {
    std::vector<std::string> IPADDR;
    std::vector<std::string> USRV;
};

// The run state of one process: a process performs at most one run, which starts from these
// initial values. The window connect run and the built-in share routine use its server lists;
// the console connect run and the window disconnect run keep lists of their own.
struct RunState {
    ServerLists servers;
    std::array<std::string, 3> Shares;  // the built-in shares, once their routine has run
    bool pgm_conn = false;              // the built-in share has been connected
    bool homes_conn = false;
    bool tausch_conn = false;
};

// What a connect or disconnect run is asked to do it with: the credentials (typed into the
// window, or the logon defaults), the default server and the settings file ("" for none).
struct RunRequest {
    std::string user;      // fuser
    std::string password;  // fpasswd
    std::string server;    // the default server
    std::string file;
};

// What the built-in share routine does: connect or disconnect the three drives.
enum class ShareAction { Connect, Disconnect };

}  // namespace pelmar
