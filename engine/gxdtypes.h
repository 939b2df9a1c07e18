// The small types and enumerations of the engine's interface.
#ifndef ORDOVIS_ENGINE_GXDTYPES_H_
#define ORDOVIS_ENGINE_GXDTYPES_H_

#include <cstdint>

// A file address: a signed 32-bit byte offset into a database file.  0 is
// never a block or object address and stands for "none".
typedef std::int32_t FAU;

const FAU gxCurrAddress = -1;   // the current file position
const FAU gxStartOfFile = 0;
const FAU gxFSListCorrupt = -1;  // free_list_head of a broken free list

// A small bit set; the engine distinguishes only zero (read-only) and
// non-zero (read-write).  gxOpenNoCreate is interpreted by the object store.
enum gxDatabaseAccessMode : int {
  gxOpenReadOnly = 0,
  gxOpenReadWrite = 2,
  gxOpenNoCreate = 4
};

// 2 is accepted by the file layer and treated like gxSeekFromCurrent.
enum gxDatabaseSeekMode : int {
  gxSeekFromStart = 0,
  gxSeekFromCurrent = 1
};

enum gxDatabaseLockType : int {
  gxReadLock = 0,   // shared
  gxWriteLock = 1   // exclusive
};

// Any other value behaves as gxReclaimNone.
enum gxDatabaseReclaimMethod : int {
  gxReclaimNone = 0,
  gxReclaimBestFit = 1,
  gxReclaimFirstFit = 2
};

#endif  // ORDOVIS_ENGINE_GXDTYPES_H_
