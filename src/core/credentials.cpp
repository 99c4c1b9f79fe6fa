/*
 * Checks the two logon texts before a connect run; when both are empty, one message names both
 * rather than reporting only the first.
 */
#include "credentials.h"

namespace pelmar {

CredentialCheck check_credentials(const std::string& username, const std::string& password) {
    if (username.empty() && password.empty()) {
        return {false, "Benutzername und Kennwort fehlt!"};
    }
    if (username.empty()) {
        return {false, "Benutzername fehlt!"};
    }
    if (password.empty()) {
        return {false, "Kennwort fehlt!"};
    }
    return {true, ""};
}

}  // namespace pelmar
