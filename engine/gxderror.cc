/*
 * Turns engine error codes into text for people: a fixed table holds one message per code, one
 * function looks a code up in it, and another builds on that lookup to add the system's reason
 * where a file operation failed. Nothing here keeps state, so the calls need no order.
 */
#include "engine/gxderror.h"

#include <cstring>

// A message's position is its code, so a new one goes at the same place here and in the
// enumeration; one slipped into the middle of only one of them shifts every later text. With too
// few entries the last slots would be null pointers.
const char* const gxdExceptionMessages[gxdMaxExceptionMessages] = {
    "Database exception: No exception reported",
    "Database exception: Invalid error code reported",
    "Database exception: Access Violation",
    "Database exception: Assertion failed",
    "Database exception: Wrong object type",
    "Database exception: Bad object address",
    "Database exception: Bad reference",
    "Database exception: Block allocation error",
    "Database exception: Error acquiring or loading cache bucket",
    "Database exception: Cache full",
    "Database exception: Checksum error",
    "Database exception: Divide by zero error",
    "Database exception: Duplicate entry error",
    "Database exception: Specified entry was not found",
    "Database exception: Unexpected end of file was reached",
    "Database exception: Error closing file",
    "Database exception: File is corrupt",
    "Database exception: Error creating file",
    "Database exception: File already exists",
    "Database exception: Trying to use a closed file",
    "Database exception: File not ready for reading/writing",
    "Database exception: Could not write to file",
    "Database exception: Error opening file",
    "Database exception: Cannot obtain a file position",
    "Database exception: Error reading from file",
    "Database exception: Error seeking in file",
    "Database exception: Error writing to file",
    "Database exception: Error inserting database entry",
    "Database exception: Memory allocation error",
    "Database exception: No database open",
    "Database exception: No such file exists",
    "Database exception: No objects exist",
    "Database exception: Accessing a null pointer",
    "Database exception: Object already exists",
    "Database exception: Another object is referencing this file",
    "Database exception: Math overflow error",
    "Database exception: Parse error",
    "Database exception: Invalid path",
    "Database exception: Trying to write to a read-only file",
    "Database exception: Stack empty",
    "Database exception: Stack full",
    "Database exception: Synchronization Error",
    "Database exception: Math under-flow error",
    "Database exception: Wrong file type",
    "Database exception: Invalid lock type specified",
    "Database exception: Cannot access the file lock header",
    "Database exception: Cannot lock the file",
    "Database exception: Cannot access the record lock header",
    "Database exception: Cannot lock the specified record",
};

const char* gxDatabaseExceptionMessage(gxDatabaseError err) {
  int code = static_cast<int>(err);
  // Keeps the index inside the table: 48 passes, while 49 or -1 becomes 1, "Invalid error code
  // reported".
  if (code < 0 || code >= gxdMaxExceptionMessages) code = gxErrInvalidCode;
  return gxdExceptionMessages[code];
}

std::string gxDatabaseErrorText(gxDatabaseError err, int system_error) {
  std::string text = gxDatabaseExceptionMessage(err);
  switch (err) {
    // A read is the one failure where 0 also tells something: no system error means the file
    // simply ended.
    case gxErrFileRead:
      return text + " (" +
             (system_error != 0 ? std::strerror(system_error) : "the file ends early") + ")";
    // For these, 0 means that no reason is known, so the text stays bare.
    case gxErrFileOpen:
    case gxErrFileCreate:
    case gxErrFileWrite:
    case gxErrFileClose:
      return system_error != 0 ? text + " (" + std::strerror(system_error) + ")" : text;
    // The number is ignored here, as it may stem from an earlier failed transfer and not from this
    // error.
    default:
      return text;
  }
}
