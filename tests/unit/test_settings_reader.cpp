/*
 * Feeds whole settings texts to the parser and checks the document it builds, the errors it
 * reports and the values that lookups return. ParseSettings yields a result holding ok, an error
 * text and a SettingsDocument, which keeps sections and keys in first-seen order and expands
 * %(name)s references in Value but not in AllKeys. The document also records which file lines a
 * value spans and which lines are secret. ReadSettings adds the file layer through the fake
 * system: opening the file, picking an encoding per line, and writing fatal or info lines.
 * DefaultsValue withholds tainted [Default] values, and LooksLikePasswordLine decides which quoted
 * lines get masked.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "logon_defaults.h"
#include "secrets.h"
#include "settings_reader.h"

namespace pelmar {
namespace {

using namespace std::string_literals;
using Keys = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Keys>>;

// Flattens the document into pairs of section name and key list, in the document's own order, so a
// whole parse compares in one EXPECT_EQ.
Sections Dump(SettingsDocument& doc) {
    Sections out;
    for (const std::string& name : doc.SectionNames()) {
        out.emplace_back(name, doc.AllKeys(name));
    }
    return out;
}

// One dialect row. An empty error text means the parse must succeed and match sections; otherwise
// the parse must fail with exactly that text.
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
        // The assert keeps Dump away from a failed parse, and the streamed error shows why the
        // parse failed.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(Dump(r.document), c.sections);
    } else {
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

// Key list of a section with no keys. Every successful row lists the DEFAULT section with it
// first.
const Keys kNone;

// DEFAULT always exists and takes keys placed before any header. Names keep their case and blanks,
// and = or : splits at whichever comes first. ; and # start comments even inside plain values. A
// trailing backslash joins the next line until an empty one. Backquotes and triple quotes may span
// lines and keep comment signs. Errors quote the faulty line with its line end, but text after a
// password-like name becomes ****, a NUL shows as \0 with its line, and the first fault in the
// file is the one reported.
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
                    "NUL character in line 2: Pass\\0word ****"},
        // A line of a password value, and a password line taken into another value, never
        // show their text, whatever the error.
        DialectCase{"nul_in_the_second_line_of_a_continued_password",
                    "[S]\nPassword = Sup3r\\\nZweiteHaelfte\0\n"s,
                    {},
                    "NUL character in line 3: ****\n"},
        DialectCase{"nul_in_the_second_line_of_a_backquoted_password",
                    "[S]\nPassword = `Sup3r\nZweiteHaelfte\0`\n"s,
                    {},
                    "NUL character in line 3: ****\n"},
        DialectCase{"nul_in_a_key_a_password_reaches",
                    "pw = gehe\0im\n[Default]\nPassword = %(pw)s\n"s,
                    {},
                    "NUL character in line 1: ****\n"},
        DialectCase{"nul_after_a_syntax_error_names_the_first_fault",
                    "[S]\nshare tausch\nx = \0\n"s,
                    {},
                    "key-value delimiter not found: share tausch\n"},
        DialectCase{"open_backquote_takes_in_a_continued_password",
                    "[Default]\nUser = `klasse7a\nKennwort = Sup3r\\\nZweiteHaelfte"s,
                    {},
                    "missing closing key quote from 'User = `klasse7a\n' to '****'"},
        DialectCase{"bare_cr_ends_a_line", "[S]\rx\r"s, {}, "key-value delimiter not found: x\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// One expected result of Value for a section and key of a parsed text.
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
    // Value is the expanding lookup; a missing section or key reads as empty.
    EXPECT_EQ(r.document.Value(c.section, c.key), c.value);
}

// The own section wins over DEFAULT, names are case-sensitive, and an unknown name stays while its
// neighbours expand. In %(%(%(h)s)s only the innermost %(h)s is a reference, giving %(%(x)s, whose
// %(x)s names no key and stays. A self reference grows by one pass at a time: x%(a)s starts with
// one x and holds 100 x after 99 passes, still ending in %(a)s.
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
    // a refers to itself twice, so each pass doubles the value. The result stops at
    // kMaxExpandedValue instead of growing without end.
    SettingsParse r = ParseSettings("[S]\na = %(a)s%(a)s\n");
    ASSERT_TRUE(r.ok);
    const std::string v = r.document.Value("S", "a");
    EXPECT_LE(v.size(), kMaxExpandedValue);
    // The lower bound shows the value really grew and was not simply left raw.
    EXPECT_GT(v.size(), kMaxExpandedValue / 2);  // it did expand as far as the bound allows
}

// A 1 MB value of openers before one ")" that names no key; 40 KB of openers whose innermost
// name is a key; and the same 1 MB, which would stay over the 64 KiB bound. Expansion gives
// the same results as ever, in time that grows with the value's length (it once took minutes).
TEST(Expansion, LongRunsOfOpeners) {
    std::string openers;
    // 500000 pairs of %( give a value of one million characters.
    for (int i = 0; i < 500000; ++i) {
        openers += "%(";
    }
    // The first 40000 characters are 20000 openers.
    const std::string some = openers.substr(0, 40000);
    // A ends in %()s, which names no key, so nothing expands. In B only the innermost %(host)s is
    // a reference, so srv01 replaces it together with the last opener, leaving 39998 opener
    // characters. C would expand but would stay over the bound, so it comes back as written.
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
    // k3 and k15 are set again and keep their places. k20 is new and refers to k15, so it expands
    // to the later value.
    text += "k3 = drei\nk15 = fuenfzehn\nk20 = %(k15)s\n";
    SettingsParse r = ParseSettings(text);
    ASSERT_TRUE(r.ok);
    const Keys keys = r.document.AllKeys("S");
    // The 20 original keys plus k20.
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys[3], (std::pair<std::string, std::string>{"k3", "drei"}));
    EXPECT_EQ(keys[15], (std::pair<std::string, std::string>{"k15", "fuenfzehn"}));
    EXPECT_EQ(r.document.Value("S", "k20"), "fuenfzehn");
    EXPECT_EQ(r.document.Value("S", "k7"), "7");
    // Looking up a missing key adds it with an empty value, so the next AllKeys count rises from
    // 21 to 22.
    EXPECT_EQ(r.document.Value("S", "neu"), "");
    EXPECT_EQ(r.document.AllKeys("S").size(), 22u);
}

TEST(Expansion, AllKeysAreRaw) {
    SettingsParse r = ParseSettings("[S]\nhost = h\nserver = %(host)s\n");
    ASSERT_TRUE(r.ok);
    // AllKeys returns values as written, with references unexpanded.
    EXPECT_EQ(r.document.AllKeys("S"), (Keys{{"host", "h"}, {"server", "%(host)s"}}));
}

TEST(Lookups, MissingSectionsAndKeysAreAddedInMemory) {
    SettingsParse r = ParseSettings("[A]\nx = 1\n");
    ASSERT_TRUE(r.ok);
    SettingsDocument& doc = r.document;
    const auto before = doc.SectionNames();
    // Reading the missing section adds it after the existing ones, holding the asked key with an
    // empty value; the names captured before the read stay as they were.
    EXPECT_EQ(doc.Value("Default", "Domain"), "");
    EXPECT_EQ(before, (std::vector<std::string>{"DEFAULT", "A"}));
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"DEFAULT", "A", "Default"}));
    EXPECT_EQ(doc.AllKeys("Default"), (Keys{{"Domain", ""}}));
}

TEST(ReadSettings, FailureWritesTheFatalLineWithTheFileText) {
    testing::FakeSystem sys;
    sys.SetFile("C:\\p\\pelmar.ini", "[S]\nUser klasse7a\n");
    // A parse failure yields no document. The parse error and a second line reach the error stream
    // in one write.
    EXPECT_FALSE(ReadSettings(sys.ctx, "C:\\p\\pelmar.ini"));
    EXPECT_EQ(sys.Lines(), (std::vector<std::string>{"key-value delimiter not found: User klasse7a",
                                                     "(no stamp) "}));
    EXPECT_EQ(sys.streams.errWrites, 1);
}

TEST(ReadSettings, OpenFailureNamesThePath) {
    testing::FakeSystem sys;
    // A file the fake cannot open yields no document and a single line naming the path and the
    // system message.
    EXPECT_FALSE(ReadSettings(sys.ctx, "C:\\gone.ini"));
    EXPECT_EQ(sys.Lines(), (std::vector<std::string>{
                               "open C:\\gone.ini: The system cannot find the file specified."}));
}

// Each line is read as UTF-8 where it is valid UTF-8, and in the ANSI code page where it is
// not: a stray legacy byte elsewhere never alters a UTF-8 password, and a legacy byte in a
// password never becomes U+FFFD. The info line names the lines so read, once per process.
TEST(ReadSettings, EachLineReadAsUtf8OrInTheAnsiCodePage) {
    struct EncodingCase {
        const char* name;
        std::string bytes;
        std::string password;
        std::string line;  // the info line ("" when every line is UTF-8)
    };
    std::string manyLegacyLines = "[Default]\nPassword = gr\xC3\xBCn\n";
    for (int i = 0; i < 14; ++i) {
        manyLegacyLines += "; ge\xE4ndert\n";
    }
    for (const EncodingCase& c :
         {EncodingCase{"legacy file", "[Default]\nPassword = gr\xFCn\n", "gr\xC3\xBCn",
                       "Einstellungsdatei: Zeile 2 in der ANSI-Codepage 1252 gelesen"},
          EncodingCase{"UTF-8 file", "[Default]\nPassword = gr\xC3\xBCn\n", "gr\xC3\xBCn", ""},
          EncodingCase{"BOM and a legacy byte in the password",
                       "\xEF\xBB\xBF[Default]\r\nPassword = gr\xFCn\r\n", "gr\xC3\xBCn",
                       "Einstellungsdatei: Zeile 2 in der ANSI-Codepage 1252 gelesen"},
          EncodingCase{"UTF-8 password, a stray legacy byte in a comment",
                       "[Default]\n; ge\xE4ndert\nPassword = gr\xC3\xBCn\n", "gr\xC3\xBCn",
                       "Einstellungsdatei: Zeile 2 in der ANSI-Codepage 1252 gelesen"},
          EncodingCase{"legacy password in a UTF-8 file with a bare CR before it",
                       "[Default]\nUser = J\xC3\xBCrgen\rPassword = gr\xFCn\n", "gr\xC3\xBCn",
                       "Einstellungsdatei: Zeile 3 in der ANSI-Codepage 1252 gelesen"},
          EncodingCase{"many legacy lines", manyLegacyLines, "gr\xC3\xBCn",
                       "Einstellungsdatei: Zeilen 3, 4, 5, 6, 7 (+9 weitere) in der "
                       "ANSI-Codepage 1252 gelesen"}}) {
        SCOPED_TRACE(c.name);
        testing::FakeSystem sys;
        sys.SetFile("C:\\p\\pelmar.ini", c.bytes);
        // Loading twice checks that the password reads the same each time while the info line is
        // written only once.
        for (int load = 0; load < 2; ++load) {
            std::optional<SettingsDocument> doc = ReadSettings(sys.ctx, "C:\\p\\pelmar.ini");
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->Value("Default", "Password"), c.password);
        }
        EXPECT_EQ(sys.Lines(),
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

// Line ends: LF, CR LF, a bare CR, and CRs before an LF as one line end.
TEST(ReadSettings, LineEnds) {
    struct LineEndCase {
        const char* name;
        std::string text;
        Sections sections;
    };
    // Expected document for every row whose two keys come through unchanged.
    const Sections klasse = {{"DEFAULT", kNone},
                             {"Default", {{"User", "klasse7a"}, {"Password", "Sup3rGeheim!"}}}};
    // A CR right before an LF belongs to the same line end, so with CR CR LF the backslash still
    // joins User with the password line. Two bare CRs form an empty line, which stops the
    // continuation.
    for (const LineEndCase& c :
         {LineEndCase{"LF", "[Default]\nUser = klasse7a\nPassword = Sup3rGeheim!", klasse},
          LineEndCase{"CR LF", "[Default]\r\nUser = klasse7a\r\nPassword = Sup3rGeheim!\r\n",
                      klasse},
          LineEndCase{"bare CR inside a line",
                      "[Default]\nUser = klasse7a\rPassword = Sup3rGeheim!\n", klasse},
          LineEndCase{"CR only", "[Default]\rUser = klasse7a\rPassword = Sup3rGeheim!\r", klasse},
          LineEndCase{
              "CR CR LF is one line end",
              "[Default]\r\r\nUser = klasse7a\\\r\r\nPassword = Sup3rGeheim!",
              {{"DEFAULT", kNone}, {"Default", {{"User", "klasse7aPassword = Sup3rGeheim!"}}}}},
          LineEndCase{"two bare CRs are an empty line that ends a continued value",
                      "[Default]\nUser = klasse7a\\\r\rPassword = Sup3rGeheim!\n", klasse},
          LineEndCase{"backquoted value keeps its line ends",
                      "[S]\nk = `a\r\nb\rc`\n",
                      {{"DEFAULT", kNone}, {"S", {{"k", "a\r\nb\rc"}}}}}}) {
        SCOPED_TRACE(c.name);
        SettingsParse r = ParseSettings(c.text);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(Dump(r.document), c.sections);
    }
}

// Which lines a value took in, and which lines are secret: the lines of a password value, a
// password line taken into another value and every later line of it, and the lines of a
// value that a password key reaches through a reference.
TEST(ReadSettings, LineSpansAndSecretLines) {
    // line and lastLine are the first and last file lines a value took in. passwordLine is the
    // line of a password line taken into another value, or 0 if there is none.
    struct SpanCase {
        const char* name;
        std::string text;
        std::string section, key;
        int line, lastLine, passwordLine;
        std::vector<int> secret;  // every secret line of the file
    };
    for (const SpanCase& c :
         {SpanCase{"one line", "[S]\nshare = x\n", "S", "share", 2, 2, 0, {}},
          SpanCase{"continued drive takes in a password line",
                   "[S]\nlaufwerk = K:\\\npasswort = Kreide2024\n",
                   "S",
                   "laufwerk",
                   2,
                   3,
                   3,
                   {3}},
          SpanCase{"continued password",
                   "[S]\nPassword = Sup3r\\\r\nZweite\\\r\nHaelfte\r\nshare = x\r\n",
                   "S",
                   "Password",
                   2,
                   4,
                   0,
                   {2, 3, 4}},
          SpanCase{"backquoted password",
                   "[S]\npassword = `a\nb\nc`\nshare = x\n",
                   "S",
                   "password",
                   2,
                   4,
                   0,
                   {2, 3, 4}},
          SpanCase{"backquoted user takes in a continued password",
                   "[S]\nUser = `klasse7a\nshare = x\nKennwort = Sup3r\\\nZweite\n`\n",
                   "S",
                   "User",
                   2,
                   6,
                   4,
                   {4, 5, 6}},
          SpanCase{"bare CR ends the line before the password",
                   "[S]\nUser = a\rPass = b\n",
                   "S",
                   "User",
                   2,
                   2,
                   0,
                   {3}},
          SpanCase{"a password reaches a key through a reference",
                   "pw = geheim\n[Default]\nPassword = %(pw)s\nUser = klasse7a\n",
                   "DEFAULT",
                   "pw",
                   1,
                   1,
                   0,
                   {1, 3}}}) {
        SCOPED_TRACE(c.name);
        SettingsParse r = ParseSettings(c.text);
        ASSERT_TRUE(r.ok) << r.error;
        const SettingsKey* k = r.document.Section(c.section).Find(c.key);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->line, c.line);
        EXPECT_EQ(k->lastLine, c.lastLine);
        EXPECT_EQ(k->passwordLine, c.passwordLine);
        std::vector<int> secret;
        for (int line = 1; line < 10; ++line) {
            if (r.document.IsSecretLine(line)) {
                secret.push_back(line);
            }
        }
        EXPECT_EQ(secret, c.secret);
    }
}

// A value of [Default] that took in a password line, or reaches a password through a
// reference, is not used: the info line says why; a password's own value is used as written.
TEST(ReadSettings, DefaultsValuesThatMustNotBeUsed) {
    // key is read from [Default]. value is what DefaultsValue must return, empty when withheld,
    // and line is the info line expected, if any.
    struct TaintCase {
        const char* name;
        std::string text;
        std::string key;
        std::string value;
        std::string line;
    };
    // The messages follow the cause. A take-in through a backslash asks to remove it, and an open
    // triple quote asks to set the closing quotes. A reference names the key it reaches, and a
    // value that a password refers to counts as a password itself.
    for (const TaintCase& c :
         {TaintCase{"user took in the password line",
                    "[Default]\nUser = klasse7a\\\nPassword = Sup3rGeheim!\n", "User", "",
                    "[Default]: der Wert von „User“ nimmt Zeile 3 auf – \\ am Zeilenende "
                    "entfernen"},
          TaintCase{"server in an open triple quote",
                    "[Default]\nServer = \"\"\"srv01\nKennwort = x\n\"\"\"\n", "Server", "",
                    "[Default]: der Wert von „Server“ nimmt Zeile 3 auf – die schließenden "
                    "\"\"\" setzen"},
          TaintCase{"domain refers to a value that took one in",
                    "d = SCHULE\\\npasswd = x\n[Default]\nDomain = %(d)s\n", "Domain", "",
                    "[Default]: der Wert von „Domain“ verweist auf „d“, dessen Wert Zeile 2 "
                    "aufnimmt – \\ am Zeilenende entfernen"},
          TaintCase{"server refers to the password",
                    "[Default]\nPassword = Sup3rGeheim!\nServer = %(Password)s\n", "Server", "",
                    "[Default]: der Wert von „Server“ verweist auf das Kennwort „Password“ und "
                    "wird nicht verwendet"},
          TaintCase{"the user that the password refers to",
                    "[Default]\nUser = Zx9Geheim\nPassword = %(User)s\n", "User", "",
                    "[Default]: der Wert von „User“ ist zugleich ein Kennwort (ein Kennwort "
                    "verweist darauf) und wird nicht verwendet"},
          TaintCase{"a password that runs on is the password",
                    "[Default]\nPassword = Sup3r\\\nPasswort\n", "Password", "Sup3rPasswort",
                    ""}}) {
        SCOPED_TRACE(c.name);
        testing::FakeSystem sys;
        SettingsParse r = ParseSettings(c.text);
        ASSERT_TRUE(r.ok) << r.error;
        // A withheld key gives an empty value and one info line. A password that continued into
        // the next line is used as written, with no line.
        EXPECT_EQ(DefaultsValue(sys.ctx, r.document, "Default", c.key), c.value);
        EXPECT_EQ(sys.Lines(),
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

TEST(ReadSettings, LargeFileWithManySections) {
    std::string text;
    // 10000 sections of five keys each. With DEFAULT the document holds 10001 sections, and the
    // backquoted password in the last one keeps its ; and #.
    for (int i = 0; i < 10000; ++i) {
        text += "[Laufwerk" + std::to_string(i) + "]\nlaufwerk = t:\nfreigabe = tausch\n" +
                "server = srv01\nuser = klasse7a\npassword = `geheim ; #`\n";
    }
    SettingsParse r = ParseSettings(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.document.SectionNames().size(), 10001u);
    EXPECT_EQ(r.document.Value("Laufwerk9999", "password"), "geheim ; #");
}

// A line that another value takes in, or that an error quotes, hides its text when its author
// likely meant it as a password line; other lines stay as they are.
TEST(Secrets, LinesThatLookLikePasswordLines) {
    // Password names count in any case, after a comment sign, misspelled, with a sharp s, with
    // extra bytes inside, split by a blank, cut to sswort, or shortened to pwd.
    for (const char* line :
         {"passwort = x", "; Passwort = x", "#Kennwort=x", "Kenwort = x", "Paßwort = x", "pwd: x",
          "Pa\xCC\x81sswort = x", "sswort = x", "Kenwort geheim1", "  PASS wort = x"}) {
        EXPECT_TRUE(LooksLikePasswordLine(line)) << line;
    }
    // Share keys, a user line without a delimiter, a lone colon, a section header and a plain user
    // key do not count.
    for (const char* line : {"freigabe = tausch", "laufwerk = t:", "server = srv01", "pfad = x",
                             "User klasse7a", "   :", "[Tausch]", "benutzer = max"}) {
        EXPECT_FALSE(LooksLikePasswordLine(line)) << line;
    }
}

}  // namespace
}  // namespace pelmar
