#include <gtest/gtest.h>

#include "fakes.h"
#include "settings_reader.h"

namespace pelmar {
namespace {

using namespace std::string_literals;
using Keys = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Keys>>;

Sections Dump(SettingsDocument& doc) {
    Sections out;
    for (const std::string& name : doc.SectionNames()) {
        out.emplace_back(name, doc.AllKeys(name));
    }
    return out;
}

struct DialectCase {
    const char* name;
    std::string text;
    Sections sections;  // expected document, when the text parses
    std::string error;  // expected error text, when it does not
};

class Dialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(Dialect, ReadsFileAsWritten) {
    const DialectCase& c = GetParam();
    SettingsParse r = ParseSettings(c.text);
    if (c.error.empty()) {
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(Dump(r.document), c.sections);
    } else {
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

const Keys kNone;

INSTANTIATE_TEST_SUITE_P(
    Table, Dialect,
    ::testing::Values(
        DialectCase{"empty", "", {{"DEFAULT", kNone}}, ""},
        DialectCase{"comments_and_blank_lines",
                    "; c\n  # c\n\n\t\n[S]\n ; x = 1\n",
                    {{"DEFAULT", kNone}, {"S", kNone}},
                    ""},
        DialectCase{"keys_before_first_header_go_to_DEFAULT",
                    "host = srv01\n[Default]\nUser=klasse7a\n",
                    {{"DEFAULT", {{"host", "srv01"}}}, {"Default", {{"User", "klasse7a"}}}},
                    ""},
        DialectCase{
            "bom_and_crlf",
            "\xEF\xBB\xBF[Default]\r\nUser = klasse7a\r\nPassword = geheim",
            {{"DEFAULT", kNone}, {"Default", {{"User", "klasse7a"}, {"Password", "geheim"}}}},
            ""},
        DialectCase{"header_keeps_blanks_and_case_and_ignores_rest",
                    "[ Default ] trailing\n[a]b] x\n",
                    {{"DEFAULT", kNone}, {" Default ", kNone}, {"a]b", kNone}},
                    ""},
        DialectCase{"reopened_section_keeps_first_place_and_last_value_wins",
                    "[A]\nx = 1\n[B]\ny = 2\n[A]\nz = 3\nx = 4\n",
                    {{"DEFAULT", kNone}, {"A", {{"x", "4"}, {"z", "3"}}}, {"B", {{"y", "2"}}}},
                    ""},
        DialectCase{"reopened_DEFAULT",
                    "a = 1\n[S]\n[DEFAULT]\nb = 2\n",
                    {{"DEFAULT", {{"a", "1"}, {"b", "2"}}}, {"S", kNone}},
                    ""},
        DialectCase{"both_delimiters_and_first_one_counts",
                    "[S]\na:b=c\nd = e:f\n",
                    {{"DEFAULT", kNone}, {"S", {{"a", "b=c"}, {"d", "e:f"}}}},
                    ""},
        DialectCase{
            "quoted_key_names",
            "[S]\n\"a=b\" = 1\n`c:d` : 2\n\"\"\"e\"f\"\"\" = 3\n\" g \"=4\n",
            {{"DEFAULT", kNone}, {"S", {{"a=b", "1"}, {"c:d", "2"}, {"e\"f", "3"}, {"g", "4"}}}},
            ""},
        DialectCase{"auto_named_keys_count_per_section",
                    "[A]\n- = x\n- = y\n[B]\n- = z\n[A]\n- = w\n",
                    {{"DEFAULT", kNone}, {"A", {{"#1", "w"}, {"#2", "y"}}}, {"B", {{"#1", "z"}}}},
                    ""},
        DialectCase{"inline_comments_and_trimming",
                    "[S]\na = pass#word ; c\nb =   spaced value   \nc =\nd = ;only\n",
                    {{"DEFAULT", kNone},
                     {"S", {{"a", "pass"}, {"b", "spaced value"}, {"c", ""}, {"d", ""}}}},
                    ""},
        DialectCase{"enclosing_quotes",
                    "[S]\na = 'klasse7a'\nb = \"x\"\nc = ''\nd = 'it's'\ne = \"a\"b\"\n"
                    "f = 'x\"\n",
                    {{"DEFAULT", kNone},
                     {"S",
                      {{"a", "klasse7a"},
                       {"b", "x"},
                       {"c", "''"},
                       {"d", "'it's'"},
                       {"e", "\"a\"b\""},
                       {"f", "'x\""}}}},
                    ""},
        DialectCase{"backquoted_and_triple_quoted_values_keep_comment_signs",
                    "[S]\na = `ge#h;eim`  # c\nb = \"\"\"x;y\\z\"\"\" rest\nc = `a`b`\n",
                    {{"DEFAULT", kNone}, {"S", {{"a", "ge#h;eim"}, {"b", "x;y\\z"}, {"c", "a`b"}}}},
                    ""},
        DialectCase{"values_across_lines",
                    "[S]\na = `one\n  two # x\nthree` ignored\nb = \"\"\"x\r\ny\"\"\"\nc = 1\n",
                    {{"DEFAULT", kNone},
                     {"S", {{"a", "one\n  two # x\nthree"}, {"b", "x\r\ny"}, {"c", "1"}}}},
                    ""},
        DialectCase{"backslash_continuation_swallows_next_line",
                    "[S]\nlaufwerk = t:\\\nfreigabe = tausch\nx = a\\\n  b\\\n c \n\nd = e\\\n",
                    {{"DEFAULT", kNone},
                     {"S", {{"laufwerk", "t:freigabe = tausch"}, {"x", "abc"}, {"d", "e"}}}},
                    ""},
        DialectCase{"continuation_ends_at_empty_line",
                    "[S]\na = x \\ \n\nb = y\n",
                    {{"DEFAULT", kNone}, {"S", {{"a", "x "}, {"b", "y"}}}},
                    ""},
        DialectCase{"three_quotes_alone_are_a_plain_value",
                    "[S]\na = \"\"\"",
                    {{"DEFAULT", kNone}, {"S", {{"a", "\"\"\""}}}},
                    ""},
        DialectCase{"unicode_white_space_and_case_kept",
                    "[S]\n\xC2\xA0K\xC3\x84Y = \xE2\x80\x83Wert\xE3\x80\x80\n",
                    {{"DEFAULT", kNone}, {"S", {{"K\xC3\x84Y", "Wert"}}}},
                    ""},
        DialectCase{
            "unclosed_section", "[S]\n  [Default\r\n", {}, "unclosed section: [Default\r\n"},
        DialectCase{"unclosed_section_at_end_without_line_break",
                    "[Default",
                    {},
                    "unclosed section: [Default"},
        DialectCase{
            "empty_section_name", "[]\n", {}, "error creating new section: empty section name"},
        DialectCase{"delimiter_missing",
                    "[S]\nUser klasse7a\n",
                    {},
                    "key-value delimiter not found: User klasse7a\n"},
        DialectCase{"delimiter_missing_after_quoted_name",
                    "[S]\n\"a=b\" c\n",
                    {},
                    "key-value delimiter not found: \"a=b\" c\n"},
        DialectCase{"missing_closing_key_quote",
                    "[S]\n`abc = 1\n",
                    {},
                    "missing closing key quote: `abc = 1\n"},
        DialectCase{"empty_key_name", "[S]\n = 1\n", {}, "error creating new key: empty key name"},
        DialectCase{"missing_closing_value_quote",
                    "[S]\nnote = `a\nb\nc",
                    {},
                    "missing closing key quote from 'note = `a\n' to 'c'"},
        DialectCase{"missing_closing_value_quote_on_last_line",
                    "[S]\nnote = `a\n",
                    {},
                    "missing closing key quote from 'note = `a\n' to ''"},
        // Lines that hold a password are never quoted in full.
        DialectCase{"password_line_without_delimiter",
                    "[Default]\n  Password geheim\n",
                    {},
                    "key-value delimiter not found: Password ****\n"},
        DialectCase{"password_alias_any_case_longest_name",
                    "[S]\nPASSWORTgeheim\r\n",
                    {},
                    "key-value delimiter not found: PASSWORT ****\r\n"},
        DialectCase{"pass_prefix_without_line_break",
                    "[S]\n\"passgeheim",
                    {},
                    "missing closing key quote: \"pass ****"},
        DialectCase{"kennwort_value_never_closed",
                    "[S]\n`Kennwort` = `geh\neim\nnoch",
                    {},
                    "missing closing key quote from '`Kennwort ****\n' to '****'"},
        // The last line of an unclosed quote is masked when it is a password line itself.
        DialectCase{"unclosed_user_quote_ends_in_a_password_line",
                    "[Default]\nUser = `klasse7a\nKennwort = Sup3rGeheim!\n",
                    {},
                    "missing closing key quote from 'User = `klasse7a\n' to 'Kennwort ****\n'"},
        DialectCase{"unclosed_triple_quote_in_a_share_section",
                    "[T]\nlaufwerk = \"\"\"t:\n  passwort = Sup3rGeheim!",
                    {},
                    "missing closing key quote from 'laufwerk = \"\"\"t:\n' to '  passwort ****'"},
        DialectCase{"quoted_key_with_a_blank_inside",
                    "[Default]\n\" Password\" Sup3rGeheim!\n",
                    {},
                    "key-value delimiter not found: \" Password ****\n"},
        DialectCase{
            "zero_width_space_and_bom_before_the_key",
            "[Default]\n\xE2\x80\x8B\xEF\xBB\xBFKENN\xE2\x80\x8Bwort Sup3rGeheim!\n",
            {},
            "key-value delimiter not found: \xE2\x80\x8B\xEF\xBB\xBFKENN\xE2\x80\x8Bwort ****\n"},
        DialectCase{"unclosed_section_holding_a_password",
                    "[Passwd = Sup3rGeheim!\n",
                    {},
                    "unclosed section: [Passwd ****\n"},
        DialectCase{"a_password_name_prefix_is_enough",
                    "[S]\nPasstor geheim\n",
                    {},
                    "key-value delimiter not found: Pass ****\n"},
        // A NUL would cut the value where Windows reads it: the file is refused.
        DialectCase{"nul_in_a_value",
                    "[Tausch]\nlaufwerk = t:\n  freigabe = tausch\0 x\n[B]\n"s,
                    {},
                    "NUL character in line 3: freigabe = tausch\\0 x\n"},
        DialectCase{"nul_in_a_password_line_and_in_a_comment",
                    "; \0\nPass\0word = geh\0eim"s,
                    {},
                    "NUL character in line 1: ; \\0\n"},
        DialectCase{"nul_in_the_key_of_a_password_line",
                    "[S]\nPass\0word = geheim"s,
                    {},
                    "NUL character in line 2: Pass\\0word ****"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LookupCase {
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    std::string value;
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, ExpandsReferences) {
    const LookupCase& c = GetParam();
    SettingsParse r = ParseSettings(c.text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.document.Value(c.section, c.key), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lookup,
    ::testing::Values(
        LookupCase{"same_section", "[Default]\nhost = srv01\nServer = %(host)s\n", "Default",
                   "Server", "srv01"},
        LookupCase{"from_DEFAULT", "host = srv02\n[Default]\nServer = \\\\%(host)s\\x\n", "Default",
                   "Server", "\\\\srv02\\x"},
        LookupCase{"own_section_first", "host = a\n[S]\nhost = b\nv = %(host)s\n", "S", "v", "b"},
        LookupCase{"name_ending_in_s", "[S]\npass = x\nv = %(pass)s\n", "S", "v", "x"},
        LookupCase{"every_occurrence_and_chains", "[S]\na = %(b)s-%(b)s\nb = %(c)s\nc = z\n", "S",
                   "a", "z-z"},
        LookupCase{"unknown_reference_stays_others_expand", "[S]\na = %(nix)s/%(b)s\nb = 1\n", "S",
                   "a", "%(nix)s/1"},
        LookupCase{"not_references", "[S]\na = 100% %()s %(x %(y)\n", "S", "a",
                   "100% %()s %(x %(y)"},
        LookupCase{"case_counts", "[S]\nHost = a\nv = %(host)s\n", "S", "v", "%(host)s"},
        LookupCase{"missing_key_is_empty", "[S]\n", "S", "nothing", ""},
        LookupCase{"missing_section_is_empty", "", "Default", "User", ""},
        LookupCase{"openers_before_a_reference_stay", "[S]\nh = x\nv = %(%(%(h)s)s\n", "S", "v",
                   "%(%(x)s"},
        LookupCase{"self_reference_stops_after_99_passes", "[S]\na = x%(a)s\n", "S", "a",
                   std::string(100, 'x') + "%(a)s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Expansion, DoublingReferenceStaysBounded) {
    SettingsParse r = ParseSettings("[S]\na = %(a)s%(a)s\n");
    ASSERT_TRUE(r.ok);
    const std::string v = r.document.Value("S", "a");
    EXPECT_LE(v.size(), kMaxExpandedValue);
    EXPECT_GT(v.size(), kMaxExpandedValue / 2);  // it did expand as far as the bound allows
}

// A 1 MB value of openers before one ")" that names no key; 40 KB of openers whose innermost
// name is a key; and the same 1 MB, which would stay over the 64 KiB bound. Expansion gives
// the same results as ever, in time that grows with the value's length (it once took minutes).
TEST(Expansion, LongRunsOfOpeners) {
    std::string openers;
    for (int i = 0; i < 500000; ++i) {
        openers += "%(";
    }
    const std::string some = openers.substr(0, 40000);
    SettingsParse r = ParseSettings("[Default]\nhost = srv01\nA = " + openers + ")s\nB = " + some +
                                    "host)s\nC = " + openers + "host)s\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.document.Value("Default", "A"), openers + ")s");
    EXPECT_EQ(r.document.Value("Default", "B"), some.substr(2) + "srv01");
    EXPECT_EQ(r.document.Value("Default", "C"), openers + "host)s");
}

TEST(Dialect, LargeSectionKeepsOrderAndLastValue) {
    std::string text = "[S]\n";
    for (int i = 0; i < 20; ++i) {
        text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    }
    text += "k3 = drei\nk15 = fuenfzehn\nk20 = %(k15)s\n";
    SettingsParse r = ParseSettings(text);
    ASSERT_TRUE(r.ok);
    const Keys keys = r.document.AllKeys("S");
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys[3], (std::pair<std::string, std::string>{"k3", "drei"}));
    EXPECT_EQ(keys[15], (std::pair<std::string, std::string>{"k15", "fuenfzehn"}));
    EXPECT_EQ(r.document.Value("S", "k20"), "fuenfzehn");
    EXPECT_EQ(r.document.Value("S", "k7"), "7");
    EXPECT_EQ(r.document.Value("S", "neu"), "");
    EXPECT_EQ(r.document.AllKeys("S").size(), 22u);
}

TEST(Expansion, AllKeysAreRaw) {
    SettingsParse r = ParseSettings("[S]\nhost = h\nserver = %(host)s\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.document.AllKeys("S"), (Keys{{"host", "h"}, {"server", "%(host)s"}}));
}

TEST(Lookups, MissingSectionsAndKeysAreAddedInMemory) {
    SettingsParse r = ParseSettings("[A]\nx = 1\n");
    ASSERT_TRUE(r.ok);
    SettingsDocument& doc = r.document;
    const auto before = doc.SectionNames();
    EXPECT_EQ(doc.Value("Default", "Domain"), "");
    EXPECT_EQ(before, (std::vector<std::string>{"DEFAULT", "A"}));
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"DEFAULT", "A", "Default"}));
    EXPECT_EQ(doc.AllKeys("Default"), (Keys{{"Domain", ""}}));
}

TEST(ReadSettings, FailureWritesTheFatalLineWithTheFileText) {
    testing::FakeSystem sys;
    sys.SetFile("C:\\p\\pelmar.ini", "[S]\nUser klasse7a\n");
    EXPECT_FALSE(ReadSettings(sys.ctx, "C:\\p\\pelmar.ini"));
    EXPECT_EQ(sys.Lines(), (std::vector<std::string>{"key-value delimiter not found: User klasse7a",
                                                     "(no stamp) "}));
    EXPECT_EQ(sys.streams.errWrites, 1);
}

TEST(ReadSettings, OpenFailureNamesThePath) {
    testing::FakeSystem sys;
    EXPECT_FALSE(ReadSettings(sys.ctx, "C:\\gone.ini"));
    EXPECT_EQ(sys.Lines(), (std::vector<std::string>{
                               "open C:\\gone.ini: The system cannot find the file specified."}));
}

// A file that is not UTF-8 was saved in the ANSI code page; a valid UTF-8 file, and one that
// declares UTF-8 by its byte-order mark, read as written.
TEST(ReadSettings, LegacyCodePageFileIsConverted) {
    struct EncodingCase {
        std::string bytes;
        std::string password;
        bool converted;
    };
    for (const EncodingCase& c :
         {EncodingCase{"[Default]\nPassword = gr\xFCn\n", "gr\xC3\xBCn", true},
          EncodingCase{"[Default]\nPassword = gr\xC3\xBCn\n", "gr\xC3\xBCn", false},
          EncodingCase{"\xEF\xBB\xBF[Default]\nPassword = gr\xFCn\n", "gr\xFCn", false}}) {
        testing::FakeSystem sys;
        sys.SetFile("C:\\p\\pelmar.ini", c.bytes);
        std::optional<SettingsDocument> doc = ReadSettings(sys.ctx, "C:\\p\\pelmar.ini");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->Value("Default", "Password"), c.password);
        EXPECT_EQ(sys.Lines(),
                  c.converted ? std::vector<std::string>{"settings file is not UTF-8: read in the "
                                                         "ANSI code page 1252"}
                              : std::vector<std::string>{});
    }
}

TEST(ReadSettings, LargeFileWithManySections) {
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += "[Laufwerk" + std::to_string(i) + "]\nlaufwerk = t:\nfreigabe = tausch\n" +
                "server = srv01\nuser = klasse7a\npassword = `geheim ; #`\n";
    }
    SettingsParse r = ParseSettings(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.document.SectionNames().size(), 10001u);
    EXPECT_EQ(r.document.Value("Laufwerk9999", "password"), "geheim ; #");
}

}  // namespace
}  // namespace pelmar
