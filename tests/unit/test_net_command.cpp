/*
 * Tests how a drive mapping becomes a net command line and is run. The target and each argument
 * are normalised and quoted. MapDevice tries with credentials and retries without them on failure.
 * The program is searched for on PATH, and a command line too long for the platform is never
 * started. A FakeSystem launcher returns exit codes queued per test and records every command line
 * and path it is asked to start. The tests compare those records and the log lines whole, and
 * check that password text never appears in the log.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "net_command.h"
#include "text.h"

namespace pelmar {
namespace {

struct TargetCase {
    std::string in, out;
};

class CheckTargetTable : public ::testing::TestWithParam<TargetCase> {};

// Extra colon-separated parts are dropped ("a:b:c:d" gives "a:"), while a trailing backslash after
// the colon is kept. Case and blanks stay as given. An empty or colon-only input yields "::".
TEST_P(CheckTargetTable, Normalises) {
    EXPECT_EQ(CheckTarget(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckTargetTable,
                         ::testing::Values(TargetCase{"p", "p:"}, TargetCase{"p:", "p:"},
                                           TargetCase{"P:", "P:"}, TargetCase{"p:\\", "p:\\"},
                                           TargetCase{"p::", "p:"}, TargetCase{"a:b:c:d", "a:"},
                                           TargetCase{"", "::"}, TargetCase{":", "::"},
                                           TargetCase{"::", "::"}, TargetCase{" x ", " x :"}));

struct QuoteCase {
    std::string in, out;
};

class QuoteArgumentTable : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteArgumentTable, QuotesLikeThePlatformParser) {
    EXPECT_EQ(QuoteArgument(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuoteArgumentTable,
    ::testing::Values(QuoteCase{"", "\"\""}, QuoteCase{"plain", "plain"},
                      QuoteCase{"\\\\srv01\\pgm", "\\\\srv01\\pgm"}, QuoteCase{"a b", "\"a b\""},
                      QuoteCase{"a\tb", "\"a\tb\""}, QuoteCase{"a\"b", "a\\\"b"},
                      QuoteCase{"a\\\"b", "a\\\\\\\"b"}, QuoteCase{"a b\\", "\"a b\\\\\""},
                      QuoteCase{"a\\", "a\\"}, QuoteCase{"\"", "\\\""}, QuoteCase{"ä ö", "\"ä ö\""},
                      QuoteCase{"x\\\\ \"", "\"x\\\\ \\\"\""}));

// MapDevice: the first attempt with credentials, the retry without.
// One table row; rows name each field (designated initialisers, C++20).
struct MapCase {
    const char* name;
    std::string server, share, domain, user, password, target;
    // Exit codes the fake launcher returns in order, one per start. The rows with an empty queue
    // expect a single start that succeeds.
    std::deque<std::uint32_t> codes;
    bool result;
    std::vector<std::string> commandLines;  // after "net "
    // Log lines at the fake's default level.
    std::vector<std::string> lines;
};

class MapDeviceTable : public ::testing::TestWithParam<MapCase> {};

// Every start, first try or retry, must use net.exe from the system32 folder.
TEST_P(MapDeviceTable, RunsNet) {
    const MapCase& c = GetParam();
    testing::FakeSystem sys;
    sys.launcher.codes = c.codes;
    EXPECT_EQ(MapDevice(sys.ctx, c.server, c.share, c.domain, c.user, c.password, c.target),
              c.result);
    EXPECT_EQ(sys.NetCalls(), c.commandLines);
    EXPECT_EQ(sys.Lines(), c.lines);
    for (const std::string& path : sys.launcher.paths) {
        EXPECT_EQ(path, "C:\\windows\\system32\\net.exe");
    }
}

// A target without a colon gets one (t becomes t:). A lower-case home share is replaced by the
// user, while Home keeps its text. Arguments with blanks are quoted whole, /USER: included, and an
// empty password becomes a pair of quotes. Without a domain, /USER: carries the user alone. A
// failed first try is followed by a retry without /HOME and /USER, and at this level only the
// retry's command is logged. The result is that of the last start: codes 1,0 give true and 2,5
// give false.
INSTANTIATE_TEST_SUITE_P(
    Table, MapDeviceTable,
    ::testing::Values(
        MapCase{.name = "with_domain",
                .server = "srv01",
                .share = "tausch",
                .domain = "SCHULE",
                .user = "klasse7a",
                .password = "geheim",
                .target = "t",
                .codes = {},
                .result = true,
                .commandLines =
                    {"use t: \\\\srv01\\tausch /PERSISTENT:NO /HOME /USER:SCHULE\\klasse7a geheim"},
                .lines = {"Share MapDevice"}},
        MapCase{.name = "without_domain_and_home_share",
                .server = "srv01",
                .share = "home",
                .domain = "",
                .user = "Max Muster",
                .password = "",
                .target = "h:",
                .codes = {},
                .result = true,
                .commandLines =
                    {"use h: \"\\\\srv01\\Max Muster\" /PERSISTENT:NO /HOME \"/USER:Max Muster\" "
                     "\"\""},
                .lines = {"Share MapDevice"}},
        MapCase{.name = "Home_and_homes_stay",
                .server = "s",
                .share = "Home",
                .domain = "D",
                .user = "u",
                .password = "p w",
                .target = "x:",
                .codes = {},
                .result = true,
                .commandLines = {"use x: \\\\s\\Home /PERSISTENT:NO /HOME /USER:D\\u \"p w\""},
                .lines = {"Share MapDevice"}},
        MapCase{.name = "quotes_and_backslashes_in_password",
                .server = "s",
                .share = "x",
                .domain = "D",
                .user = "u",
                .password = "a\"b\\\"c d\\",
                .target = "x:",
                .codes = {},
                .result = true,
                .commandLines =
                    {"use x: \\\\s\\x /PERSISTENT:NO /HOME /USER:D\\u \"a\\\"b\\\\\\\"c d\\\\\""},
                .lines = {"Share MapDevice"}},
        MapCase{.name = "retry_succeeds",
                .server = "srv01",
                .share = "pgm",
                .domain = "D",
                .user = "u",
                .password = "pw",
                .target = "p:",
                .codes = {1, 0},
                .result = true,
                .commandLines = {"use p: \\\\srv01\\pgm /PERSISTENT:NO /HOME /USER:D\\u pw",
                                 "use p: \\\\srv01\\pgm /PERSISTENT:NO"},
                .lines = {"Share MapDevice", "net use p: \\\\srv01\\pgm /PERSISTENT:NO"}},
        MapCase{.name = "both_fail",
                .server = "srv01",
                .share = "pgm",
                .domain = "D",
                .user = "u",
                .password = "pw",
                .target = "p:",
                .codes = {2, 5},
                .result = false,
                .commandLines = {"use p: \\\\srv01\\pgm /PERSISTENT:NO /HOME /USER:D\\u pw",
                                 "use p: \\\\srv01\\pgm /PERSISTENT:NO"},
                .lines = {"Share MapDevice", "net use p: \\\\srv01\\pgm /PERSISTENT:NO"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Four failing codes make both calls try and then retry. Each call writes four lines at developer
// level, so index 1 is the parameter line and indexes 2 and 6 are the two first-try commands, all
// with the password left out.
TEST(MapDevice, DeveloperLinesNeverHoldThePassword) {
    testing::FakeSystem sys(LogLevels{true, true, true});
    sys.launcher.codes = {1, 1, 1, 1};
    MapDevice(sys.ctx, "srv01", "pgm", "", "u", "Sehr-Geheim", "p");
    MapDevice(sys.ctx, "srv01", "pgm", "D", "u", "Sehr-Geheim", "p");
    EXPECT_EQ(sys.streams.err.find("Sehr-Geheim"), std::string::npos);
    const std::vector<std::string> lines = sys.Lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "Server: srv01, Share: pgm, Domain: , Username: u, Target: p");
    EXPECT_EQ(lines[2], "net use p: \\\\srv01\\pgm /HOME /PERSISTENT:NO /USER:u");
    EXPECT_EQ(lines[6], "net use p: \\\\srv01\\pgm /PERSISTENT:NO /HOME /USER:D\\u");
}

// UnshareDevice passes the target unchanged (p stays without a colon). It reports exit code 0 as
// true and 2 as false.
TEST(UnshareDevice, TargetAsGivenAndResult) {
    testing::FakeSystem sys;
    sys.launcher.codes = {0, 2};
    EXPECT_TRUE(UnshareDevice(sys.ctx, "p"));
    EXPECT_FALSE(UnshareDevice(sys.ctx, "h:"));
    EXPECT_EQ(sys.NetCalls(),
              (std::vector<std::string>{"use p /DELETE /YES", "use h: /DELETE /YES"}));
    EXPECT_EQ(sys.Lines(),
              (std::vector<std::string>{"net use p /DELETE /YES", "net use h: /DELETE /YES"}));
}

// With no net on PATH, nothing is started and the call fails. A start error from the launcher is
// also a failure. Each attempt logs its command before the reason.
TEST(RunNet, NetMissingOrUnstartableIsAFailureWithItsReason) {
    testing::FakeSystem sys;
    sys.env.vars["PATH"] = "C:\\nowhere";
    EXPECT_FALSE(UnshareDevice(sys.ctx, "p:"));
    EXPECT_TRUE(sys.launcher.paths.empty());

    sys.env.vars["PATH"] = "C:\\windows\\system32";
    sys.launcher.startError = "Access denied.";
    EXPECT_FALSE(UnshareDevice(sys.ctx, "p:"));
    EXPECT_EQ(sys.Lines(),
              (std::vector<std::string>{
                  "net use p: /DELETE /YES",
                  "net nicht gefunden: kein net.exe und kein net.com in den Ordnern von PATH",
                  "net use p: /DELETE /YES",
                  "net nicht gestartet: C:\\windows\\system32\\net.exe: Access denied."}));
}

// The platform cuts a command line past 32,766 UTF-16 units: such a try is not started and
// fails, and MapDevice's retry without credentials follows.
TEST(RunNet, ACommandLineTooLongToPassWholeIsNotStarted) {
    // The whole first try except the password. It is ASCII, so its byte count equals its UTF-16
    // count.
    const std::string prefix = "net use p: \\\\s\\x /PERSISTENT:NO /HOME /USER:D\\u ";
    struct LengthCase {
        std::string password;
        bool started;
    };
    // room is how much the password may add before the line reaches kMaxCommandLine: room letters
    // fit exactly, and one more is refused. The length is counted in UTF-16 units, not bytes. So
    // room-1 letters plus a two-byte, one-unit character make room units and start, while a
    // two-unit character goes one over.
    const size_t room = kMaxCommandLine - prefix.size();
    for (const LengthCase& c :
         {LengthCase{std::string(room, 'a'), true}, LengthCase{std::string(room + 1, 'a'), false},
          // U+1F511 takes two UTF-16 units, "ü" one (of two bytes)
          LengthCase{std::string(room - 1, 'a') + "\xF0\x9F\x94\x91", false},
          LengthCase{std::string(room - 1, 'a') + "\xC3\xBC", true},
          LengthCase{std::string(40000, 'a'), false}}) {
        // A fresh fake per case with a single exit code 0. That code serves whichever start
        // happens, so MapDevice returns true in both branches.
        testing::FakeSystem sys;
        sys.launcher.codes = {0};
        EXPECT_TRUE(MapDevice(sys.ctx, "s", "x", "D", "u", c.password, "p:"));
        ASSERT_EQ(sys.launcher.commandLines.size(), 1u);  // the first try or the retry
        if (c.started) {
            EXPECT_EQ(sys.launcher.commandLines[0], prefix + c.password);
            EXPECT_EQ(sys.Lines(), std::vector<std::string>{"Share MapDevice"});
        } else {
            // When the first try is refused, the one recorded start is the retry without
            // credentials.
            EXPECT_EQ(sys.launcher.commandLines[0], "net use p: \\\\s\\x /PERSISTENT:NO");
            const std::vector<std::string> lines = sys.Lines();
            // The three lines are the MapDevice line, the length refusal and the retry command.
            // The refusal states the count but never the password's letters.
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_TRUE(StartsWith(lines[1], "net nicht gestartet: die Befehlszeile hat "));
            EXPECT_TRUE(EndsWith(lines[1], " Zeichen, erlaubt sind 32766"));
            EXPECT_EQ(sys.streams.err.find("aaaa"), std::string::npos);
        }
    }
}

// path is the PATH value to search; files and folders are what exists in the fake file system.
struct LocateCase {
    const char* name;
    std::string path;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string expected;
};

class LocateNetTable : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateNetTable, TakesTheFirstNetOnThePath) {
    const LocateCase& c = GetParam();
    testing::FakeFileSystem fs;
    for (const auto& f : c.files)
        fs.files[f] = "";
    for (const auto& d : c.folders)
        fs.dirs.insert(d);
    EXPECT_EQ(LocateNet(fs, c.path), c.expected);
}

// PATH is split on semicolons and searched in order. Each folder is tried for net.exe, then
// net.com; net.bat and net.cmd never match. Entries that are empty, relative or rooted without a
// drive are skipped. A quoted entry does not stop the search, a UNC folder counts, and a trailing
// backslash is not doubled. A folder named net.exe is passed over. No match gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, LocateNetTable,
    ::testing::Values(LocateCase{"first_folder_wins",
                                 "C:\\a;C:\\b",
                                 {"C:\\a\\net.exe", "C:\\b\\net.exe"},
                                 {},
                                 "C:\\a\\net.exe"},
                      LocateCase{"exe_before_com_in_a_folder",
                                 "C:\\a",
                                 {"C:\\a\\net.com", "C:\\a\\net.exe"},
                                 {},
                                 "C:\\a\\net.exe"},
                      LocateCase{"com_counts", "C:\\a\\", {"C:\\a\\net.com"}, {}, "C:\\a\\net.com"},
                      LocateCase{"batch_files_never",
                                 "C:\\a;C:\\b",
                                 {"C:\\a\\net.bat", "C:\\a\\net.cmd", "C:\\b\\net.exe"},
                                 {},
                                 "C:\\b\\net.exe"},
                      LocateCase{"relative_and_empty_entries_skipped",
                                 ";.;bin;\\x;C:\\w",
                                 {".\\net.exe", "bin\\net.exe", "\\x\\net.exe", "C:\\w\\net.exe"},
                                 {},
                                 "C:\\w\\net.exe"},
                      LocateCase{"the_program_folder_counts_like_any_other",
                                 "c:\\PROG\\;C:\\w",
                                 {"c:\\PROG\\net.exe", "C:\\w\\net.exe"},
                                 {},
                                 "c:\\PROG\\net.exe"},
                      LocateCase{"quoted_entry_and_unc",
                                 "\"C:\\Program Files\\x\";\\\\srv\\bin",
                                 {"\\\\srv\\bin\\net.exe"},
                                 {},
                                 "\\\\srv\\bin\\net.exe"},
                      LocateCase{"a_folder_named_net_exe_is_no_program",
                                 "C:\\a;C:\\b",
                                 {"C:\\b\\net.exe"},
                                 {"C:\\a\\net.exe"},
                                 "C:\\b\\net.exe"},
                      LocateCase{"none", "", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A drive counts as free unless its root is in use; both h and h: map to the root h:\. An empty
// name is reported free.
TEST(CheckDrive, FreeUnlessTheRootOpens) {
    testing::FakeSystem sys;
    sys.fs.driveRootsInUse = {"h:\\"};
    EXPECT_FALSE(check_drive(sys.ctx, "h"));
    EXPECT_FALSE(check_drive(sys.ctx, "h:"));
    EXPECT_TRUE(check_drive(sys.ctx, "p:"));
    EXPECT_TRUE(check_drive(sys.ctx, ""));
}

}  // namespace
}  // namespace pelmar
