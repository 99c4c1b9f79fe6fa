/*
 * Checks name resolution and address choice against a fake resolver, whose entries the tests fill
 * in and whose queries they read back. CheckServer is true when a name has at least one address of
 * either family, and it never queries an empty name. GetServerIP returns the last IPv4 address,
 * where an IPv4-mapped IPv6 entry also counts, and it logs one Return line. AddressText renders
 * the result, giving <nil> when no address fits.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "server.h"

namespace pelmar {
namespace {

TEST(CheckServer, ResolvesOrNot) {
    testing::FakeSystem sys;
    sys.resolver.AddV4("srv01", 192, 0, 2, 1);
    sys.resolver.AddV6("v6only", {0x20, 0x01, 0x0d, 0xb8});
    // A name the resolver knows but that has no addresses counts as not resolving.
    sys.resolver.table["empty"] = {};
    EXPECT_TRUE(CheckServer(sys.ctx, "srv01"));
    EXPECT_TRUE(CheckServer(sys.ctx, "v6only"));
    EXPECT_FALSE(CheckServer(sys.ctx, "unknown"));
    EXPECT_FALSE(CheckServer(sys.ctx, "empty"));
    EXPECT_FALSE(CheckServer(sys.ctx, ""));
    EXPECT_EQ(sys.resolver.queries,
              (std::vector<std::string>{"srv01", "v6only", "unknown", "empty"}));  // "" asks nobody
    EXPECT_EQ(sys.streams.err, "");
}

struct IpCase {
    const char* name;
    // Fills the resolver's entries for host before the lookup runs.
    std::function<void(testing::FakeResolver&)> setup;
    std::string text;
};

class GetServerIPTable : public ::testing::TestWithParam<IpCase> {};

TEST_P(GetServerIPTable, TakesTheLastIPv4) {
    testing::FakeSystem sys;
    GetParam().setup(sys.resolver);
    // Comparing AddressText covers both the chosen address and the text that the log line below
    // must repeat.
    EXPECT_EQ(AddressText(GetServerIP(sys.ctx, "host")), GetParam().text);
    EXPECT_EQ(sys.Lines(), std::vector<std::string>{"Return GetServerIP SERVER: host, Address: " +
                                                    GetParam().text});
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetServerIPTable,
    ::testing::Values(
        IpCase{"last_of_two",
               [](auto& r) { r.AddV4("host", 192, 0, 2, 7), r.AddV4("host", 192, 0, 2, 3); },
               "192.0.2.3"},
        IpCase{"v6_after_v4_skipped",
               [](auto& r) {
                   // The comma operator runs both calls left to right, IPv4 first; the later plain
                   // IPv6 entry is skipped, so the earlier IPv4 stays the answer.
                   r.AddV4("host", 10, 0, 0, 1), r.AddV6("host", {0xfe, 0x80});
               },
               "10.0.0.1"},
        IpCase{"v4_mapped_counts",
               [](auto& r) {
                   r.AddV4("host", 10, 0, 0, 1);
                   // The mapped entry comes last and counts as IPv4, so it wins over the plain
                   // entry added before it.
                   r.AddV6("host", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 198, 51, 100, 255});
               },
               "198.51.100.255"},
        IpCase{"v6_only",
               [](auto& r) {
                   // With no IPv4 or mapped entry at all, the result renders as <nil>.
                   r.AddV6("host", {0x20, 0x01});
               },
               "<nil>"},
        IpCase{"unknown", [](auto&) {}, "<nil>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmar
