#pragma once

#include <string>

namespace pelmar {

struct CredentialCheck {
    bool ok;
    std::string msg;
};

// Both texts must be non-empty; otherwise the message names what is missing.
CredentialCheck check_credentials(const std::string& username, const std::string& password);

}  // namespace pelmar
