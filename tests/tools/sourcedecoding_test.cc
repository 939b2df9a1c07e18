#include "tools/sourcedecoding.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  const char* encoding;  // "" = recognise
  std::string latin1;    // expected result, when it succeeds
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
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
  }
}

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
        DecodeCase{"Cp850Recognised",
                   "01;\x9A" "belkeit f\x81r Gr\x94\xE1" "e und \x8E" "rger\r\n", "",
                   "01;\xDC" "belkeit f\xFCr Gr\xF6\xDF" "e und \xC4rger\r\n", nullptr},
        DecodeCase{"Cp850OutsideLatin1", "\x9A" "ber \xC4\xC4\n", "CP850", "",
                   "f.txt:1: character U+2500"},
        // The 2004 edition's T44.4: alpha is stored by name, as the publisher wrote it from 2005.
        DecodeCase{"Cp437AlphaRecognised",
                   "T44.4;Vorwiegend \xE0-Rezeptoren-Stimulanzien;f\x81r Gr\x94\xE1" "e\r\n", "",
                   "T44.4;Vorwiegend Alpha-Rezeptoren-Stimulanzien;f\xFCr Gr\xF6\xDF" "e\r\n",
                   nullptr},
        DecodeCase{"Cp437GreekLettersByName",
                   "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xED\xEE", "CP437",
                   "Alpha\xDFGammaPiSigmaSigma\xB5TauPhiThetaOmegaDeltaPhiEpsilon", nullptr},
        DecodeCase{"Cp437OutsideLatin1", "\x81" "ber \xEC\n", "CP437", "",
                   "f.txt:1: character U+221E"},
        DecodeCase{"Windows1252QuotesAroundUmlauts",
                   "a;\x84\xDC" "bel\x93 und \x84\xE4rger\x94\n", "",
                   "a;\"\xDC" "bel\" und \"\xE4rger\"\n", nullptr},
        DecodeCase{"Windows1252QuotesAlone", "a;\x84" "Eins\x93 \x96 \x84Zwei\x94\x85\n", "",
                   "a;\"Eins\" - \"Zwei\"...\n", nullptr},
        DecodeCase{"Utf8TypographicPunctuation",
                   "\xE2\x80\x9E" "A\xE2\x80\x9C \xE2\x80\x93 B\xE2\x80\xA6 C\xE2\x80\xA0 "
                   "\xE2\x80\x9A" "D\xE2\x80\x98 \xE2\x80\x99\n", "",
                   "\"A\" - B... C+ 'D' '\n", nullptr},
        DecodeCase{"Utf8OutsideLatin1", "x\ny\nPfeil \xE2\x86\x92\n", "", "",
                   "f.txt:3: character U+2192"},
        DecodeCase{"InvalidUtf8Named", "ok\n\xC3(\n", "UTF-8", "",
                   "f.txt:2: invalid UTF-8 byte 0xC3"},
        // One stray byte does not make a UTF-8 file ISO-8859-1: it is named at its own line.
        DecodeCase{"OneInvalidByteInUtf8", "01;\xC3\x9C" "bel\n02;Stra\xC3\x9F" "e\n03;\xFC\n", "",
                   "", "f.txt:3: invalid UTF-8 byte 0xFC"},
        DecodeCase{"Utf16Named", std::string("\xFF\xFE" "a\0\xFC\0\n\0", 8), "UTF-16",
                   "a\xFC\n", nullptr},
        DecodeCase{"InvalidForNamedEncoding", std::string("a\0\x00\xD8" "b\0", 6), "UTF-16LE",
                   "", "f.txt:1: bytes that are not UTF-16LE"},
        DecodeCase{"TruncatedForNamedEncoding", std::string("a\0b", 3), "UTF-16LE", "",
                   "f.txt:1: bytes that are not UTF-16LE (file ends in a character)"},
        DecodeCase{"UnknownEncoding", "x", "NO-SUCH-CODE-PAGE", "",
                   "unknown encoding"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      return std::string(info.param.name);
    });

TEST(DetectEncodingTest, TellsTheThreeApart) {
  EXPECT_STREQ("UTF-8", DetectEncoding("plain ascii"));
  EXPECT_STREQ("UTF-8", DetectEncoding("\xC3\xA4"));
  EXPECT_STREQ("ISO-8859-1", DetectEncoding("\xE4 and \xC3"));
  // Latin-1 with a capital umlaut before a sign reads as one UTF-8 sequence; the other
  // umlauts outnumber it.
  EXPECT_STREQ("ISO-8859-1", DetectEncoding("\xC4\xB0 \xE4 \xF6"));
  EXPECT_STREQ("UTF-8", DetectEncoding("\xC3\xA4 \xC3\xB6 \xFC"));
  EXPECT_STREQ("WINDOWS-1252", DetectEncoding("\x93quoted\x94"));
}

// German words in code page 850, and Windows-1252 texts whose quotes and
// signs sit at the same bytes as code page 850's umlauts.
TEST(DetectEncodingTest, TellsCodePage850FromWindows1252) {
  struct {
    const char* bytes;
    const char* encoding;
  } cases[] = {
      {"f\x81r", "CP850"},                        // 0x81: nothing in Windows-1252
      {"Gr\x94\xE1" "e", "CP850"},                 // o umlaut, sharp s
      {"\x8E" "rger;\x99" "l;\x9A" "bel", "CP850"},  // capitals at a word's start
      {"N\x84he", "CP850"},
      {"\x84" "Zitat\x94", "WINDOWS-1252"},        // quotes around a word
      {"\x84" "Zitat\x93 n\x84he \xFC" "ber \xE4rger", "WINDOWS-1252"},  // more Latin-1 letters
      {"Marke\x99 und \x84" "A\x94", "WINDOWS-1252"},  // trade mark sign after a word
      {"f\xFCr", "ISO-8859-1"},
      {"f\xC3\xBCr", "UTF-8"},
      // 0xE0 as alpha before a hyphen or digit is code page 437; as 850's capital O acute
      // within a word it is not.
      {"f\x81r \xE0-Rezeptoren", "CP437"},
      {"f\x81r \xE0" "1-Rezeptoren", "CP437"},
      {"f\x81r \xE0SCAR", "CP850"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.encoding, DetectEncoding(c.bytes)) << c.bytes;
  }
}

}  // namespace
