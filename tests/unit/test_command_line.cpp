/*
 * Checks the flag parser, the usage text, the quoting of values in error messages and the
 * splitting of a raw command line. Each part has a table of cases run through gtest's
 * parameterized tests, plus single tests for the usage layout and for a very long argument list. A
 * failed parse is expected to print its error line, then a newline, then the usage text for the
 * program path.
 */
#include <gtest/gtest.h>

#include "command_line.h"
#include "quote_value.h"

namespace pelmar {
namespace {

// Always passed as args[0], because ParseFlags takes the whole argument list, and the usage text
// names this path.
const std::string kProgram = "C:\\Programme\\Pelmar\\pelmar.exe";

std::string Usage() {
    return UsageText(kProgram);
}

// flags is compared only when ok is true; with ok false, an empty errorLine means the output is
// the usage text alone, as for -h.
struct FlagCase {
    std::vector<std::string> args;  // after the program path
    bool ok;
    Flags flags;
    std::string errorLine;  // "" with !ok: usage alone
};

class FlagParsing : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagParsing, GivesFlagsOrMessage) {
    const FlagCase& c = GetParam();
    std::vector<std::string> args = {kProgram};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // ParseFlags takes the whole argument list, program path first, so each case's arguments are
    // appended after kProgram.
    const FlagParse r = ParseFlags(args);
    // ASSERT stops the case on a mismatch, so the flags of an unexpected failure are never
    // compared.
    ASSERT_EQ(r.ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(r.flags.autoconnet, c.flags.autoconnet);
        EXPECT_EQ(r.flags.autodisconnect, c.flags.autodisconnect);
        EXPECT_EQ(r.flags.version, c.flags.version);
        EXPECT_EQ(r.errorOutput, "");
    } else {
        // The table expects several behaviours. Parsing ends at the first argument that is not a
        // flag ("x", "", "-" or "--"), and later flags are ignored. A later value of the same flag
        // overrides an earlier one. Only the first bad argument is reported, so "-version=yes
        // -bogus" names the value error.
        EXPECT_EQ(r.errorOutput, c.errorLine.empty() ? Usage() : c.errorLine + "\n" + Usage());
    }
}

// Flags: {autoconnet (-verbinden), autodisconnect (-trennen), version}.
INSTANTIATE_TEST_SUITE_P(
    Table, FlagParsing,
    ::testing::Values(
        FlagCase{{}, true, {false, false, false}, ""},
        FlagCase{{"-version", "-verbinden", "-trennen"}, true, {true, true, true}, ""},
        FlagCase{{"--verbinden"}, true, {true, false, false}, ""},
        FlagCase{{"-verbinden=false", "-trennen"}, true, {false, true, false}, ""},
        FlagCase{{"-trennen", "false"}, true, {false, true, false}, ""},
        FlagCase{{"-trennen=0", "-trennen=T"}, true, {false, true, false}, ""},
        FlagCase{{"-trennen", "-trennen=F"}, true, {false, false, false}, ""},
        FlagCase{{"x", "-verbinden"}, true, {false, false, false}, ""},
        FlagCase{{"", "-verbinden"}, true, {false, false, false}, ""},
        FlagCase{{"-", "-verbinden"}, true, {false, false, false}, ""},
        FlagCase{{"--", "-verbinden"}, true, {false, false, false}, ""},
        FlagCase{{"-version", "--", "-bogus"}, true, {false, false, true}, ""},
        FlagCase{{"-Verbinden"}, false, {}, "flag provided but not defined: -Verbinden"},
        FlagCase{{"-verbinden", "-x=1"}, false, {}, "flag provided but not defined: -x"},
        FlagCase{{"-h"}, false, {}, ""}, FlagCase{{"--help"}, false, {}, ""},
        FlagCase{{"-help=1"}, false, {}, ""},
        FlagCase{{"---v"}, false, {}, "bad flag syntax: ---v"},
        FlagCase{{"-=true"}, false, {}, "bad flag syntax: -=true"},
        FlagCase{{"--=x"}, false, {}, "bad flag syntax: --=x"},
        FlagCase{{"-verbinden=ja"},
                 false,
                 {},
                 "invalid boolean value \"ja\" for -verbinden: parse error"},
        FlagCase{{"-trennen="}, false, {}, "invalid boolean value \"\" for -trennen: parse error"},
        FlagCase{{"-version=yes", "-bogus"},
                 false,
                 {},
                 "invalid boolean value \"yes\" for -version: parse error"},
        FlagCase{{"-verbinden=a\"b\\c\td\x01\x7f\xff\xc3\xa4"},
                 false,
                 {},
                 "invalid boolean value \"a\\\"b\\\\c\\td\\x01\\x7f\\xff\xc3\xa4\" for "
                 "-verbinden: parse error"}));

// Each flag sits on its own line after two spaces, and its help follows on the next line after
// four spaces and a tab; the order is by name.
TEST(Usage, ListsFlagsAlphabeticallyWithTabbedHelp) {
    EXPECT_EQ(UsageText("pelmar"),
              "Usage of pelmar:\n"
              "  -trennen\n    \tAutomatisches trennen der Netzlaufwerke.\n"
              "  -verbinden\n    \tAutomatisches verbinden der Netzlaufwerke.\n"
              "  -version\n    \tZeige Version und beende Pelmar.\n");
}

TEST(FlagParsing, ThousandStrangeArgumentsNeverCrash) {
    std::vector<std::string> args = {"p"};
    for (int i = 0; i < 1000; ++i) {
        // i % 3 cycles through three valid forms, so all 1000 arguments parse before the last one
        // is reached.
        args.push_back(i % 3 == 0 ? "-version" : (i % 3 == 1 ? "--version=true" : "-trennen=1"));
    }
    args.push_back("-\xc3\xbc");
    const FlagParse r = ParseFlags(args);
    EXPECT_FALSE(r.ok);
    // rfind with position 0 is a starts-with test: the output must open with the unknown flag's
    // message, then the usage for "p".
    EXPECT_EQ(r.errorOutput.rfind("flag provided but not defined: -\xc3\xbc\nUsage of p:\n", 0),
              0u);
}

struct QuoteCase {
    std::string in;
    std::string out;
};

class QuoteValueTable : public ::testing::TestWithParam<QuoteCase> {};

// QuoteValue's output must equal the expected text byte for byte, surrounding double quotes
// included.
TEST_P(QuoteValueTable, Escapes) {
    EXPECT_EQ(QuoteValue(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Table, QuoteValueTable,
                         ::testing::Values(QuoteCase{"", "\"\""}, QuoteCase{"ja", "\"ja\""},
                                           QuoteCase{"\a\b\f\n\r\t\v", "\"\\a\\b\\f\\n\\r\\t\\v\""},
                                           QuoteCase{"\x1b", "\"\\x1b\""},
                                           QuoteCase{"\xc3\x28", "\"\\xc3(\""},
                                           QuoteCase{"Grüße €", "\"Grüße €\""},
                                           QuoteCase{"\xc2\x85", "\"\\u0085\""},
                                           QuoteCase{"\xef\xbb\xbf", "\"\\ufeff\""},
                                           QuoteCase{"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
                                           // unassigned, a tag character, a no-break space,
                                           // a combining mark and a line separator
                                           QuoteCase{"\xcd\xb8", "\"\\u0378\""},
                                           QuoteCase{"\xf3\xa0\x80\x81", "\"\\U000e0001\""},
                                           QuoteCase{"a\xc2\xa0"
                                                     "b",
                                                     "\"a\\u00a0b\""},
                                           QuoteCase{"e\xcc\x81", "\"e\xcc\x81\""},
                                           QuoteCase{"\xe2\x80\xa8", "\"\\u2028\""}));

// The platform's rules for splitting a command line (the Windows property test compares
// thousands of random lines with CommandLineToArgvW itself).
struct SplitCase {
    std::string line;
    std::vector<std::string> args;
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

// SplitCommandLine must return exactly these arguments, in order, including empty ones.
TEST_P(SplitTable, SplitsLikeThePlatform) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args);
}

// Backslashes are literal except before a quote. Two backslashes and a quote give one backslash
// and open a quote, so the line p a\\"b c" d splits into p, a\b c and d. Three backslashes and a
// quote give one backslash and a literal quote. An unclosed quote runs to the end, and trailing
// blanks add no argument.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitTable,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"pelmar.exe", {"pelmar.exe"}},
                      SplitCase{"pelmar.exe  \t", {"pelmar.exe"}},
                      SplitCase{"\"C:\\Program Files\\pelmar.exe\" -verbinden",
                                {"C:\\Program Files\\pelmar.exe", "-verbinden"}},
                      // the program part knows no escapes and ends at its closing quote
                      SplitCase{"\"C:\\a\\\"x y", {"C:\\a\\", "x", "y"}},
                      SplitCase{"p a\\\\\"b c\" d", {"p", "a\\b c", "d"}},
                      SplitCase{"p a\\\\\\\"b", {"p", "a\\\"b"}},
                      SplitCase{"p a\\b\\", {"p", "a\\b\\"}}, SplitCase{"p \"\" x", {"p", "", "x"}},
                      SplitCase{"p \"a\"\"b\"", {"p", "a\"b"}},
                      SplitCase{"p \"\"\"\"", {"p", "\""}},
                      SplitCase{"p \"open end", {"p", "open end"}},
                      SplitCase{"p -trennen\t-version", {"p", "-trennen", "-version"}}));

}  // namespace
}  // namespace pelmar
