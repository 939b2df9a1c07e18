#include "core/latin1text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

TEST(Latin1TextTest, RoundTrips) {
  for (const Case& c : kRoundTrips) {
    EXPECT_EQ(Utf8FromLatin1(std::string(c.latin1)), c.utf8) << c.utf8;
    EXPECT_EQ(Latin1FromUtf8(std::string(c.utf8)), c.latin1) << c.utf8;
  }
}

TEST(Latin1TextTest, KeepsZeroBytesWithinTheLength) {
  const std::string latin1("a\0\xE4", 3);
  EXPECT_EQ(Utf8FromLatin1(latin1), std::string("a\0\xC3\xA4", 4));
  EXPECT_EQ(Latin1FromUtf8(Utf8FromLatin1(latin1)), latin1);
}

// What ISO-8859-1 cannot hold, and what is not UTF-8, becomes '?', one for each character or byte.
const Case kReplaced[] = {
    {"?", "\xE2\x82\xAC"},              // the euro sign
    {"a?b", "a\xF0\x9F\x98\x80" "b"},   // outside the basic plane
    {"?", "\xC3"},                      // cut off at the end
    {"??", "\xC3\xC3"},                 // a lead byte without its continuation
    {"?x", "\x80x"},                    // a lone continuation byte
    {"??", "\xC0\xAF"},                 // an over-long form
    {"??A", "\xE2\x82" "A"},            // a three-byte form cut short by a plain letter
};

TEST(Latin1TextTest, ReplacesWhatLatin1CannotHold) {
  for (const Case& c : kReplaced) {
    EXPECT_EQ(Latin1FromUtf8(std::string(c.utf8)), c.latin1) << c.latin1;
  }
}

TEST(Latin1TextTest, EncodesEveryByte) {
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
TEST(Latin1TextTest, UmlautAtEveryPlaceOfALongText) {
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string latin1(length, 'a');
      latin1[at] = '\xE4';
      std::string expected = std::string(at, 'a') + "\xC3\xA4" + std::string(length - at - 1, 'a');
      EXPECT_EQ(expected, Utf8FromLatin1(latin1)) << length << " " << at;
      EXPECT_EQ(latin1, Latin1FromUtf8(expected));
    }
  }
}

TEST(Latin1TextTest, AppendsToWhatIsThere) {
  std::string out = "x\t";
  AppendUtf8FromLatin1("\xFC" "bel", 4, &out);
  EXPECT_EQ("x\t\xC3\xBC" "bel", out);
}

TEST(Latin1TextTest, ReadsNoFurtherThanTheLength) {
  const char text[] = "\xC3\xA4\xC3\xB6";
  EXPECT_EQ(Latin1FromUtf8(text, 3), "\xE4?");
  EXPECT_EQ(Utf8FromLatin1("\xE4\xF6", 1), "\xC3\xA4");
}

}  // namespace
