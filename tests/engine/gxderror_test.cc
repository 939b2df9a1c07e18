/*
 * Checks how an error code becomes text: gxDatabaseExceptionMessage gives the fixed message of a
 * code, and gxDatabaseErrorText can add a reason taken from an errno value. Codes and errno values
 * are passed in directly, so no file operation has to fail here. The tests pin numbers and wording
 * alike, so a renumbered code or a reworded message shows up as a failure.
 */
#include "engine/gxderror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace {

TEST(DatabaseErrorTest, MessagesOfSomeCodes) {
  struct Case {
    gxDatabaseError code;
    int value;
    const char* text;
  } cases[] = {
      {gxErrNone, 0, "Database exception: No exception reported"},
      {gxErrInvalidCode, 1, "Database exception: Invalid error code reported"},
      {gxErrChecksum, 10, "Database exception: Checksum error"},
      {gxErrFileCorrupt, 16, "Database exception: File is corrupt"},
      {gxErrFileNotReady, 20, "Database exception: File not ready for reading/writing"},
      {gxErrFileOpen, 22, "Database exception: Error opening file"},
      {gxErrSync, 41, "Database exception: Synchronization Error"},
      {gxErrUnderflow, 42, "Database exception: Math under-flow error"},
      {gxErrWrongFileType, 43, "Database exception: Wrong file type"},
      {gxErrRecordLock, 48, "Database exception: Cannot lock the specified record"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.code), c.value);
    // The messages are C strings, so they are compared by content; EXPECT_EQ would compare the two
    // pointers.
    EXPECT_STREQ(gxDatabaseExceptionMessage(c.code), c.text);
  }
}

TEST(DatabaseErrorTest, EveryCodeHasItsOwnText) {
  std::set<std::string> texts;
  for (int code = 0; code < gxdMaxExceptionMessages; code++) {
    const char* text = gxDatabaseExceptionMessage(static_cast<gxDatabaseError>(code));
    ASSERT_NE(text, nullptr);
    // A search from the back that starts at position 0 can match only there, which makes this a
    // test of the prefix.
    EXPECT_EQ(std::string(text).rfind("Database exception: ", 0), 0u) << code;
    texts.insert(text);
  }
  // The set drops duplicates, so two codes sharing a text would leave it smaller than the number
  // of codes, 0 to 48.
  EXPECT_EQ(texts.size(), 49u);
}

TEST(DatabaseErrorTest, CodesOutsideTheTableGiveTheInvalidCodeText) {
  // 49 is the first number past gxErrRecordLock (48), and the negative values try the lower bound.
  for (int code : {49, 1000, -1, -1000}) {
    EXPECT_STREQ(gxDatabaseExceptionMessage(static_cast<gxDatabaseError>(code)),
                 "Database exception: Invalid error code reported")
        << code;
  }
}

// A file operation's error tells the system's reason; other errors have
// none to tell, whatever errno a database kept from before.
TEST(DatabaseErrorTest, TextsOfFailedFileOperationsTellTheReason) {
  // With errno 0 a failed read is told as a file that ends early, while a failed write gets no
  // parenthesis at all.
  const struct {
    gxDatabaseError code;
    int system_error;
    const char* text;
  } kCases[] = {
      {gxErrFileRead, EIO, "Database exception: Error reading from file (Input/output error)"},
      {gxErrFileRead, 0, "Database exception: Error reading from file (the file ends early)"},
      {gxErrFileWrite, ENOSPC,
       "Database exception: Error writing to file (No space left on device)"},
      {gxErrFileWrite, 0, "Database exception: Error writing to file"},
      {gxErrFileOpen, EACCES, "Database exception: Error opening file (Permission denied)"},
      {gxErrFileCreate, ENOENT,
       "Database exception: Error creating file (No such file or directory)"},
      {gxErrFileClose, ENOSPC, "Database exception: Error closing file (No space left on device)"},
      {gxErrFileCorrupt, EIO, "Database exception: File is corrupt"},
      {gxErrNone, EIO, "Database exception: No exception reported"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.text, gxDatabaseErrorText(c.code, c.system_error)) << c.code;
  }
}

}  // namespace
