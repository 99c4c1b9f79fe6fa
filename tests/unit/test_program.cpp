// The entry routine with the console state injected (Wine never attaches a GUI program to
// a console, so these branches are only reachable here).
#include <gtest/gtest.h>

#include "fakes.h"
#include "program.h"
#include "version.h"

namespace pelmar {
namespace {

using Lines = std::vector<std::string>;
// Where the program's settings are expected. Tests that store nothing here run on the built-in
// defaults and log "no settings found.".
constexpr const char* kIni = "C:\\prog\\pelmar.ini";

// Run puts the program path in front as the first argument. The console flag decides whether error
// lines are written and, as the window test shows, the exit code of a failed window.
struct ProgramFixture : ::testing::Test {
    testing::FakeSystem sys;
    testing::FakeWindowHost window;
    int Run(std::vector<std::string> args, bool console) {
        args.insert(args.begin(), "C:\\prog\\pelmar.exe");
        return RunProgram(args, console, sys.streams, sys.ctx, sys.rs, window);
    }
};

// With no user, -verbinden returns 0 without any net call. "Benutzername fehlt!" is written only
// when a console is attached.
TEST_F(ProgramFixture, UnattendedConnectWithoutUserWritesOnlyWithAConsole) {
    sys.SetFile(kIni, "[Default]\nPassword = geheim\n");
    EXPECT_EQ(Run({"-verbinden"}, true), 0);
    EXPECT_EQ(sys.Lines(), (Lines{std::string("Filename is: ") + kIni, "Benutzername fehlt!"}));
    sys.streams.err.clear();
    EXPECT_EQ(Run({"-verbinden"}, false), 0);
    EXPECT_EQ(sys.Lines(), (Lines{std::string("Filename is: ") + kIni}));
    EXPECT_TRUE(sys.NetCalls().empty());
}

// A window that cannot be created ends with 1 and its reason under a console, but with 0 and no
// reason without one.
TEST_F(ProgramFixture, WindowThatCannotBeCreated) {
    window.outcome = {false, "CreateWindowEx: no display"};
    EXPECT_EQ(Run({}, true), 1);
    EXPECT_EQ(sys.Lines(), (Lines{"no settings found.", "CreateWindowEx: no display"}));
    sys.streams.err.clear();
    EXPECT_EQ(Run({}, false), 0);
    EXPECT_EQ(sys.Lines(), (Lines{"no settings found."}));
}

// The x ahead of -verbinden still leads to the window. srv02 resolves, so server_connect is true,
// and it is looked up exactly once.
TEST_F(ProgramFixture, WindowGetsTheDefaultsAndTheStartTimeServerTest) {
    sys.SetFile(kIni, "[Default]\nUser = u\nPassword = p\nServer = srv02\n");
    sys.resolver.AddV4("srv02", 10, 0, 0, 2);
    EXPECT_EQ(Run({"x", "-verbinden"}, true), 0);
    ASSERT_EQ(window.calls.size(), 1u);
    const WindowParams& w = window.calls[0];
    EXPECT_EQ(w.user, "u");
    EXPECT_EQ(w.pass, "p");
    EXPECT_EQ(w.DefaultServer, "srv02");
    EXPECT_EQ(w.file, kIni);
    EXPECT_TRUE(w.server_connect);
    EXPECT_EQ(sys.resolver.queries, Lines{"srv02"});
}

// -version wins over the other options: it prints the version and neither reads the file nor
// resolves a server, so even a broken file goes unnoticed.
TEST_F(ProgramFixture, VersionReadsNothingAndResolvesNothing) {
    sys.SetFile(kIni, "broken\n");
    EXPECT_EQ(Run({"-version", "-verbinden", "-trennen"}, true), 0);
    EXPECT_EQ(sys.streams.out, std::string("Version: ") + VERSION + "\n");
    EXPECT_EQ(sys.streams.err, "");
    EXPECT_TRUE(sys.fs.statCalls.empty());
    EXPECT_TRUE(sys.resolver.queries.empty());
}

// An unparseable option value ends with 2 and the usage text, before any file access, lookup or
// window.
TEST_F(ProgramFixture, BadCommandLineTouchesNothing) {
    EXPECT_EQ(Run({"-verbinden=vielleicht"}, true), 2);
    EXPECT_EQ(
        sys.streams.err.rfind("invalid boolean value \"vielleicht\" for -verbinden: parse error\n"
                              "Usage of C:\\prog\\pelmar.exe:\n",
                              0),
        0u);
    EXPECT_TRUE(sys.fs.statCalls.empty());
    EXPECT_TRUE(sys.resolver.queries.empty());
    EXPECT_TRUE(window.calls.empty());
}

// Both options together end with OPTIONERROR, but only after the settings are read and srv01 is
// resolved.
TEST_F(ProgramFixture, ConflictResolvesTheDefaultServerFirst) {
    EXPECT_EQ(Run({"-trennen", "-verbinden"}, false), OPTIONERROR);
    EXPECT_EQ(sys.resolver.queries, Lines{"srv01"});
    EXPECT_EQ(sys.Lines(), (Lines{"no settings found.", "Es ist nur eine Option erlaubt!"}));
}

// A broken settings file ends every mode with 1, before any window or net call.
TEST_F(ProgramFixture, BrokenSettingsEndEveryModeWith1) {
    sys.SetFile(kIni, "[Default\n");
    for (const Lines& args : {Lines{}, Lines{"-trennen"}, Lines{"-verbinden"}}) {
        EXPECT_EQ(Run(args, false), 1);
    }
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(sys.NetCalls().empty());
}

// Without settings, -trennen deletes p:, h: and t: in that order.
TEST_F(ProgramFixture, DisconnectNeedsNoCredentials) {
    EXPECT_EQ(Run({"-trennen"}, true), 0);
    EXPECT_EQ(sys.NetCalls(),
              (Lines{"use p: /DELETE /YES", "use h: /DELETE /YES", "use t: /DELETE /YES"}));
}

}  // namespace
}  // namespace pelmar
