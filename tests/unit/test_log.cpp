// The diagnostic lines, the log file beside standard error, and the log's header line.
#include <gtest/gtest.h>

#include "fakes.h"
#include "log.h"
#include "program.h"
#include "text.h"
#include "version.h"

namespace pelmar {
namespace {

using Lines = std::vector<std::string>;

// A clock that moves on a second at each reading: a line stamped twice would show it.
struct TickingClock : Clock {
    // Counts readings; each Now call returns the current count as the second, then advances it.
    int second = 0;
    // The % 60 wraps the seconds, so every stamped line shows how many clock readings came before
    // it.
    LocalTime Now() override { return {2026, 3, 7, 8, 5, second++ % 60}; }
};

struct LoggerFixture : ::testing::Test {
    TickingClock clock;
    testing::FakeStreams streams;
    testing::FakeLogFile file;
    // The logger writes to streams and, after StartFile, to file; with these levels one Print call
    // in the second test writes nothing.
    Logger log{streams, clock, LogLevels{true, true, false}, &file};
};

// Before StartFile the file is never opened, and the first reading stamps 08:05:00.
TEST_F(LoggerFixture, LinesBeforeTheStartGoToStandardErrorOnly) {
    log.PrintInfo("Filename is: C:\\prog\\pelmar.ini");
    EXPECT_EQ(file.opens, 0);
    EXPECT_TRUE(file.appends.empty());
    EXPECT_EQ(streams.err, "2026/03/07 08:05:00 Filename is: C:\\prog\\pelmar.ini\n");
}

TEST_F(LoggerFixture, EachLineGoesToTheFileAsWrittenToStandardError) {
    log.StartFile("Kopfzeile");
    log.PrintInfo("Share MapDevice");
    log.PrintDebug("net use p: \\\\srv01\\pgm /PERSISTENT:NO\n");
    log.PrintDevDebug("nur für Entwickler");
    log.PrintFatal("missing closing key quote from 'User = `x\n' to 'Kennwort ****\n'\n");
    EXPECT_EQ(file.opens, 1);
    // Four appends: the header, then one per write; three of the four Print calls reach standard
    // error.
    ASSERT_EQ(file.appends.size(), 4u);  // the header, then one append per line written
    EXPECT_EQ(file.appends[0], "2026/03/07 08:05:00 Kopfzeile\n");
    // Everything in the file after the header must equal standard error exactly.
    EXPECT_EQ(file.Text().substr(file.appends[0].size()), streams.err);
    EXPECT_EQ(streams.errWrites, 3);
    // The header goes to the file only.
    EXPECT_EQ(streams.err.find("Kopfzeile"), std::string::npos);
}

TEST_F(LoggerFixture, TheClosingLineGoesToTheFileOnlyAndEndsIt) {
    log.StartFile("Kopfzeile");
    log.PrintInfo("Es ist nur eine Option erlaubt!");
    log.EndFile(4);
    log.EndFile(0);  // a second end writes nothing
    log.PrintInfo("danach");
    EXPECT_EQ(file.appends.back(), "2026/03/07 08:05:02 Pelmar beendet mit Exit-Code 4\n");
    // The header, the info line and the closing line; nothing is added after the first EndFile.
    EXPECT_EQ(file.appends.size(), 3u);
    EXPECT_EQ(streams.err,
              "2026/03/07 08:05:01 Es ist nur eine Option erlaubt!\n"
              "2026/03/07 08:05:03 danach\n");
}

TEST_F(LoggerFixture, AFileThatCannotBeOpenedChangesNothingElse) {
    file.openable = false;
    log.StartFile("Kopfzeile");
    log.PrintInfo("Share MapDevice");
    log.EndFile(1);
    // Open is tried once at StartFile and not again at EndFile; standard error is unaffected by
    // the failure.
    EXPECT_EQ(file.opens, 1);
    EXPECT_TRUE(file.appends.empty());
    EXPECT_EQ(streams.err, "2026/03/07 08:05:00 Share MapDevice\n");
}

TEST(LoggerWithoutFile, WritesStandardErrorAndIgnoresTheFileCalls) {
    TickingClock clock;
    testing::FakeStreams streams;
    // A logger made without a file pointer treats StartFile and EndFile as no-ops.
    Logger log(streams, clock);
    log.StartFile("Kopfzeile");
    log.PrintInfo("Share MapDevice");
    log.EndFile(0);
    EXPECT_EQ(streams.err, "2026/03/07 08:05:00 Share MapDevice\n");
}

struct HeaderRow {
    Lines args;
    Flags flags;
    std::optional<std::string> user;
    std::string computer;
    // The mode comes from flags, not args, so a row can list "/verbinden" yet expect mode Fenster.
    std::string expected;  // after "Pelmar VERSION gestartet: "
};

// An unset USERNAME or an empty computer name reads "unbekannt", and no arguments read "keine".
// Arguments are quoted with escapes, so the header stays on one line.
TEST(LogHeader, NamesTheModeTheArgumentsTheUserAndTheComputerOnOneLine) {
    const HeaderRow rows[] = {
        {{},
         {},
         "klasse7a",
         "PC-R204-07",
         "Modus Fenster, Argumente keine, Benutzer \"klasse7a\", Computer \"PC-R204-07\""},
        {{"-verbinden"},
         {.autoconnet = true},
         "Max Muster",
         "PC1",
         "Modus -verbinden, Argumente \"-verbinden\", Benutzer \"Max Muster\", Computer \"PC1\""},
        {{"-verbinden=false", "--trennen"},
         {.autodisconnect = true},
         "u",
         "PC1",
         "Modus -trennen, Argumente \"-verbinden=false\" \"--trennen\", Benutzer \"u\", "
         "Computer \"PC1\""},
        {{"-trennen", "-verbinden"},
         {.autoconnet = true, .autodisconnect = true},
         "u",
         "PC1",
         "Modus -verbinden und -trennen, Argumente \"-trennen\" \"-verbinden\", Benutzer \"u\", "
         "Computer \"PC1\""},
        {{"/verbinden", "", "a\"b\nc"},
         {},
         std::nullopt,
         "",
         "Modus Fenster, Argumente \"/verbinden\" \"\" \"a\\\"b\\nc\", Benutzer unbekannt, "
         "Computer unbekannt"},
        {{},
         {},
         "J\xC3\xB6rg\r\n",
         "PC1",
         "Modus Fenster, Argumente keine, Benutzer \"J\xC3\xB6rg\\r\\n\", Computer \"PC1\""},
    };
    for (const HeaderRow& row : rows) {
        // A fresh environment per row keeps one row's USERNAME from leaking into the next.
        testing::FakeEnvironment env;
        if (row.user) {
            env.vars["USERNAME"] = *row.user;
        }
        env.computer = row.computer;
        Lines args = row.args;
        // The program path is added as args[0] but is never listed among the header's arguments.
        args.insert(args.begin(), "C:\\prog\\pelmar.exe");
        const std::string header = LogHeader(args, row.flags, env);
        EXPECT_EQ(header, std::string("Pelmar ") + VERSION + " gestartet: " + row.expected);
        // Even a user name with a carriage return and line feed must leave the header free of
        // both.
        EXPECT_EQ(header.find_first_of("\r\n"), std::string::npos) << header;
    }
}

// Which runs keep a log: every run past the command line; -version, the usage and
// command-line errors write none and open nothing.
struct ProgramLogRow {
    Lines args;
    // nullptr leaves C:\prog\pelmar.ini absent.
    const char* ini;  // nullptr: no settings file
    int code;
    bool logged;
    // The text expected after "Modus " in the header.
    const char* mode;
};

// -version, help and command-line errors must open no log file. Any run that gets past the command
// line logs, even if the settings fail or the options clash.
TEST(ProgramLog, EveryRunPastTheCommandLineLogsWhatStandardErrorGets) {
    const ProgramLogRow rows[] = {
        {{"-version"}, nullptr, 0, false, ""},
        {{"-verbinden", "-version"}, "broken\n", 0, false, ""},
        {{"-help"}, nullptr, 2, false, ""},
        {{"-verbinden=vielleicht"}, nullptr, 2, false, ""},
        {{"-Verbinden"}, nullptr, 2, false, ""},
        {{}, "[Default]\nUser = klasse7a\nPassword = GeHeim7\n", 0, true, "Fenster"},
        {{}, "[Default]\nPassword GeHeim7\n", 1, true, "Fenster"},
        {{"-verbinden"}, "[Default]\nUser = klasse7a\nPassword = GeHeim7\n", 0, true, "-verbinden"},
        {{"-verbinden"}, "[Default]\nUser = klasse7a\n", 0, true, "-verbinden"},
        {{"-trennen"}, "[Default]\nUser = klasse7a\nPassword = GeHeim7\n", 0, true, "-trennen"},
        {{"-trennen", "-verbinden"},
         "[Default]\nPassword = GeHeim7\n",
         OPTIONERROR,
         true,
         "-verbinden und -trennen"},
    };
    for (const ProgramLogRow& row : rows) {
        // A fresh FakeSystem per row, so open counts and appends start at zero.
        testing::FakeSystem sys;
        testing::FakeWindowHost window;
        // Only srv01 resolves, to 10.0.0.1.
        sys.Servers("1000");
        sys.env.vars["USERNAME"] = "schueler";
        if (row.ini != nullptr) {
            sys.SetFile("C:\\prog\\pelmar.ini", row.ini);
        }
        Lines args = row.args;
        args.insert(args.begin(), "C:\\prog\\pelmar.exe");
        const std::string what = row.args.empty() ? "(window)" : row.args[0];
        EXPECT_EQ(RunProgram(args, true, sys.streams, sys.ctx, sys.rs, window), row.code) << what;
        if (!row.logged) {
            EXPECT_EQ(sys.logFile.opens, 0) << what;
            EXPECT_TRUE(sys.logFile.appends.empty()) << what;
            continue;
        }
        EXPECT_EQ(sys.logFile.opens, 1) << what;
        ASSERT_FALSE(sys.logFile.appends.empty()) << what;
        const std::string header = sys.logFile.appends[0];
        // rfind at position 20 returning 20 means the prefix starts right after the 20-character
        // stamp.
        EXPECT_EQ(header.rfind(std::string("Pelmar ") + VERSION + " gestartet: Modus " + row.mode +
                                   ", Argumente ",
                               20),
                  20u)
            << header;
        EXPECT_NE(header.find("Benutzer \"schueler\", Computer \"PC-R204-07\"\n"),
                  std::string::npos)
            << header;
        EXPECT_EQ(sys.logFile.Text().substr(header.size()), sys.streams.err) << what;
        // Together with the previous check, this allows only the header plus one copy of each
        // standard-error write in the file.
        EXPECT_EQ(sys.logFile.appends.size(), 1u + sys.streams.errWrites) << what;
        // The password from the settings must not appear in any casing: the lowered copy catches
        // every casing of it.
        for (const std::string& text : {sys.logFile.Text(), ToLower(sys.logFile.Text())}) {
            EXPECT_EQ(text.find("geheim7"), std::string::npos) << what;
            EXPECT_EQ(text.find("GeHeim7"), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace pelmar
