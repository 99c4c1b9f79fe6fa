// Whether a file server's name resolves, and its IPv4 address.
#pragma once

#include <optional>
#include <string>

#include "context.h"

namespace pelmar {

bool CheckServer(Context& ctx, const std::string& server);
// The last IPv4 address of the name in the resolver's order (IPv4-mapped IPv6 counts);
// nullopt for none.
std::optional<Address> GetServerIP(Context& ctx, const std::string& server);
// Dotted decimal, or "<nil>" for no address.
std::string AddressText(const std::optional<Address>& ip);

}  // namespace pelmar
