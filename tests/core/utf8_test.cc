#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The whole of utf8 in ISO-8859-1; "<stop N>" when the conversion stops at byte N.
std::string Latin1(const std::string& utf8) {
  std::string latin1;
  size_t stop = 12345;
  if (Latin1FromUtf8(utf8.data(), utf8.size(), &latin1, &stop)) return latin1;
  return "<stop " + std::to_string(stop) + ">";
}

struct Case {
  const char* latin1;
  const char* utf8;
};

// Round trips: every ISO-8859-1 text has one UTF-8 form and comes back unchanged.
const Case kRoundTrips[] = {
    {"", ""},
    {"A00.- - Cholera", "A00.- - Cholera"},
    {"\xDC" "ber ...", "\xC3\x9C" "ber ..."},
    {"Darmentz\xFCndung", "Darmentz\xC3\xBCndung"},
    {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
    {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
};

TEST(Utf8Test, RoundTrips) {
  for (const Case& c : kRoundTrips) {
    EXPECT_EQ(Utf8FromLatin1(std::string(c.latin1)), c.utf8) << c.utf8;
    EXPECT_EQ(Latin1(c.utf8), c.latin1) << c.utf8;
  }
}

TEST(Utf8Test, KeepsZeroBytesWithinTheLength) {
  const std::string latin1("a\0\xE4", 3);
  EXPECT_EQ(Utf8FromLatin1(latin1), std::string("a\0\xC3\xA4", 4));
  EXPECT_EQ(Latin1(Utf8FromLatin1(latin1)), latin1);
}

// Typographic punctuation has a plain form, as the importer stores it.
const Case kStandIns[] = {
    {"\"A\" - B... C+ 'D' '",
     "\xE2\x80\x9E" "A\xE2\x80\x9C \xE2\x80\x93 B\xE2\x80\xA6 C\xE2\x80\xA0 "
     "\xE2\x80\x9A" "D\xE2\x80\x98 \xE2\x80\x99"},
    {"a-b", "a\xE2\x80\x94" "b"},
    {"\"x\"", "\xE2\x80\x9Cx\xE2\x80\x9D"},
};

TEST(Utf8Test, TypographicPunctuationTakesItsPlainForm) {
  for (const Case& c : kStandIns) EXPECT_EQ(Latin1(c.utf8), c.latin1) << c.latin1;
}

// What ISO-8859-1 cannot hold, and what is not UTF-8, stops the conversion
// at its first byte.
const Case kStops[] = {
    {"<stop 0>", "\xE2\x82\xAC"},              // the euro sign
    {"<stop 1>", "a\xF0\x9F\x98\x80" "b"},       // outside the basic plane
    {"<stop 2>", "ab\xC3"},                     // cut off at the end
    {"<stop 0>", "\xC3\xC3"},                   // a lead byte without its continuation
    {"<stop 0>", "\x80x"},                      // a lone continuation byte
    {"<stop 0>", "\xC0\xAF"},                   // an overlong form
    {"<stop 0>", "\xE0\x80\xAF"},               // an overlong three-byte form
    {"<stop 1>", "x\xED\xA0\x80"},              // a surrogate
    {"<stop 0>", "\xF4\x90\x80\x80"},           // above U+10FFFF
    {"<stop 0>", "\xF8\x88\x80\x80\x80"},       // a five-byte form
    {"<stop 9>", "\xC3\xA4 \xE2\x80\x93 ok\xE2\x82" "A"},  // cut short by a plain letter
};

TEST(Utf8Test, StopsAtWhatLatin1CannotHold) {
  for (const Case& c : kStops) EXPECT_EQ(Latin1(c.utf8), c.latin1) << c.latin1;
}

TEST(Utf8Test, DecodesOneCharacter) {
  const struct {
    std::string utf8;
    size_t length;
    unsigned cp;
  } cases[] = {
      {"a", 1, 'a'},
      {std::string("\0", 1), 1, 0},
      {"\xC3\xA4x", 2, 0xE4},
      {"\xE2\x80\x93", 3, 0x2013},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xE2\x80", 0, 0},  // cut off
      {"\xED\xBF\xBF", 0, 0},  // a surrogate
  };
  for (const auto& c : cases) {
    unsigned cp = 0;
    EXPECT_EQ(c.length, DecodeUtf8Char(c.utf8.data(), c.utf8.size(), &cp)) << c.utf8;
    if (c.length != 0) {
      EXPECT_EQ(c.cp, cp) << c.utf8;
      std::string back;
      AppendUtf8Char(cp, &back);
      EXPECT_EQ(c.utf8.substr(0, c.length), back);
    }
  }
}

TEST(Utf8Test, OnlyPunctuationOutsideLatin1HasALatin1Form) {
  std::string latin1;
  EXPECT_TRUE(AppendLatin1Char(0xFF, &latin1));
  EXPECT_TRUE(AppendLatin1Char(0x2026, &latin1));
  EXPECT_FALSE(AppendLatin1Char(0x100, &latin1));
  EXPECT_FALSE(AppendLatin1Char(0x20AC, &latin1));
  EXPECT_EQ("\xFF...", latin1);
}

TEST(Utf8Test, EncodesEveryByte) {
  EXPECT_EQ("\xC3\x84rger \xC3\x9F", Utf8FromLatin1("\xC4rger \xDF"));
  EXPECT_EQ("abc", Utf8FromLatin1("abc"));
  for (int c = 0x80; c <= 0xFF; ++c) {
    const char byte = static_cast<char>(c);
    const std::string utf8 = Utf8FromLatin1(&byte, 1);
    ASSERT_EQ(2u, utf8.size()) << c;
    EXPECT_EQ(c, ((utf8[0] & 0x1F) << 6) | (utf8[1] & 0x3F)) << c;
  }
}

// ASCII goes eight or four bytes at a time: an umlaut at every place of a
// longer text, and texts that end inside such a group, round-trip all the
// same.
TEST(Utf8Test, UmlautAtEveryPlaceOfALongText) {
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string latin1(length, 'a');
      latin1[at] = '\xE4';
      std::string expected = std::string(at, 'a') + "\xC3\xA4" + std::string(length - at - 1, 'a');
      EXPECT_EQ(expected, Utf8FromLatin1(latin1)) << length << " " << at;
      EXPECT_EQ(expected.size(), Utf8LengthOfLatin1(latin1.data(), latin1.size())) << length << " " << at;
      EXPECT_EQ(latin1, Latin1(expected));
    }
  }
}

// The run ends at the first byte from 0x80 on, wherever it lies against the
// eight-byte steps, and at the length without one.
TEST(Utf8Test, AsciiRunEndsAtTheFirstByteAbove127) {
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t high = 0; high <= length; ++high) {
      std::string text(length, 'a');
      if (high < length) text[high] = static_cast<char>(high % 2 == 0 ? 0x80 : 0xFF);
      for (size_t from = 0; from <= high; ++from) {
        EXPECT_EQ(high, AsciiRunEnd(text.data(), from, length)) << length << " " << high;
      }
    }
  }
}

// Every byte from 0x80 up takes two bytes, however many share a word.
TEST(Utf8Test, LengthCountsEveryByteAbove127) {
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t high = 0; high <= length; ++high) {
      std::string latin1(length, 'a');
      for (size_t i = 0; i < high; ++i) latin1[(i * 7) % length] = '\xFC';
      EXPECT_EQ(Utf8FromLatin1(latin1).size(), Utf8LengthOfLatin1(latin1.data(), latin1.size()))
          << length << " " << high;
    }
  }
  EXPECT_EQ(32u, Utf8LengthOfLatin1(std::string(16, '\xFF').data(), 16));
}

TEST(Utf8Test, AppendsToWhatIsThere) {
  std::string out = "x\t";
  AppendUtf8FromLatin1("\xFC" "bel", 4, &out);
  EXPECT_EQ("x\t\xC3\xBC" "bel", out);
}

TEST(Utf8Test, ReadsNoFurtherThanTheLength) {
  const char text[] = "\xC3\xA4\xC3\xB6";
  std::string latin1;
  size_t stop = 0;
  EXPECT_FALSE(Latin1FromUtf8(text, 3, &latin1, &stop));
  EXPECT_EQ(2u, stop);
  EXPECT_EQ("\xE4", latin1);
  EXPECT_EQ(Utf8FromLatin1("\xE4\xF6", 1), "\xC3\xA4");
}

}  // namespace
