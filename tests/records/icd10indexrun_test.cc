/*
 * Checks the text form of index runs and its storage. ICD10IndexRunText::Add turns codes into two
 * texts that run in step, the lines and the numbers, and ICD10IndexRun::TakeCodes joins them
 * again, pairing entries and number lines by position. The two texts are stored as separate
 * records, ICD10IndexRun and ICD10IndexNumbers, named after the same run number. The last test
 * damages either text and expects TakeCodes to refuse the pair.
 */
#include "records/icd10indexrun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/icd10indexnumbers.h"
#include "tests/records/record_db.h"

namespace {

// Fills written from the front and leaves the remaining places empty. The loop has no bound of its
// own, so a caller must not pass more codes than e.written holds.
ICD10IndexEntry Entry(int kind, gxINT32 number, bool printed, std::vector<std::string> written,
                      const std::string& text) {
  ICD10IndexEntry e;
  e.kind = kind;
  e.number = number;
  e.printed = printed;
  for (size_t i = 0; i < written.size(); ++i) e.written[i] = written[i];
  e.text = text;
  return e;
}

// The header's worked example.
std::vector<ICD10IndexCode> Example() {
  // Covers both edges: an entry under an empty code and title, and a code, G01*, with no entries
  // at all.
  return {
      {"", "", {Entry(0, 64010, true, {}, "Abusus - s.a. Missbrauch")}},
      {"A01.0",
       "Typhus abdominalis",
       {Entry(2, 21309, true, {"A01.0+", "G01*"}, "Typhus-Meningitis")}},
      {"G01*", "Meningitis bei anderenorts klassifizierten bakteriellen Krankheiten", {}},
  };
}

// \x1C opens a code and \x1D its title; \x1F opens a group with its kind digit, and \x1E stands
// before each of four written codes, empty ones included. Literals are split where a hex digit
// follows an escape: "\x1F0" would be read as one escape, not as \x1F and "0".
const char kExampleLines[] =
    "\x1C\x1D\n"
    "\x1F" "0\x1E\x1E\x1E\x1E\n"
    "Abusus - s.a. Missbrauch\n"
    "\x1C" "A01.0\x1DTyphus abdominalis\n"
    "\x1F" "2\x1E" "A01.0+\x1EG01*\x1E\x1E\n"
    "Typhus-Meningitis\n"
    "\x1CG01*\x1DMeningitis bei anderenorts klassifizierten bakteriellen Krankheiten\n";

TEST(ICD10IndexRunTextTest, TheWorkedExampleByteForByte) {
  ICD10IndexRunText text;
  for (const ICD10IndexCode& code : Example()) text.Add(code);
  EXPECT_EQ(kExampleLines, text.lines());
  // One line for each entry, its number and then 1 or 0 for printed. G01* has no entries and so
  // adds nothing here.
  EXPECT_EQ("64010 1\n21309 1\n", text.numbers());
  std::vector<ICD10IndexCode> back;
  ASSERT_TRUE(ICD10IndexRun::TakeCodes(text.lines(), text.numbers(), &back));
  EXPECT_EQ(Example(), back);
  text.Clear();
  EXPECT_TRUE(text.empty());
}

// Entries coded alike share their group's line; a change of codes or kind
// starts a new one.
TEST(ICD10IndexRunTextTest, EntriesCodedAlikeShareAGroup) {
  ICD10IndexRunText text;
  text.Add({"I21.9",
            "Akuter Myokardinfarkt",
            {Entry(1, 26803, true, {"I21.9"}, "Akuter Herzinfarkt"),
             Entry(1, 18696, false, {"I21.9"}, "Herzinfarkt - s.a. Myokardinfarkt"),
             Entry(3, 7, true, {"I21.9", "", "U69.1!"}, "Herzinfarkt mit Zusatz"),
             Entry(1, 8, true, {"I21.9"}, "Stummer Herzinfarkt")}});
  // Only neighbouring entries are merged: the fourth has the kind and codes of the first but opens
  // a new group, which keeps the order of entries. In the group of kind 3 the empty second code
  // keeps its place, so U69.1! stays third.
  EXPECT_EQ(
      "\x1CI21.9\x1D" "Akuter Myokardinfarkt\n"
      "\x1F" "1\x1EI21.9\x1E\x1E\x1E\n"
      "Akuter Herzinfarkt\nHerzinfarkt - s.a. Myokardinfarkt\n"
      "\x1F" "3\x1EI21.9\x1E\x1EU69.1!\x1E\n"
      "Herzinfarkt mit Zusatz\n"
      "\x1F" "1\x1EI21.9\x1E\x1E\x1E\n"
      "Stummer Herzinfarkt\n",
      text.lines());
  // The second entry is not printed yet shares the first one's group, because the flag is kept
  // here and not in the group's line.
  EXPECT_EQ("26803 1\n18696 0\n7 1\n8 1\n", text.numbers());
}

// A run as the search reads it (in place) and as a record is read, beside
// its numbers and the edition's record, each read as its own class.
TEST(ICD10IndexRunTest, WrittenAndReadBackInPlaceAndWhole) {
  RecordDB db;
  db.Open(1);
  ICD10IndexRunText text;
  for (const ICD10IndexCode& code : Example()) text.Add(code);
  const std::string name = ICD10IndexRun::RunName(1);
  EXPECT_EQ("000001", name);
  ICD10IndexRun run(&db.pod);
  run.code = const_cast<char*>(name.c_str());
  run.lines = const_cast<char*>(text.lines().c_str());
  ASSERT_EQ(gxErrNone, run.Write());
  run.code = run.lines = nullptr;
  const std::string numbers_name = ICD10IndexNumbers::RunName(1);
  // The leading n keeps the two records of one run apart by name.
  EXPECT_EQ("n000001", numbers_name);
  ICD10IndexNumbers numbers(&db.pod);
  numbers.code = const_cast<char*>(numbers_name.c_str());
  numbers.numbers = const_cast<char*>(text.numbers().c_str());
  ASSERT_EQ(gxErrNone, numbers.Write());
  numbers.code = numbers.numbers = nullptr;

  ICD10IndexRun in_place(&db.pod);
  // The count asks for views of all the strings this kind adds; with a smaller one, those past it
  // would be empty.
  ASSERT_EQ(gxErrNone, in_place.ReadInPlace(run.object_address, ICD10IndexRun::kFieldCount));
  EXPECT_EQ("000001", in_place.CodeView());
  EXPECT_EQ(kExampleLines, in_place.StringView(ICD10IndexRun::kLinesField));
  ICD10IndexRun whole(&db.pod);
  ASSERT_EQ(gxErrNone, whole.Read(run.object_address));
  EXPECT_STREQ(kExampleLines, whole.lines);
  // The title was never set; a null string is read back as an empty one.
  EXPECT_STREQ("", whole.title);
  whole.clear();
  ICD10IndexNumbers read_numbers(&db.pod);
  ASSERT_EQ(gxErrNone, read_numbers.Read(numbers.object_address));
  EXPECT_EQ(text.numbers(), read_numbers.numbers);
  read_numbers.clear();
  EXPECT_EQ(gxErrWrongObjectType, whole.Read(numbers.object_address));
  EXPECT_EQ(gxErrWrongObjectType, read_numbers.Read(run.object_address));
  EXPECT_EQ(1, whole.CompareIndex(0));
  EXPECT_EQ(1, read_numbers.CompareIndex(0));
}

// Lines and numbers that are not laid out as stored are refused, not
// guessed at.
TEST(ICD10IndexRunTest, RunsNotLaidOutAsStoredAreRefused) {
  const std::string numbers = "64010 1\n21309 1\n";
  const std::string lines = kExampleLines;
  // Changes the first occurrence only. find must occur in lines, otherwise replace throws
  // std::out_of_range.
  const auto replaced = [&](const std::string& find, const std::string& by) {
    std::string s = lines;
    s.replace(s.find(find), find.size(), by);
    return s;
  };
  // A case about lines needs numbers that would otherwise fit where possible: the group before any
  // code has one entry, so it gets one number line. The ten digits of 1234567890 are refused
  // although the value fits in 32 bits, so the limit is on digits, not on value.
  const struct {
    std::string lines, numbers;
    const char* what;
  } cases[] = {
      {lines.substr(0, lines.size() - 1), numbers, "the last line without its end"},
      {"Abusus\n" + lines, numbers, "an entry before any code"},
      {"\x1F" "0\x1E\x1E\x1E\x1E\nAbusus\n", "1 1\n", "a group before any code"},
      {replaced("\x1F" "0\x1E\x1E\x1E\x1E\n", ""), numbers, "an entry outside a group"},
      {replaced("\x1F" "0", "\x1FX"), numbers, "a kind that is no digit"},
      {replaced("\x1F" "0\x1E\x1E\x1E\x1E", "\x1F" "0\x1E\x1E\x1E"), numbers, "three fields"},
      {replaced("\x1F" "0\x1E\x1E\x1E\x1E", "\x1F" "0\x1E\x1E\x1E\x1E\x1E"), numbers,
       "five fields"},
      {replaced("\x1C" "A01.0\x1D", "\x1C" "A01.0"), numbers, "a code without its title"},
      {replaced("Typhus-Meningitis\n", "\n"), numbers, "an empty line"},
      {lines, "64010 1\n", "fewer numbers than entries"},
      {lines, numbers + "1 1\n", "more numbers than entries"},
      {lines, "64010 1\n21309 2\n", "a print flag that is neither"},
      {lines, "64010 1\n2130x 1\n", "a number that is none"},
      {lines, "64010 1\n1234567890 1\n", "a number of ten digits"},
      {lines, "64010 1\n21309 1", "the last number without its end"},
  };
  for (const auto& c : cases) {
    std::vector<ICD10IndexCode> codes;
    // Only the refusal is checked; what codes holds afterwards is left open.
    EXPECT_FALSE(ICD10IndexRun::TakeCodes(c.lines, c.numbers, &codes)) << c.what;
  }
  std::vector<ICD10IndexCode> none;
  // Two empty texts are a valid run of no codes; the closing line end is required only where there
  // is a line.
  EXPECT_TRUE(ICD10IndexRun::TakeCodes("", "", &none));
  EXPECT_TRUE(none.empty());
}

}  // namespace
