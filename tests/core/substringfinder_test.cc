#include "core/substringfinder.h"

#include <string>

#include <gtest/gtest.h>

#include "core/latin1case.h"

namespace {

// The finder tests the first and last bytes of many places at once: the
// pattern found at every place of a text, whichever case its letters have,
// cut off at the text's end, not where only its first and last bytes fit,
// and next to bytes that differ from its first or last one in bit 0x20 only.
TEST(SubstringFinderTest, FindsThePatternAtEveryPlaceAndNothingElse) {
  const SubstringFinder diabetes("diabetes", kSmallLatin1.bytes);
  const SubstringFinder backquote_x("`x", kSmallLatin1.bytes);
  const SubstringFinder umlaut_x("\xE4x", kSmallLatin1.bytes);
  const SubstringFinder x_umlaut("x\xE4", kSmallLatin1.bytes);
  const SubstringFinder x_backquote("x`", kSmallLatin1.bytes);
  for (size_t n = 0; n < 40; ++n) {
    const std::string filler(n, '.');
    const std::string word = n % 2 ? "dIabeteS" : "DiABETES";
    EXPECT_TRUE(diabetes.FoundIn(filler + word + std::string(40 - n, '.'))) << n;
    EXPECT_TRUE(diabetes.FoundIn(filler + word)) << n;
    EXPECT_FALSE(diabetes.FoundIn(filler + word.substr(0, 7))) << n;  // cut off
    EXPECT_FALSE(diabetes.FoundIn(filler + "$iabetes" + filler)) << n;
    EXPECT_FALSE(diabetes.FoundIn(filler + "diabetxs" + filler)) << n;
    EXPECT_FALSE(diabetes.FoundIn(filler + "d......s" + filler)) << n;
    const std::string x = filler + "@x" + filler + "\xC4x";
    EXPECT_FALSE(backquote_x.FoundIn(x)) << n;  // '@' is no capital
    EXPECT_TRUE(umlaut_x.FoundIn(x)) << n;
    EXPECT_EQ(n == 0, x_umlaut.FoundIn(x)) << n;  // only "@x\xC4x"
    EXPECT_FALSE(x_backquote.FoundIn(filler + "x@" + filler)) << n;
    EXPECT_TRUE(x_backquote.FoundIn(filler + "X`" + filler)) << n;
  }
}

TEST(SubstringFinderTest, IdentityTableFindsTheBytesAsTheyAre) {
  const SubstringFinder finder("ab", SubstringFinder::IdentityTable());
  EXPECT_TRUE(finder.FoundIn("xxxxxxxxxxxxxxxxxxab"));
  EXPECT_FALSE(finder.FoundIn("xxxxxxxxxxxxxxxxxxAB"));
  EXPECT_FALSE(finder.FoundIn("xxxxxxxxxxxxxxxxxxaB"));
  EXPECT_FALSE(finder.FoundIn("a"));
}

// Against the plain definition, on texts of every length from 0 to 100 made
// of few letters in both cases, so that starts whose first and last bytes
// fit abound: each block width the finder uses, and its last block, meet
// hits and near misses at every place. Find gives the first place.
TEST(SubstringFinderTest, AgreesWithThePlainDefinitionAtEveryLength) {
  const char* const patterns[] = {"ab", "aba", "abba", "baab", "aaaaaaab", "abababababababababab"};
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (const char* pattern : patterns) {
    const SubstringFinder finder(pattern, kSmallLatin1.bytes);
    for (size_t length = 0; length <= 100; ++length) {
      for (int round = 0; round < 20; ++round) {
        std::string text(length, 'a');
        for (char& c : text) c = "abAB"[next() % 4];
        std::string folded = text;
        for (char& c : folded) c = static_cast<char>(SmallLatin1(static_cast<unsigned char>(c)));
        EXPECT_EQ(folded.find(pattern) != std::string::npos, finder.FoundIn(text))
            << pattern << " in " << text;
        EXPECT_EQ(folded.find(pattern), finder.Find(text)) << pattern << " in " << text;
      }
    }
  }
}

TEST(SubstringFinderTest, EmptyPatternIsFoundEverywhere) {
  const SubstringFinder empty("", kSmallLatin1.bytes);
  EXPECT_TRUE(empty.FoundIn(""));
  EXPECT_TRUE(empty.FoundIn("abc"));
  EXPECT_EQ(0u, empty.Find("abc"));
}

TEST(SmallLatin1Test, FoldsAsciiAndLatin1CapitalsOnly) {
  const std::string capitals = "ABCXYZ\xC4\xD6\xDC\xC0\xDE\xD7\xDF\xFF";
  const std::string small = "abcxyz\xE4\xF6\xFC\xE0\xFE\xD7\xDF\xFF";
  for (size_t i = 0; i < capitals.size(); ++i) {
    EXPECT_EQ(static_cast<char>(SmallLatin1(static_cast<unsigned char>(capitals[i]))), small[i]);
  }
  EXPECT_EQ('@', static_cast<char>(SmallLatin1('@')));
  EXPECT_EQ('[', static_cast<char>(SmallLatin1('[')));
}

}  // namespace
