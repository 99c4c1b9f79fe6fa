/*
 * Checks how GetDefaults picks the logon user, password and server from the settings file, and how
 * GetKeys turns one share section into a ShareEntry. Both run against a FakeSystem that holds the
 * file text and captures every logged line. Table rows give the settings text and the expected
 * fields. The logged lines are compared as a whole list, so a test fails on an extra or missing
 * line as well as on a wrong value. One test turns on every log level to show that password values
 * are never written.
 */
#include <gtest/gtest.h>

#include "build_config.h"
#include "fakes.h"
#include "logon_defaults.h"
#include "settings_reader.h"

namespace pelmar {
namespace {

// The path the rows store their text under. GetDefaults reports it back in LogonDefaults::file and
// writes it as the first log line, so the rows pass only if this is where GetDefaults looks for
// its settings.
constexpr const char* kIni = "C:\\prog\\pelmar.ini";

// One row: the settings text and the user, password and server GetDefaults should find. An empty
// expected user or password means no alias held a non-empty value. A missing server falls back to
// srv01, the value the no-file test takes from build::kDefaultServer.
struct DefaultsCase {
    const char* name;
    std::string text;
    std::string duser, dpass, dserver;
    std::vector<std::string> lines;  // after "Filename is: ..."
};

class Defaults : public ::testing::TestWithParam<DefaultsCase> {};

// The expected log is the "Filename is" line followed by the row's own lines. It is compared whole
// against everything the fake captured, so an unexpected debug line fails the row.
TEST_P(Defaults, FindsEachFieldAtItsPlace) {
    const DefaultsCase& c = GetParam();
    testing::FakeSystem sys;
    sys.SetFile(kIni, c.text);
    const std::optional<LogonDefaults> d = GetDefaults(sys.ctx);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->duser, c.duser);
    EXPECT_EQ(d->dpass, c.dpass);
    EXPECT_EQ(d->dserver, c.dserver);
    EXPECT_EQ(d->file, kIni);
    std::vector<std::string> lines = {std::string("Filename is: ") + kIni};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(sys.Lines(), lines);
}

// The rows fix the search order. For each alias in turn, [Default] is tried before [default], so
// User in [default] beats UserName in [Default]; username ranks before Benutzer, and Passwd before
// Passwort and kennwort. A key with an empty value is skipped and the search goes on. A lower-case
// server alias writes a "Default Server" line at the fake's level, while Srv as written does not.
// Values keep their case, and %(name)s resolves against keys above the first header. "[ Default ]"
// with blanks, and keys above any header, count as no defaults section.
INSTANTIATE_TEST_SUITE_P(
    Table, Defaults,
    ::testing::Values(
        DefaultsCase{"lower_case_user_is_third_place",
                     "[Default]\nuser = klasse7a\n",
                     "klasse7a",
                     "",
                     "srv01",
                     {}},
        DefaultsCase{"Default_before_default",
                     "[default]\nUser = b\n[Default]\nUser = a\n",
                     "a",
                     "",
                     "srv01",
                     {}},
        DefaultsCase{"default_is_second_place_of_every_alias",
                     "[Default]\nUserName = a\n[default]\nUser = b\n",
                     "b",
                     "",
                     "srv01",
                     {}},
        DefaultsCase{"empty_value_passes_the_search_on",
                     "[Default]\nUser =\nBenutzer = klasse7a\n",
                     "klasse7a",
                     "",
                     "srv01",
                     {}},
        DefaultsCase{"Username_after_Benutzer",
                     "[Default]\nusername = a\nBenutzer = b\n",
                     "a",
                     "",
                     "srv01",
                     {}},
        DefaultsCase{
            "server_as_written_is_a_developer_line", "[Default]\nSrv = s1\n", "", "", "s1", {}},
        DefaultsCase{"lower_case_server_is_a_debug_line",
                     "[Default]\nsrv = srv09\n",
                     "",
                     "",
                     "srv09",
                     {"Default Server: srv09"}},
        DefaultsCase{"server_from_default_lower",
                     "[default]\nservername = x\n",
                     "",
                     "",
                     "x",
                     {"Default Server: x"}},
        DefaultsCase{"password_aliases_in_order",
                     "[Default]\nPasswort = p5\nkennwort = p4\n[default]\nPasswd = p3\n",
                     "",
                     "p3",
                     "srv01",
                     {}},
        DefaultsCase{"references_expand",
                     "host = srv07\n[Default]\nServer = %(host)s\n",
                     "",
                     "",
                     "srv07",
                     {}},
        DefaultsCase{
            "blank_name_is_another_section", "[ Default ]\nUser = a\n", "", "", "srv01", {}},
        DefaultsCase{"keys_before_first_header_are_no_defaults",
                     "User = a\nPassword = b\n",
                     "",
                     "",
                     "srv01",
                     {}},
        DefaultsCase{
            "umlaut_alias_lower_cased", "[Default]\nbenutzer = Jörg\n", "Jörg", "", "srv01", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a settings file, GetDefaults still succeeds: user, password and file are empty, the
// server is the build's default, and exactly one "no settings found." line is written.
TEST(GetDefaults, NoFileGivesTheBuiltInServer) {
    testing::FakeSystem sys;
    const std::optional<LogonDefaults> d = GetDefaults(sys.ctx);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->duser, "");
    EXPECT_EQ(d->dpass, "");
    EXPECT_EQ(d->dserver, build::kDefaultServer);
    EXPECT_EQ(d->file, "");
    EXPECT_EQ(sys.Lines(), std::vector<std::string>{"no settings found."});
}

// An unclosed section header makes the parse fail, and GetDefaults then returns no value rather
// than falling back to the built-in defaults.
TEST(GetDefaults, BrokenFileFails) {
    testing::FakeSystem sys;
    sys.SetFile(kIni, "[Default\n");
    EXPECT_FALSE(GetDefaults(sys.ctx));
}

// With every log level on, the password from [Default] and the three password aliases in [S] must
// never reach the error stream. The lines that mention a password still appear: the Default one
// with nothing after the colon, the GetKeys one with dots in place of the value.
TEST(GetDefaults, PasswordNeverWrittenEvenAtDeveloperLevel) {
    testing::FakeSystem sys(LogLevels{true, true, true});
    sys.SetFile(kIni,
                "[Default]\nUser = u\nPassword = Geheimnis\n[S]\npassword = Zweites\n"
                "pass = Drittes\npasswort = Viertes\n");
    const auto d = GetDefaults(sys.ctx);
    ASSERT_TRUE(d);
    // GetKeys takes a parsed document, so the stored file text is parsed again here for section
    // [S].
    auto cfg = ParseSettings(sys.fs.files[kIni]);
    GetKeys(sys.ctx, cfg.document, "S", "u", "p", "");
    EXPECT_EQ(sys.streams.err.find("Geheimnis"), std::string::npos) << sys.streams.err;
    EXPECT_EQ(sys.streams.err.find("Zweites"), std::string::npos);
    EXPECT_EQ(sys.streams.err.find("Drittes"), std::string::npos);
    EXPECT_EQ(sys.streams.err.find("Viertes"), std::string::npos);
    EXPECT_NE(sys.streams.err.find("Default Password: \n"), std::string::npos);
    EXPECT_NE(sys.streams.err.find("Setze passwort .....\n"), std::string::npos);
}

// One GetKeys row: the body of section [S], the domain passed as ddomain, the whole expected
// ShareEntry and the logged lines.
struct KeysCase {
    const char* name;
    std::string section;  // the lines of section [S]
    std::string ddomain;
    // Rows fill this aggregate in field order: domain, share, target, targetathome, user,
    // password, server, sharefound, refused.
    ShareEntry expected;
    std::vector<std::string> lines;
};

class Keys : public ::testing::TestWithParam<KeysCase> {};

// Every row passes "Typed User" and "typedpw" as the window's field values, so those strings in an
// expected entry mark where GetKeys fell back to them.
TEST_P(Keys, ReadsTheShareEntry) {
    const KeysCase& c = GetParam();
    testing::FakeSystem sys;
    SettingsParse parsed = ParseSettings("[S]\n" + c.section);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const ShareEntry e = GetKeys(sys.ctx, parsed.document, "S", "Typed User", "typedpw", c.ddomain);
    const ShareEntry& x = c.expected;
    EXPECT_EQ(e.domain, x.domain);
    EXPECT_EQ(e.share, x.share);
    EXPECT_EQ(e.target, x.target);
    EXPECT_EQ(e.targetathome, x.targetathome);
    EXPECT_EQ(e.user, x.user);
    EXPECT_EQ(e.password, x.password);
    EXPECT_EQ(e.server, x.server);
    EXPECT_EQ(e.sharefound, x.sharefound);
    EXPECT_EQ(e.refused, x.refused);
    EXPECT_EQ(sys.Lines(), c.lines);
}

// Written whenever [S] gives no non-empty user; a row without it shows the section's own user was
// taken.
const std::string kFallbackUser = "Verwende Benutzername von Eingabefeld, Username: Typed User";

INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(
        KeysCase{"aliases_lower_cased",
                 "Laufwerk = T:\nFreigabe = Tausch\nDomain = LERNNETZ\nSRV = Srv02\n"
                 "Benuzter = Klasse7A\nPasswort = GeHeim\n",
                 "",
                 {"LERNNETZ", "tausch", "t:", "true", "klasse7a", "GeHeim", "srv02", true, ""},
                 {}},
        KeysCase{"empty_section_takes_fallbacks",
                 "",
                 "",
                 {"SCHULE", "", "", "true", "Typed User", "typedpw", "", false, ""},
                 {"Verwende domain: SCHULE", kFallbackUser}},
        KeysCase{"ddomain_before_built_in",
                 "share = x\n",
                 "LERNNETZ",
                 {"LERNNETZ", "x", "", "true", "Typed User", "typedpw", "", true, ""},
                 {kFallbackUser}},
        KeysCase{"home_becomes_the_user_as_typed",
                 "share = Home\n",
                 "D",
                 {"D", "Typed User", "", "true", "Typed User", "typedpw", "", true, ""},
                 {kFallbackUser}},
        KeysCase{"home_becomes_the_section_user",
                 "share = home\nuser = Lehrer\n",
                 "D",
                 {"D", "lehrer", "", "true", "lehrer", "typedpw", "", true, ""},
                 {}},
        KeysCase{"benutzer_is_not_a_share_key",
                 "benutzer = x\nbenutzername = y\n",
                 "D",
                 {"D", "", "", "true", "Typed User", "typedpw", "", false, ""},
                 {kFallbackUser}},
        KeysCase{"targetathome_is_a_debug_line",
                 "TargetAtHome = FALSE\n",
                 "D",
                 {"D", "", "", "false", "Typed User", "typedpw", "", false, ""},
                 {"set TargetAtHome to FALSE", kFallbackUser}},
        KeysCase{"empty_values_count_as_absent",
                 "share =\nuser =\ntargetathome =\n",
                 "D",
                 {"D", "", "", "true", "Typed User", "typedpw", "", false, ""},
                 {"set TargetAtHome to ", kFallbackUser}},
        KeysCase{"last_key_in_file_order_wins",
                 "target = a:\nLaufwerk = b:\nShare = x\nshare = y\n",
                 "D",
                 {"D", "y", "b:", "true", "Typed User", "typedpw", "", true, ""},
                 {kFallbackUser}},
        KeysCase{"values_are_raw_and_unicode_lower_cased",
                 "share = ÄRGER%(x)s\nserver = ΣΕΡΒΕΡ\nx = 1\n",
                 "D",
                 {"D", "ärger%(x)s", "", "true", "Typed User", "typedpw", "σερβερ", true, ""},
                 {kFallbackUser}},
        // A value that took in a password line is not taken, and the section is refused; a
        // password value that runs on is the password, as written.
        KeysCase{"drive_that_took_in_a_password_line",
                 "share = tausch\nlaufwerk = K:\\\npasswort = Kreide2024\n",
                 "D",
                 {"D", "tausch", "", "true", "Typed User", "typedpw", "", true,
                  "[S]: der Wert von „laufwerk“ nimmt Zeile 4 auf – \\ am Zeilenende entfernen"},
                 {kFallbackUser}},
        KeysCase{"share_in_an_open_backtick_took_in_a_password_line",
                 "share = `tausch\npassword = geheim`\n",
                 "D",
                 {"D", "", "", "true", "Typed User", "typedpw", "", true,
                  "[S]: der Wert von „share“ nimmt Zeile 3 auf – den schließenden Backtick setzen"},
                 {kFallbackUser}},
        KeysCase{"password_that_runs_on_is_used_as_written",
                 "share = x\npassword = Sup3r\\\nZweiteHaelfte\n",
                 "D",
                 {"D", "x", "", "true", "Typed User", "Sup3rZweiteHaelfte", "", true, ""},
                 {kFallbackUser}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmar
