// What the connect and disconnect runs remember while they walk the settings.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace pelmar {

// The values of the share section being processed and the server lists. The window connect
// run and the built-in share routine use the process's one instance (RunState::run); the
// console connect run keeps an instance of its own.
struct SectionValues {
    std::string msg;
    std::string user;
    std::string password;
    std::string target;
    std::string share;
    std::string domain;
    std::string ddomain;
    bool sharefound = false;
    bool server_connect = false;
    std::array<std::string, 3> Shares;
    std::vector<std::string> IPADDR;
    std::vector<std::string> USRV;
};

// The run state of one process: a process performs at most one run, which starts from these
// initial values.
struct RunState {
    SectionValues run;
    bool check = false;
    bool pgm_conn = false;
    bool homes_conn = false;
    bool tausch_conn = false;
    bool state = false;
};

// The value a run puts into its settings-path argument once it has gone through the file.
inline constexpr const char* kPelmarDefaultMarker = "PELMARDEFAULT";

}  // namespace pelmar
