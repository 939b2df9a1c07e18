// The engine's error codes and their fixed message texts.  Every file
// operation returns one of these (0 for success) instead of throwing.
#ifndef ORDOVIS_ENGINE_GXDERROR_H_
#define ORDOVIS_ENGINE_GXDERROR_H_

#include <string>

// The underlying type is fixed so that any int converts to the enumeration
// without undefined behaviour; the message lookup maps unknown codes.
enum gxDatabaseError : int {
  gxErrNone = 0,
  gxErrInvalidCode,
  gxErrAccessViolation,
  gxErrAssertionFailed,
  gxErrWrongObjectType,
  gxErrBadObjectAddress,
  gxErrBadReference,
  gxErrBlockAllocation,
  gxErrCacheBucket,
  gxErrCacheFull,
  gxErrChecksum,  // 10
  gxErrDivideByZero,
  gxErrDuplicateEntry,
  gxErrEntryNotFound,
  gxErrUnexpectedEOF,
  gxErrFileClose,
  gxErrFileCorrupt,
  gxErrFileCreate,
  gxErrFileExists,
  gxErrFileClosed,
  gxErrFileNotReady,  // 20
  gxErrFileNotWritable,
  gxErrFileOpen,
  gxErrFilePosition,
  gxErrFileRead,
  gxErrFileSeek,
  gxErrFileWrite,
  gxErrInsert,
  gxErrMemory,
  gxErrNoDatabaseOpen,
  gxErrNoSuchFile,  // 30
  gxErrNoObjects,
  gxErrNullPointer,
  gxErrObjectExists,
  gxErrFileReferenced,
  gxErrOverflow,
  gxErrParse,
  gxErrInvalidPath,
  gxErrReadOnly,
  gxErrStackEmpty,
  gxErrStackFull,  // 40
  gxErrSync,
  gxErrUnderflow,
  gxErrWrongFileType,
  gxErrInvalidLockType,
  gxErrFileLockHeader,
  gxErrFileLock,
  gxErrRecordLockHeader,
  gxErrRecordLock  // 48
};

const int gxdMaxExceptionMessages = 49;

// Indexed by gxDatabaseError.
extern const char* const gxdExceptionMessages[gxdMaxExceptionMessages];

// The text of err; a code outside 0 to 48 gives the text of
// gxErrInvalidCode.  The text is static.
const char* gxDatabaseExceptionMessage(gxDatabaseError err);

// The text of err with the system's reason when err is a failed open,
// create, read, write or close and system_error the errno the database kept
// for it (gxDatabase::SystemError): "Database exception: Error reading from
// file (Input/output error)"; a read that found the file's end says so.
std::string gxDatabaseErrorText(gxDatabaseError err, int system_error);

#endif  // ORDOVIS_ENGINE_GXDERROR_H_
