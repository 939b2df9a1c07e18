/*
 * Runs DecodeToLatin1 over a table of byte strings and checks DetectEncoding separately. Each row
 * is decoded as "f.txt", and its error field decides whether the text or the message is compared.
 */
#include "tools/latin1text.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
  const char* name;
  // The UTF-16 rows contain zero bytes, so they pass an explicit length; a bare literal would end
  // at the first zero.
  std::string bytes;
  const char* encoding;  // "" = recognise
  std::string latin1;    // expected result, when it succeeds
  // When this is set, latin1 is not compared.
  const char* error;     // expected part of the message, or nullptr
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesLatin1OrNamesTheProblem) {
  const DecodeCase& c = GetParam();
  std::string latin1, error;
  bool ok = DecodeToLatin1(c.bytes, c.encoding, "f.txt", &latin1, &error);
  if (c.error == nullptr) {
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(c.latin1, latin1);
  } else {
    ASSERT_FALSE(ok);
    // A substring match, so a row may give only the start of a message, up to the line number and
    // the offending byte.
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
  }
}

// Literals are split after some escapes because \x takes every hex digit that follows: "\x9Cbel"
// would read "be" as part of the number.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTest,
    ::testing::Values(
        DecodeCase{"Utf8WithBom", "\xEF\xBB\xBF" "01;\xC3\x9C" "bel\r\n", "",
                   "01;\xDC" "bel\r\n", nullptr},
        DecodeCase{"Utf8WithoutBom", "a;Stra\xC3\x9F" "e\n", "",
                   "a;Stra\xDF" "e\n", nullptr},
        DecodeCase{"Latin1", "a;Stra\xDF" "e \xE4\xF6\xFC\n", "",
                   "a;Stra\xDF" "e \xE4\xF6\xFC\n", nullptr},
        DecodeCase{"Windows1252WithoutLatin1Form",
                   "a\nb \x80 c\n", "", "", "f.txt:2: character U+20AC"},
        DecodeCase{"Windows1252UndefinedByte", "a\x81\n", "WINDOWS-1252", "",
                   "f.txt:1: byte 0x81"},
        DecodeCase{"Cp850Named", "M\x81" "ller;\x8E\n", "CP850",
                   "M\xFC" "ller;\xC4\n", nullptr},
        DecodeCase{"Utf8OutsideLatin1", "x\ny\nPfeil \xE2\x86\x92\n", "", "",
                   "f.txt:3: character U+2192"},
        DecodeCase{"InvalidUtf8Named", "ok\n\xC3(\n", "UTF-8", "",
                   "f.txt:2: invalid UTF-8 byte 0xC3"},
        DecodeCase{"Utf16Named", std::string("\xFF\xFE" "a\0\xFC\0\n\0", 8), "UTF-16",
                   "a\xFC\n", nullptr},
        DecodeCase{"InvalidForNamedEncoding", std::string("a\0\x00\xD8" "b\0", 6), "UTF-16LE",
                   "", "f.txt:1: bytes that are not UTF-16LE"},
        DecodeCase{"TruncatedForNamedEncoding", std::string("a\0b", 3), "UTF-16LE", "",
                   "f.txt:1: bytes that are not UTF-16LE (file ends in a character)"},
        DecodeCase{"UnknownEncoding", "x", "NO-SUCH-CODE-PAGE", "",
                   "unknown encoding"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      // Becomes part of the test's name, so it must be unique and hold only letters, digits and
      // underscores.
      return std::string(info.param.name);
    });

TEST(DetectEncodingTest, TellsTheThreeApart) {
  EXPECT_STREQ("UTF-8", DetectEncoding("plain ascii"));
  EXPECT_STREQ("UTF-8", DetectEncoding("\xC3\xA4"));
  // 0xE4 before a blank and 0xC3 at the end both lack the continuation byte UTF-8 needs.
  EXPECT_STREQ("ISO-8859-1", DetectEncoding("\xE4 and \xC3"));
  // 0x93 and 0x94 are curly quotes in Windows-1252 but control codes in ISO-8859-1.
  EXPECT_STREQ("WINDOWS-1252", DetectEncoding("\x93quoted\x94"));
}

}  // namespace
