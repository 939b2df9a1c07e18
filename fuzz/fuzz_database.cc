// Fuzzes the database file engine with an arbitrary file. The file is
// opened read-only for every walk, count and read; then a copy is opened
// read-write for allocation, deletion and undeletion; then the copy is
// reopened and walked again, so that what the changes left is read too.
//
// Parameters (addresses, sizes) come from the input's last bytes, which
// are part of the file as well.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "engine/gxdbase.h"
#include "fuzz/fuzz_support.h"

namespace {

// Objects looked at closely per walk; the walk itself goes to the end.
const int kObjectsRead = 64;
// Largest object read whole.
const unsigned long kMaxObjectRead = 1 << 20;

void ReadObjectBytes(gxDatabase& db, FAU object, std::vector<unsigned char>& buf) {
  unsigned long length = std::min(db.ObjectLength(object), kMaxObjectRead);
  db.BlockLength(object);
  buf.resize(length + 1);
  db.Read(buf.data(), length, object);
  uint32_t stored = 0, computed = 0;
  db.ReadObjectChecksum(object, &stored, &computed);
}

// Every object from the first to the last, each strictly after the one
// before: a walk that does not move on would never end.
std::vector<FAU> WalkForward(gxDatabase& db) {
  std::vector<FAU> objects;
  std::vector<unsigned char> buf;
  for (FAU object = db.FindFirstObject(0); object != 0;) {
    if (objects.size() < static_cast<size_t>(kObjectsRead)) ReadObjectBytes(db, object, buf);
    objects.push_back(object);
    FAU next = db.FindFirstObject(object);
    if (next != 0 && next <= object) fuzz::Fail("FindFirstObject did not move forward");
    FAU next_object = db.FindNextObject(object);
    if (next_object != 0 && next_object <= object) fuzz::Fail("FindNextObject did not move forward");
    object = next;
  }
  return objects;
}

void WalkBackward(gxDatabase& db) {
  FAU object = db.FindPrevObject(db.GetEOF() + static_cast<FAU>(db.BlockHeaderSize()));
  while (object != 0) {
    FAU prev = db.FindPrevObject(object);
    if (prev != 0 && prev >= object) fuzz::Fail("FindPrevObject did not move backward");
    object = prev;
  }
}

void WalkBlocks(gxDatabase& db) {
  for (FAU block = db.FindFirstBlock(0); block != 0;) {
    FAU next = db.FindNextBlock(block);
    if (next == block) break;  // the last block answers with itself
    if (next != 0 && next < block) fuzz::Fail("FindNextBlock went backward");
    block = next;
  }
}

void Inspect(gxDatabase& db, fuzz::TailParameters& params) {
  char* signature = db.GetSignature();
  delete[] signature;
  db.GetVersion();
  db.GetDatabaseFreeSpace();
  db.GetHeapStart();
  db.GetHighestBlock();
  db.StaticArea();
  db.TotalBlocks();
  db.NormalBlocks();
  int32_t deleted = 0, removed = 0;
  db.DeletedBlocks(&deleted, &removed);
  gxINT32 d, r;
  db.DeleteBlocks(&d, &r);
  WalkForward(db);
  WalkBackward(db);
  WalkBlocks(db);
  // Walks and reads from addresses the input chooses, inside the file or
  // just past it.
  std::vector<unsigned char> buf;
  for (int i = 0; i < 3; ++i) {
    FAU address = static_cast<FAU>(params.Word() % (static_cast<uint32_t>(db.GetEOF()) + 64u));
    db.FindFirstBlock(address);
    db.FindFirstObject(address);
    db.FindNextBlock(address);
    db.FindNextObject(address);
    db.FindPrevBlock(address);
    db.FindPrevObject(address);
    ReadObjectBytes(db, address, buf);
    db.CalcChecksum(std::min<unsigned long>(params.Byte() * 16u, kMaxObjectRead), address);
  }
}

void Change(gxDatabase& db, fuzz::TailParameters& params) {
  std::vector<FAU> objects = WalkForward(db);
  const gxDatabaseReclaimMethod methods[] = {gxReclaimFirstFit, gxReclaimBestFit, gxReclaimNone};
  std::vector<FAU> allocated;
  for (int i = 0; i < 3; ++i) {
    FAU a = db.Alloc(params.Word() % 4096u, methods[i]);
    if (a != 0) allocated.push_back(a);
  }
  size_t n = std::min<size_t>(objects.size(), 4);
  for (size_t i = 0; i < n; ++i) db.Delete(objects[i], static_cast<int>(i & 1));
  if (n > 0) db.UnDelete(objects[0]);
  if (n > 2) db.UnDelete(objects[2]);
  if (n > 1) db.UnDelete(objects[1]);  // removed: cannot come back
  // Allocation from the free list the deletions made.
  for (int i = 0; i < 3; ++i) {
    FAU a = db.Alloc(1 + params.Byte(), methods[i]);
    if (a != 0) allocated.push_back(a);
  }
  for (FAU a : allocated) {
    unsigned char bytes[16] = {0};
    db.Write(bytes, std::min<unsigned long>(db.ObjectLength(a), sizeof(bytes)), a, 0, 1);
    db.WriteObjectChecksum(a);
  }
  if (!allocated.empty()) db.Delete(allocated.back());
  db.Flush();
  Inspect(db, params);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string original = fuzz::ScratchPath("database.gxd");
  static const std::string copy = fuzz::ScratchPath("database-copy.gxd");
  if (!fuzz::WriteFile(original, data, size)) fuzz::Fail("cannot write the input file");
  {
    fuzz::TailParameters params(data, size);
    gxDatabase db;
    if (db.Open(original.c_str(), gxOpenReadOnly) == gxErrNone) Inspect(db, params);
  }
  if (!fuzz::CopyFile(original, copy)) fuzz::Fail("cannot copy the input file");
  {
    fuzz::TailParameters params(data, size);
    gxDatabase db;
    if (db.Open(copy.c_str(), gxOpenReadWrite) != gxErrNone) return 0;
    Change(db, params);
  }
  {
    fuzz::TailParameters params(data, size);
    gxDatabase db;
    if (db.Open(copy.c_str(), gxOpenReadOnly) == gxErrNone) Inspect(db, params);
  }
  return 0;
}
