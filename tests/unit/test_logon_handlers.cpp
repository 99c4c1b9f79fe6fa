// What the logon window's controls do, with a fake window.
#include <gtest/gtest.h>

#include "fakes.h"
#include "logon_handlers.h"
#include "version.h"

namespace pelmar {
namespace {

using Lines = std::vector<std::string>;
// The file the session names in its server-failure message, and the path the fixture stores its
// settings under.
constexpr const char* kIni = "C:\\prog\\pelmar.ini";

// session is built from sys's members, so sys must stay declared above it. The session starts with
// server srv01, this file and server_connect true; tests that need a failed server check set it to
// false.
struct HandlerFixture : ::testing::Test {
    testing::FakeSystem sys;
    LogonSession session{sys.ctx, sys.rs, sys.view, "srv01", kIni, true};

    // Section [A] is the share every connect and disconnect here works on: a: on srv01. The fields
    // start filled, so each test only clears what it needs missing.
    void SetUp() override {
        sys.Servers("1000");
        sys.SetFile(kIni, "[Default]\nUser = u\n[A]\nshare = a\ntarget = a:\nserver = srv01\n");
        sys.view.user = "klasse7a";
        sys.view.password = "geheim";
    }
};

// No domain is set anywhere, so the command carries the built-in SCHULE. A success closes the
// window without a box.
TEST_F(HandlerFixture, EditingFinishedConnects) {
    EXPECT_EQ(passwordLE_EditingFinished(session), 0);
    EXPECT_EQ(sys.NetCalls(),
              Lines{"use a: \\\\srv01\\a /PERSISTENT:NO /HOME /USER:SCHULE\\klasse7a geheim"});
    EXPECT_EQ(sys.Boxes(), Lines{"close"});
}

TEST_F(HandlerFixture, EditingFinishedWithoutCredentialsDoesNothing) {
    sys.view.user = "";
    EXPECT_EQ(passwordLE_EditingFinished(session), std::nullopt);
    EXPECT_TRUE(sys.journal.empty());
    EXPECT_TRUE(sys.NetCalls().empty());
}

// The server check comes before the field check: the user is empty, yet the result is NOSERVER. It
// is written as a line, shown in an error box and followed by closing.
TEST_F(HandlerFixture, ServerTestComesFirstAndNamesTheFile) {
    session.server_connect = false;
    sys.view.user = "";
    const std::string msg =
        std::string("Definierter Server: srv01\nim File: ") + kIni + "\nist nicht verfügbar!";
    EXPECT_EQ(acceptPB_Clicked(session), NOSERVER);
    EXPECT_EQ(sys.journal, (Lines{"line: " + msg, "box Fehler|" + msg + "|error", "close"}));
}

TEST_F(HandlerFixture, ServerTestWithoutFile) {
    session.server_connect = false;
    session.file = "";
    EXPECT_EQ(passwordLE_EditingFinished(session), NOSERVER);
    EXPECT_EQ(sys.Boxes(), (Lines{"box Fehler|Server: srv01 nicht verfügbar!|error", "close"}));
}

// onBox runs while the box is open. The nested call returns nothing, so a focus change during the
// box cannot raise a second box.
TEST_F(HandlerFixture, ServerBoxTakingTheFocusDoesNotShowItAgain) {
    session.server_connect = false;
    std::optional<int> nested = -1;
    sys.view.onBox = [&] { nested = passwordLE_EditingFinished(session); };
    EXPECT_EQ(passwordLE_EditingFinished(session), NOSERVER);
    EXPECT_EQ(nested, std::nullopt);
    EXPECT_EQ(sys.Boxes().size(), 2u);  // one box, then closing
}

// Codes 1 and 1 fail both the first try and its retry, so a failure box appears. Handlers called
// from inside that box must not start another run.
TEST_F(HandlerFixture, FailureBoxOfARunDoesNotStartASecondRun) {
    sys.launcher.codes = {1, 1};
    int nestedRuns = 0;
    sys.view.onBox = [&] {
        nestedRuns += passwordLE_EditingFinished(session).has_value();
        nestedRuns += acceptPB_Clicked(session).has_value();
    };
    EXPECT_EQ(passwordLE_EditingFinished(session), 0);
    EXPECT_EQ(nestedRuns, 0);
    EXPECT_EQ(sys.NetCalls().size(), 2u);  // one attempt and its retry, once
}

TEST_F(HandlerFixture, ClosingWindowNeverConnects) {
    cancelPB_Clicked(session);
    EXPECT_EQ(passwordLE_EditingFinished(session), std::nullopt);
    EXPECT_EQ(sys.journal, Lines{"close"});
    EXPECT_TRUE(sys.NetCalls().empty());
}

// onBox is cleared first so later boxes don't re-enter it. The field handler still connects while
// the About box is open.
TEST_F(HandlerFixture, AboutBoxLetsTheFieldHandlerRun) {
    sys.view.onBox = [&] {
        sys.view.onBox = nullptr;
        EXPECT_EQ(passwordLE_EditingFinished(session), 0);
    };
    showAboutBoxAction_Triggered(session);
    EXPECT_EQ(sys.Boxes()[0], "box About|" + AboutText() + "|question");
    EXPECT_EQ(sys.NetCalls().size(), 1u);
}

// A missing password gives only an information box: no close and no net call.
TEST_F(HandlerFixture, AcceptWithMissingCredentialsShowsOkBox) {
    sys.view.password = "";
    EXPECT_EQ(acceptPB_Clicked(session), std::nullopt);
    EXPECT_EQ(sys.journal, Lines{"box OK|Kennwort fehlt!|information"});
}

// Disconnect deletes the target from [A] without the server check and without reading the fields.
TEST_F(HandlerFixture, DisconnectNeedsNeitherFieldsNorServer) {
    session.server_connect = false;
    sys.view.user = sys.view.password = "";
    EXPECT_EQ(unshareitPB_Clicked(session), 0);
    EXPECT_EQ(sys.NetCalls(), Lines{"use a: /DELETE /YES"});
    EXPECT_EQ(sys.Boxes(), Lines{"close"});
}

// Two newlines make three lines, and the last one carries the version.
TEST(AboutText, ThreeLines) {
    const std::string text = AboutText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), std::string("Version: ") + VERSION);
}

}  // namespace
}  // namespace pelmar
