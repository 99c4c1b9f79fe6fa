/*
 * Unit tests for the text helpers, Base64 decoding, logo centring, credential messages and the
 * logger, the last run against a fake clock and stderr stream.
 */
#include <gtest/gtest.h>

#include "base64.h"
#include "credentials.h"
#include "fakes.h"
#include "log.h"
#include "logo_geometry.h"
#include "text.h"

namespace pelmar {
namespace {

TEST(ToLower, UnicodeSimpleMapping) {
    EXPECT_EQ(ToLower("ÄÖÜ ẞ ΣΑΣ ПРИВЕТ İ Ǆ ABC"), "äöü ß σασ привет i ǆ abc");
    EXPECT_EQ(ToLower("\xff\xc3 A\xe2\x82"), "\xff\xc3 a\xe2\x82");  // invalid bytes kept
}

TEST(Trim, UnicodeWhiteSpace) {
    EXPECT_EQ(Trim("\t \xe2\x80\x83 a b \r\n\xc2\x85"), "a b");
    // Trimming stops at the invalid byte, so the space after it survives.
    EXPECT_EQ(TrimLeft("  \xff "), "\xff ");
    EXPECT_EQ(Trim(""), "");
}

TEST(Format, FillsPlaceholdersInOrder) {
    EXPECT_EQ(Format("Freigabe: %s am Server: %s nicht", {"pgm", "%s"}),
              "Freigabe: pgm am Server: %s nicht");
    // Arguments are not rescanned, %% is not collapsed, and placeholders without an argument stay
    // as written.
    EXPECT_EQ(Format("100%% %s %d", {"x"}), "100%% x %d");
}

TEST(Base64, DecodesAndRejects) {
    EXPECT_EQ(DecodeBase64("UGVsbWFy"), "Pelmar");
    EXPECT_EQ(DecodeBase64("UGVsbQ=="), "Pelm");
    EXPECT_EQ(DecodeBase64("UGVsbWE="), "Pelma");
    EXPECT_EQ(DecodeBase64(""), "");
    // A length that is not a multiple of four, padding before the end, or a character outside the
    // alphabet each give a false result.
    EXPECT_FALSE(DecodeBase64("UGVsb"));
    EXPECT_FALSE(DecodeBase64("UG=sbQ=="));
    EXPECT_FALSE(DecodeBase64("UGVs*WFy"));
}

TEST(LogoOffset, CentresWithTruncationTowardZero) {
    EXPECT_EQ(LogoOffset(450, 350), 50);
    EXPECT_EQ(LogoOffset(300, 350), -25);
    // (301-350)/2 is -24.5, which truncates toward zero to -24.
    EXPECT_EQ(LogoOffset(301, 350), -24);
    EXPECT_EQ(LogoOffset(0, 83), -41);
}

TEST(CheckCredentials, Messages) {
    EXPECT_EQ(check_credentials("", "").msg, "Benutzername und Kennwort fehlt!");
    EXPECT_EQ(check_credentials("", "p").msg, "Benutzername fehlt!");
    EXPECT_EQ(check_credentials("u", "").msg, "Kennwort fehlt!");
    // A lone space counts as a value, because the inputs are not trimmed.
    const CredentialCheck ok = check_credentials(" ", " ");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.msg, "");
}

TEST(Logger, StampsAndLineBreaks) {
    testing::FakeSystem sys;
    sys.clock.now = {2026, 1, 2, 3, 4, 5};
    sys.log.PrintDebug("a");
    sys.log.PrintInfo("b\n");
    sys.log.PrintDevDebug("never");
    sys.log.PrintInfo("");
    sys.log.PrintDebug("x\ny");
    // A newline is added only when missing, an empty message still gets a stamped line, and
    // PrintDevDebug writes nothing in this build.
    sys.log.PrintFatal("f\n\n");
    EXPECT_EQ(sys.streams.err,
              "2026/01/02 03:04:05 a\n"
              "2026/01/02 03:04:05 b\n"
              "2026/01/02 03:04:05 \n"
              "2026/01/02 03:04:05 x\ny\n"
              "2026/01/02 03:04:05 f\n\n");
    EXPECT_EQ(sys.streams.errWrites, 5);  // one write per line
}

TEST(Logger, LevelSwitchesOfThisBuild) {
    EXPECT_TRUE(DEBUG);
    EXPECT_TRUE(INFO);
    EXPECT_FALSE(DEVELOPDEBUG);
}

}  // namespace
}  // namespace pelmar
