// The connect and disconnect runs against a fake system: what the user sees (lines, boxes,
// the window closing), which "net" commands run, and the exit code.
#include <gtest/gtest.h>

#include "default_shares.h"
#include "fakes.h"
#include "runs.h"
#include "text.h"

namespace pelmar {
namespace {

using testing::FakeSystem;
using Lines = std::vector<std::string>;

// Path the settings file is stored under in the fake file system; rows with an empty ini pass an
// empty path instead, so no file is read.
constexpr const char* kIni = "C:\\prog\\pelmar.ini";
const std::string kDefaults = "[Default]\nUser = klasse7a\nPassword = geheim\n";

// Builds the journal entry recorded for an error box, with the fixed Fehler and error parts around
// the message, so rows can write Box(message).
std::string Box(const std::string& text) {
    return "box Fehler|" + text + "|error";
}

// One row of the window connect table. With the defaults, only srv01 resolves and srv01 is also
// the default server.
struct WindowRunCase {
    const char* name;
    std::string ini;  // "" for no settings file
    // One character per candidate server, srv01 to srv04 in that order, where 1 lets the server
    // resolve; 1100 leaves srv03 and srv04 unresolved.
    std::string servers = "1000";
    std::string fuser = "klasse7a", fpasswd = "geheim";
    // Exit codes the fake launcher hands to the net commands in order. Once the queue is empty the
    // commands succeed, which is how {1, 1} fails two attempts and then lets the next section
    // connect.
    std::deque<std::uint32_t> codes;
    // Drive roots the fake file system reports as taken, written with a trailing backslash such as
    // h:\.
    std::set<std::string> inUse;
    int code;
    Lines journal;  // lines and boxes in order
    // Expected net commands in the order they ran, each without the leading net.
    Lines net;
    std::string server = "srv01";  // the default server
};

class WindowConnect : public ::testing::TestWithParam<WindowRunCase> {};

// The form's user and password, the default server and the settings path go to okbtn in that
// order. An empty path makes the run use the built-in shares.
TEST_P(WindowConnect, ReportsInBoxesAndClosesBeforeTheEnd) {
    const WindowRunCase& c = GetParam();
    FakeSystem sys;
    sys.Servers(c.servers);
    sys.launcher.codes = c.codes;
    sys.fs.driveRootsInUse = c.inUse;
    if (!c.ini.empty()) {
        sys.SetFile(kIni, c.ini);
    }
    const int code =
        okbtn(sys.ctx, sys.rs, {c.fuser, c.fpasswd, c.server, c.ini.empty() ? "" : kIni}, sys.view);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(sys.journal, c.journal);
    EXPECT_EQ(sys.NetCalls(), c.net);
    // The assert stops the test before back() is called on an empty journal.
    ASSERT_FALSE(sys.journal.empty());
    EXPECT_EQ(sys.journal.back(), "close");  // the window is closed before every ending
}

// First journal line of every row that reads the settings file.
const std::string kLoad = std::string("line: load settings from file: ") + kIni;
// Opening lines of the built-in routine when only srv01 resolves: it lists the four candidates and
// logs the resolved address right after the first that resolves.
const Lines kBuiltinStart = {
    "line: pelmar_default", "line: Using Vandoria(R) defaults: pgm, homes, tausch",
    "line: srv01",          "line: Return GetServerIP SERVER: srv01, Address: 10.0.0.1",
    "line: srv02",          "line: srv03",
    "line: srv04"};

// Joins expectation pieces in order, so rows can reuse kBuiltinStart.
Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The rows pin down the order rules. A missing password stops before any net call, and an
// unreachable default server is reported before empty credentials. When a section's own server is
// gone, the run ends with NOSERVER, showing the box before the line. A failed connect is tried
// with credentials, then once without; on a candidate server it gives only a box and the next
// section still runs. A taken drive skips that built-in share with a line and a box.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowConnect,
    ::testing::Values(
        WindowRunCase{.name = "missing_password",
                      .ini = kDefaults,
                      .fpasswd = "",
                      .code = 0,
                      .journal = {"line: Kennwort fehlt!", Box("Kennwort fehlt!"), "close"},
                      .net = {}},
        WindowRunCase{.name = "server_message_wins_over_credentials",
                      .ini = kDefaults,
                      .servers = "0000",
                      .fuser = "",
                      .fpasswd = "",
                      .code = 0,
                      .journal = {"line: Server srv01 nicht verfügbar!",
                                  Box("Server srv01 nicht verfügbar!"), "close"},
                      .net = {}},
        WindowRunCase{
            .name = "own_server_gone_box_then_line_then_exit_3",
            .ini = kDefaults + "[A]\nshare = a\ntarget = a:\nserver = srv02\n[B]\nshare = b\n"
                               "server = srv03\n",
            .servers = "1100",
            .code = NOSERVER,
            .journal = {kLoad, "line: Verwende domain: SCHULE",
                        "line: Verwende Benutzername von Eingabefeld, Username: klasse7a",
                        "line: Share MapDevice", "line: Verwende domain: SCHULE",
                        "line: Verwende Benutzername von Eingabefeld, Username: klasse7a",
                        Box("Server srv03 ist nicht verfügbar!"),
                        "line: Server srv03 ist nicht verfügbar!", "close"},
            .net = {"use a: \\\\srv02\\a /PERSISTENT:NO /HOME /USER:SCHULE\\klasse7a geheim"}},
        WindowRunCase{
            .name = "failed_connect_on_candidate_server_box_and_walk_goes_on",
            .ini = kDefaults + "[A]\nshare = a\ntarget = a:\n[B]\nshare = b\ntarget = b:\n",
            .codes = {1, 1},
            .code = 0,
            .journal =
                {kLoad, "line: Verwende domain: SCHULE",
                 "line: Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "line: Return GetServerIP SERVER: srv01, Address: 10.0.0.1",
                 "line: Share MapDevice", "line: net use a: \\\\srv01\\a /PERSISTENT:NO",
                 Box("Freigabe: a am Server: srv01 nicht verbunden, evtl. Benutzer oder Passwort "
                     "falsch!"),
                 "line: Verwende domain: SCHULE",
                 "line: Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "line: Return GetServerIP SERVER: srv01, Address: 10.0.0.1",
                 "line: Share MapDevice", "close"},
            .net = {"use a: \\\\srv01\\a /PERSISTENT:NO /HOME /USER:SCHULE\\klasse7a geheim",
                    "use a: \\\\srv01\\a /PERSISTENT:NO",
                    "use b: \\\\srv01\\b /PERSISTENT:NO /HOME /USER:SCHULE\\klasse7a geheim"}},
        WindowRunCase{
            .name = "failed_connect_on_own_server_line_and_box",
            .ini = kDefaults + "[A]\nshare = a\n"
                               "server = srv01\n",
            .codes = {1, 1},
            .code = 0,
            .journal =
                {kLoad, "line: Verwende domain: SCHULE",
                 "line: Verwende Benutzername von Eingabefeld, Username: klasse7a",
                 "line: Share MapDevice", "line: net use :: \\\\srv01\\a /PERSISTENT:NO",
                 "line: Freigabe: a am Server: srv01 nicht verbunden, evtl. Benutzer oder Passwort "
                 "falsch!",
                 Box("Freigabe: a am Server: srv01 nicht verbunden, evtl. Benutzer oder Passwort "
                     "falsch!"),
                 "close"},
            .net = {"use :: \\\\srv01\\a /PERSISTENT:NO /HOME /USER:SCHULE\\klasse7a geheim",
                    "use :: \\\\srv01\\a /PERSISTENT:NO"}},
        WindowRunCase{.name = "no_file_builtin_shares_once_drive_in_use_box",
                      .ini = "",
                      .fuser = "u",
                      .fpasswd = "p",
                      .inUse = {"h:\\"},
                      .code = 0,
                      .journal = Concat({kBuiltinStart,
                                         {"line: Verbinde mit Share: pgm an Server: srv01",
                                          "line: Share MapDevice",
                                          "line: Verbinde mit Share: homes an Server: srv01",
                                          "line: Laufwerk h: ist in Benutzung!",
                                          Box("Laufwerk h: ist in Benutzung!"),
                                          "line: Verbinde mit Share: tausch an Server: srv01",
                                          "line: Share MapDevice", "close"}}),
                      .net = {"use p: \\\\srv01\\pgm /PERSISTENT:NO /HOME /USER:SCHULE\\u p",
                              "use t: \\\\srv01\\tausch /PERSISTENT:NO /HOME /USER:SCHULE\\u p"}},
        WindowRunCase{
            .name = "first_candidate_gone_builtin_connects_nothing_without_box",
            .ini = "",
            .servers = "0100",
            .fuser = "u",
            .fpasswd = "p",
            .code = 0,
            .journal = {"line: pelmar_default",
                        "line: Using Vandoria(R) defaults: pgm, homes, tausch", "line: srv01",
                        "line: srv02", "line: Return GetServerIP SERVER: srv02, Address: 10.0.0.2",
                        "line: srv03", "line: srv04", "close"},
            .net = {},
            .server = "srv02"}),
    [](const auto& info) { return std::string(info.param.name); });

// srv01 passes the candidate search but fails the check made before connecting. Section A names no
// server, so it takes that candidate, and the run ends with NOSERVER before any net call, even
// though srv02, the file's Server, resolves.
TEST(WindowConnect, CandidateServerThatStopsResolvingEndsWith3) {
    FakeSystem sys;
    sys.Servers("1000");
    sys.resolver.vanishing = {"srv01"};  // resolves in the search, not in the test after it
    sys.SetFile(kIni, kDefaults + "Server = srv02\n[A]\nshare = a\n");
    sys.resolver.AddV4("srv02", 10, 0, 0, 2);
    EXPECT_EQ(okbtn(sys.ctx, sys.rs, {"u", "p", "srv02", kIni}, sys.view), NOSERVER);
    EXPECT_EQ(sys.Boxes(), (Lines{Box("Server srv01 ist nicht verfügbar!"), "close"}));
    // The line's wording differs from the box text, and it sits right before the close that
    // follows the box.
    EXPECT_EQ(sys.journal[sys.journal.size() - 2], "line: Server: srv01, nicht verfügbar!");
    EXPECT_TRUE(sys.NetCalls().empty());
}

// A section whose drive took in the password line below it: no net, no name lookup for it, a
// line (and in the window a box) that names the line, and the walk goes on.
TEST(Runs, SectionWhoseValueTookInAPasswordLineIsRefusedAndTheWalkGoesOn) {
    const std::string ini = kDefaults +
                            "[Lehrer]\nfreigabe = lehrer\nserver = srv02\nlaufwerk = K:\\\n"
                            "passwort = Kreide2024\n[B]\nshare = b\ntarget = b:\n";
    // Expected refusal line, including the hint to remove the trailing backslash.
    const std::string refused =
        "[Lehrer]: der Wert von „laufwerk“ nimmt Zeile 8 auf – \\ am Zeilenende entfernen";
    // Each variant picks window or console and connect or disconnect. Only window runs show boxes,
    // and in every variant section B still gets its net command.
    struct Variant {
        const char* name;
        bool window, connect;
        Lines net;
        Lines boxes;
    };
    const std::string b = "use b: \\\\srv01\\b /PERSISTENT:NO /HOME /USER:SCHULE\\u p";
    for (const Variant& v :
         {Variant{"window connect", true, true, {b}, {Box(refused), "close"}},
          Variant{"console connect", false, true, {b}, {}},
          Variant{
              "window disconnect", true, false, {"use b: /DELETE /YES"}, {Box(refused), "close"}},
          Variant{"console disconnect", false, false, {"use b: /DELETE /YES"}, {}}}) {
        SCOPED_TRACE(v.name);
        FakeSystem sys;
        sys.Servers("1000");
        sys.SetFile(kIni, ini);
        // Chooses among the four run functions; the window ones also take the view.
        const int code =
            v.connect ? (v.window ? okbtn(sys.ctx, sys.rs, {"u", "p", "srv01", kIni}, sys.view)
                                  : okbtn_nowindow(sys.ctx, sys.rs, {"u", "p", "srv01", kIni}))
                      : (v.window ? unshare(sys.ctx, sys.rs, {"u", "p", "srv01", kIni}, sys.view)
                                  : unshare_nowindow(sys.ctx, sys.rs, {"u", "p", "srv01", kIni}));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(sys.NetCalls(), v.net);
        EXPECT_EQ(sys.Boxes(), v.boxes);
        const Lines lines = sys.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), refused), lines.end());
        // No line may contain the password in any letter case, nor srv02, which would show up had
        // the refused section been looked up or connected.
        for (const std::string& line : lines) {
            EXPECT_EQ(ToLower(line).find("kreide2024"), std::string::npos) << line;
            EXPECT_EQ(line.find("srv02"), std::string::npos) << line;  // no lookup, no net
        }
    }
}

// With an empty settings path, the console run calls the built-in routine three times. The second
// pass retries only homes, and the third runs no command but still writes its opening line.
TEST(ConsoleConnect, BuiltinRoutineRunsThreeTimesAndRetriesOnlyWhatFailed) {
    FakeSystem sys;
    sys.Servers("1000");
    // pgm connects, homes fails both with and without credentials, and tausch connects. The queue
    // is then empty, so the retry of homes succeeds.
    sys.launcher.codes = {0, 1, 1, 0};  // homes fails both attempts at first
    EXPECT_EQ(okbtn_nowindow(sys.ctx, sys.rs, {"u", "p", "srv01", ""}), 0);
    EXPECT_EQ(sys.NetCalls(),
              (Lines{"use p: \\\\srv01\\pgm /PERSISTENT:NO /HOME /USER:SCHULE\\u p",
                     "use h: \\\\srv01\\homes /PERSISTENT:NO /HOME /USER:SCHULE\\u p",
                     "use h: \\\\srv01\\homes /PERSISTENT:NO",
                     "use t: \\\\srv01\\tausch /PERSISTENT:NO /HOME /USER:SCHULE\\u p",
                     "use h: \\\\srv01\\homes /PERSISTENT:NO /HOME /USER:SCHULE\\u p"}));
    int usingLines = 0;
    for (const std::string& l : sys.Lines()) {
        // The comparison adds as 0 or 1, counting exact matches of the routine's opening line.
        usingLines += l == "Using Vandoria(R) defaults: pgm, homes, tausch";
    }
    EXPECT_EQ(usingLines, 3);
    EXPECT_TRUE(sys.Boxes().empty());
}

// Without Servers nothing resolves. The console run prints only the unavailable message and still
// exits 0.
TEST(ConsoleConnect, UnresolvableDefaultServerEndsWith0) {
    FakeSystem sys;
    sys.SetFile(kIni, kDefaults);
    EXPECT_EQ(okbtn_nowindow(sys.ctx, sys.rs, {"u", "p", "srv01", kIni}), 0);
    EXPECT_EQ(sys.Lines(), Lines{"Server srv01 nicht verfügbar!"});
}

// The header [B lacks its bracket. The parse error ends the run with 1 before section A, though A
// comes first, is connected.
TEST(ConsoleConnect, BrokenFileEndsWith1BeforeAnyDrive) {
    FakeSystem sys;
    sys.Servers("1000");
    sys.SetFile(kIni, "[A]\nshare = a\n[B\n");
    EXPECT_EQ(okbtn_nowindow(sys.ctx, sys.rs, {"u", "p", "srv01", kIni}), 1);
    EXPECT_TRUE(sys.NetCalls().empty());
}

// Target A is lowercased and used without a colon. Because the last section names a share, no
// built-in drive is deleted, and the window is only closed.
TEST(WindowDisconnect, LastEntryWithShareClosesAndLeavesBuiltinDrives) {
    FakeSystem sys;
    sys.Servers("1000");
    sys.SetFile(kIni, kDefaults + "[A]\nshare = a\ntarget = A\n");
    EXPECT_EQ(unshare(sys.ctx, sys.rs, {"", "", "srv01", kIni}, sys.view), 0);
    EXPECT_EQ(sys.NetCalls(), Lines{"use a /DELETE /YES"});
    EXPECT_EQ(sys.Boxes(), Lines{"close"});
}

// Nothing resolves and every delete returns 2, yet each failure is only a line. Section B names no
// share, so p:, h: and t: are deleted after a:, while b: itself is not.
TEST(WindowDisconnect, FailuresAreLinesOnlyAndBuiltinDrivesFollow) {
    FakeSystem sys;
    sys.launcher.codes = {2, 2, 2, 2};
    sys.SetFile(kIni, "[A]\nshare = a\ntarget = a:\nserver = s9\n[B]\ntarget = b:\n");
    EXPECT_EQ(unshare(sys.ctx, sys.rs, {"", "", "srv01", kIni}, sys.view), 0);
    EXPECT_EQ(sys.NetCalls(), (Lines{"use a: /DELETE /YES", "use p: /DELETE /YES",
                                     "use h: /DELETE /YES", "use t: /DELETE /YES"}));
    EXPECT_EQ(sys.Boxes(), Lines{"close"});
    const Lines lines = sys.Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "umount from Share: a on Server: s9 nicht möglich."),
        lines.end());
    EXPECT_FALSE(sys.rs.pgm_conn);  // disconnecting leaves the flags alone
}

// The last section's domain goes unchanged to the built-in shares, whose routine runs
// because that section names no share.
TEST(DefaultShares, TheLastSectionsDomainIsUsedUnchanged) {
    FakeSystem sys;
    sys.Servers("1000");
    // Section A has a target and a domain but no share, so the built-in routine runs after it with
    // that domain.
    sys.SetFile(kIni, kDefaults + "[A]\ntarget = a:\ndomain = LERNNETZ\n");
    EXPECT_EQ(okbtn_nowindow(sys.ctx, sys.rs, {"u", "p", "srv01", kIni}), 0);
    const Lines net = sys.NetCalls();
    // Four net commands run in all; the second, pgm, carries the section's domain ahead of the
    // user name in /USER.
    ASSERT_EQ(net.size(), 4u);
    EXPECT_EQ(net[1], "use p: \\\\srv01\\pgm /PERSISTENT:NO /HOME /USER:LERNNETZ\\u p");
}

TEST(CollectServers, FirstCandidateOnlyOnceAndAddressesOnce) {
    FakeSystem sys;
    sys.Servers("1111");
    // srv03 gets srv02's resolver entry, so the same address shows up twice during the search.
    sys.resolver.table["srv03"] = sys.resolver.table["srv02"];  // same address twice
    std::vector<std::string> ipaddr, usrv;
    collect_servers(sys.ctx, ipaddr, usrv);
    // The second call on the same vectors adds nothing. usrv holds only the first candidate,
    // srv01, and ipaddr holds the distinct addresses of srv01, srv02 and srv04.
    collect_servers(sys.ctx, ipaddr, usrv);
    EXPECT_EQ(usrv, Lines{"srv01"});
    EXPECT_EQ(ipaddr, (Lines{"10.0.0.1", "10.0.0.2", "10.0.0.4"}));
}

// Only the first dash becomes a blank inside brackets, so A-B-Linux keeps its second dash. A name
// with no dash, one ending in the dash, and lin-x give no section.
TEST(LinuxSections, RuleOfTheFirstDash) {
    EXPECT_EQ(IsLinuxSection("Daten-Online"), "[Daten Online]");
    EXPECT_EQ(IsLinuxSection("A-B-Linux"), "[A B-Linux]");
    EXPECT_EQ(IsLinuxSection("x-BERLIN"), "[x BERLIN]");
    EXPECT_EQ(IsLinuxSection("Linux"), std::nullopt);
    EXPECT_EQ(IsLinuxSection("lin-x"), std::nullopt);
    EXPECT_EQ(IsLinuxSection("x-"), std::nullopt);
}

}  // namespace
}  // namespace pelmar
