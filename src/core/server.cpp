/*
 * Resolves a file server's name through ctx.resolver, with an empty name counted as not resolving,
 * and reduces the results to an IPv4 address. CheckServer asks only whether any address came back.
 * GetServerIP keeps one IPv4 address, logs it as AddressText renders it, and returns it.
 */
#include "server.h"

#include "text.h"

namespace pelmar {
namespace {

std::optional<std::vector<Address>> Resolve(Context& ctx, const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    return ctx.resolver.Resolve(name);
}

bool IsV4Mapped(const Address& a) {
    for (int i = 0; i < 10; ++i) {
        if (a.bytes[i] != 0) {
            return false;
        }
    }
    return a.bytes[10] == 0xFF && a.bytes[11] == 0xFF;
}

}  // namespace

bool CheckServer(Context& ctx, const std::string& server) {
    const auto addresses = Resolve(ctx, server);
    return addresses && !addresses->empty();
}

std::optional<Address> GetServerIP(Context& ctx, const std::string& server) {
    std::optional<Address> ip;
    if (const auto addresses = Resolve(ctx, server)) {
        for (const Address& a : *addresses) {
            // Each later IPv4 result overwrites the earlier one, so the last one wins; plain IPv6
            // addresses are passed over.
            if (!a.v6) {
                ip = a;
            } else if (IsV4Mapped(a)) {
                Address v4;
                for (int i = 0; i < 4; ++i) {
                    v4.bytes[i] = a.bytes[12 + i];
                }
                ip = v4;
            }
        }
    }
    ctx.log.PrintDebug(
        Format("Return GetServerIP SERVER: %s, Address: %s\n", {server, AddressText(ip)}));
    return ip;
}

std::string AddressText(const std::optional<Address>& ip) {
    if (!ip) {
        return "<nil>";
    }
    // Only the first four bytes are printed, which is where GetServerIP puts the IPv4 address.
    return std::to_string(ip->bytes[0]) + "." + std::to_string(ip->bytes[1]) + "." +
           std::to_string(ip->bytes[2]) + "." + std::to_string(ip->bytes[3]);
}

}  // namespace pelmar
