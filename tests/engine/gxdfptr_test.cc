#include "engine/gxdfptr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/gxcrc32c.h"
#include "engine/gxdfault.h"
#include "engine_fixture.h"

namespace {

class FilePointerTest : public EngineTest {};

TEST_F(FilePointerTest, CreateWriteSeekRead) {
  std::string path = Path("f.bin");
  gxdFPTR* f = gxdFPTRCreate(path.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gxdFPTRWrite(f, "abcdef", 6), 6ul);
  EXPECT_EQ(gxdFPTRTell(f), 6);
  EXPECT_EQ(gxdFPTRSeek(f, 1, gxSeekFromStart), 0);
  char buf[3] = {0};
  EXPECT_EQ(gxdFPTRRead(f, buf, 2), 2ul);
  EXPECT_EQ(std::string(buf, 2), "bc");
  // Modes 1 and 2 both move from the current position.
  EXPECT_EQ(gxdFPTRSeek(f, 1, gxSeekFromCurrent), 0);
  EXPECT_EQ(gxdFPTRTell(f), 4);
  EXPECT_EQ(gxdFPTRSeek(f, -2, static_cast<gxDatabaseSeekMode>(2)), 0);
  EXPECT_EQ(gxdFPTRTell(f), 2);
  EXPECT_EQ(gxdFPTRSeek(f, 0, static_cast<gxDatabaseSeekMode>(3)), -1);
  EXPECT_EQ(gxdFPTRSeek(f, -10, gxSeekFromStart), -1);
  // A short read transfers what there is.
  ASSERT_EQ(gxdFPTRSeek(f, 4, gxSeekFromStart), 0);
  char rest[10];
  EXPECT_EQ(gxdFPTRRead(f, rest, 10), 2ul);
  EXPECT_EQ(gxdFPTRTell(f), 6);
  EXPECT_EQ(gxdFPTRFlush(f), 0);
  EXPECT_EQ(gxdFPTRClose(f), 0);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(FilePointerTest, OpenModes) {
  std::string path = Path("f.bin");
  WriteFileBytes(path, Bytes{1, 2, 3});
  gxdFPTR* ro = gxdFPTROpen(path.c_str(), gxOpenReadOnly);
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(gxdFPTRWrite(ro, "x", 1), 0ul);
  EXPECT_EQ(gxdFPTRClose(ro), 0);
  gxdFPTR* rw = gxdFPTROpen(path.c_str(), static_cast<gxDatabaseAccessMode>(6));
  ASSERT_NE(rw, nullptr);
  EXPECT_EQ(gxdFPTRWrite(rw, "x", 1), 1ul);
  EXPECT_EQ(gxdFPTRClose(rw), 0);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{'x', 2, 3}));
  EXPECT_EQ(gxdFPTROpen(Path("missing").c_str(), gxOpenReadOnly), nullptr);
}

// A named pipe or a folder in a database file's place is refused at once:
// opening a pipe that no one writes would wait for ever, and neither reads
// as a file.
TEST_F(FilePointerTest, OnlyRegularFilesOpen) {
  const std::string pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Held open for writing first, so that a layer that opens pipes does not
  // wait and fails this test instead.
  const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  gxdFPTR* held = gxdFPTROpen(pipe.c_str(), gxOpenReadOnly);
  gxdFPTRClose(held);
  close(writer);
  ASSERT_EQ(held, nullptr);
  const std::string folder = Path("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const std::string& path : {pipe, folder}) {
    for (gxDatabaseAccessMode mode : {gxOpenReadOnly, gxOpenReadWrite}) {
      errno = 0;
      EXPECT_EQ(gxdFPTROpen(path.c_str(), mode), nullptr) << path << " " << mode;
      EXPECT_NE(errno, 0) << path;
    }
    EXPECT_EQ(gxdFPTRCreate(path.c_str()), nullptr) << path;
  }
}

// A read-only handle has a window of its own size and reads past the
// stream; both kinds must give the same bytes at window borders.
TEST_F(FilePointerTest, ReadsAcrossWindowsAndLargeReads) {
  std::string path = Path("big.bin");
  const std::size_t size = 3 * std::max(gxdFPTRWindowSize, gxdFPTRReadOnlyWindowSize) + 123;
  Bytes content(size);
  for (std::size_t i = 0; i < size; i++) content[i] = static_cast<unsigned char>(i * 7 + i / 251);
  WriteFileBytes(path, content);
  struct Handle {
    gxDatabaseAccessMode mode;
    std::size_t window;
  } const handles[] = {{gxOpenReadOnly, gxdFPTRReadOnlyWindowSize},
                       {gxOpenReadWrite, gxdFPTRWindowSize}};
  for (const Handle& h : handles) {
    SCOPED_TRACE(h.window);
    gxdFPTR* f = gxdFPTROpen(path.c_str(), h.mode);
    ASSERT_NE(f, nullptr);
    struct Case {
      std::size_t at, length;
    } cases[] = {
        {0, 16},
        {h.window - 5, 10},        // across a window border
        {10, 2 * h.window},        // larger than a window
        {h.window + 1, h.window},  // exactly a window
        {size - 7, 7},
        {3, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.at);
      Bytes buf(c.length);
      ASSERT_EQ(gxdFPTRSeek(f, static_cast<FAU>(c.at), gxSeekFromStart), 0);
      ASSERT_EQ(gxdFPTRRead(f, buf.data(), c.length), c.length);
      EXPECT_EQ(buf, Slice(content, c.at, c.length));
      EXPECT_EQ(gxdFPTRTell(f), static_cast<FAU>(c.at + c.length));
    }
    Bytes tail(100);
    ASSERT_EQ(gxdFPTRSeek(f, static_cast<FAU>(size - 10), gxSeekFromStart), 0);
    EXPECT_EQ(gxdFPTRRead(f, tail.data(), 100), 10ul);
    EXPECT_EQ(gxdFPTRTell(f), static_cast<FAU>(size));
    EXPECT_EQ(gxdFPTRClose(f), 0);
  }
}

// A peek hands out what the window holds, as a read would, and nothing
// else: not before the window is filled, not across its end, and a write
// shows in it at once.
TEST_F(FilePointerTest, PeekServesOnlyWhatTheWindowHolds) {
  std::string path = Path("peek.bin");
  const std::size_t window = gxdFPTRReadOnlyWindowSize;
  Bytes content(3 * window);
  for (std::size_t i = 0; i < content.size(); i++) content[i] = static_cast<unsigned char>(i * 13 + i / 97);
  WriteFileBytes(path, content);
  gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadOnly);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gxdFPTRPeek(f, 0, 16), nullptr) << "nothing read yet";
  Bytes buf(16);
  ASSERT_EQ(gxdFPTRRead(f, buf.data(), 16), 16ul);
  const unsigned char* at = gxdFPTRPeek(f, 100, 16);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(Bytes(at, at + 16), Slice(content, 100, 16));
  EXPECT_EQ(gxdFPTRTell(f), 116) << "after the bytes, as after a read";
  at = gxdFPTRPeek(f, static_cast<FAU>(window - 5), 5);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(Bytes(at, at + 5), Slice(content, window - 5, 5));
  EXPECT_EQ(gxdFPTRPeek(f, static_cast<FAU>(window - 5), 6), nullptr) << "across the window's end";
  EXPECT_EQ(gxdFPTRPeek(f, -1, 2), nullptr);
  EXPECT_EQ(gxdFPTRTell(f), static_cast<FAU>(window)) << "a failed peek leaves the position";
  EXPECT_EQ(gxdFPTRClose(f), 0);

  f = gxdFPTROpen(path.c_str(), gxOpenReadWrite);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gxdFPTRRead(f, buf.data(), 16), 16ul);
  ASSERT_EQ(gxdFPTRSeek(f, 4, gxSeekFromStart), 0);
  ASSERT_EQ(gxdFPTRWrite(f, "ab", 2), 2ul);
  at = gxdFPTRPeek(f, 3, 4);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(Bytes(at, at + 4), (Bytes{content[3], 'a', 'b', content[6]}));
  EXPECT_EQ(gxdFPTRClose(f), 0);
}

TEST_F(FilePointerTest, WritesShowInLaterReadsAndGrowTheFile) {
  std::string path = Path("w.bin");
  gxdFPTR* f = gxdFPTRCreate(path.c_str());
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gxdFPTRWrite(f, "0123456789", 10), 10ul);
  char buf[16] = {0};
  ASSERT_EQ(gxdFPTRSeek(f, 0, gxSeekFromStart), 0);
  ASSERT_EQ(gxdFPTRRead(f, buf, 10), 10ul);  // the window now holds the file
  EXPECT_EQ(gxdFPTRRead(f, buf, 1), 0ul) << "at the end";
  ASSERT_EQ(gxdFPTRSeek(f, 4, gxSeekFromStart), 0);
  ASSERT_EQ(gxdFPTRWrite(f, "ab", 2), 2ul);
  ASSERT_EQ(gxdFPTRSeek(f, 10, gxSeekFromStart), 0);
  ASSERT_EQ(gxdFPTRWrite(f, "XYZ", 3), 3ul);  // grows the file past the window
  ASSERT_EQ(gxdFPTRSeek(f, 0, gxSeekFromStart), 0);
  ASSERT_EQ(gxdFPTRRead(f, buf, 13), 13ul);
  EXPECT_EQ(std::string(buf, 13), "0123ab6789XYZ");
  EXPECT_EQ(gxdFPTRClose(f), 0);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{'0', '1', '2', '3', 'a', 'b', '6', '7', '8', '9', 'X', 'Y', 'Z'}));
}

TEST_F(FilePointerTest, FreshReadsAndFlushSeeOtherHandles) {
  std::string path = Path("shared.bin");
  WriteFileBytes(path, Bytes{'A', 'A', 'A', 'A'});
  gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadWrite);
  ASSERT_NE(f, nullptr);
  char buf[4];
  ASSERT_EQ(gxdFPTRRead(f, buf, 4), 4ul);
  PatchBytes(path, 0, Bytes{'B', 'B'});
  EXPECT_EQ(gxdFPTRReadFresh(f, buf, 4, 0), 4ul);
  EXPECT_EQ(std::string(buf, 4), "BBAA");
  EXPECT_EQ(gxdFPTRTell(f), 4);
  PatchBytes(path, 2, Bytes{'C'});
  EXPECT_EQ(gxdFPTRFlush(f), 0);
  ASSERT_EQ(gxdFPTRSeek(f, 0, gxSeekFromStart), 0);
  ASSERT_EQ(gxdFPTRRead(f, buf, 4), 4ul);
  EXPECT_EQ(std::string(buf, 4), "BBCA");
  EXPECT_EQ(gxdFPTRReadFresh(f, buf, 4, 2), 2ul) << "short at the end";
  EXPECT_EQ(gxdFPTRClose(f), 0);
}

// Random writes (in runs, across them, larger than a run, past the end with
// a gap), reads, fresh reads and flushes against a byte vector: the handle
// always reads the file as its writes make it, another handle sees it all
// after a flush, and the file holds it after the close.
TEST_F(FilePointerTest, WriteRunsReadAsTheFileWillBe) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::string path = Path("runs" + std::to_string(seed) + ".bin");
    gxdFPTR* f = gxdFPTRCreate(path.c_str());
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> model;
    unsigned state = seed;
    auto next = [&state](unsigned range) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % range;
    };
    for (int step = 0; step < 3000; ++step) {
      unsigned what = next(100);
      // Mostly near a few places, as the engine writes: the start, the end,
      // a handful of nodes; sometimes anywhere and sometimes large.
      std::int64_t size = static_cast<std::int64_t>(model.size());
      std::int64_t at = what < 30 ? next(64)
                        : what < 60 ? size - std::min<std::int64_t>(size, next(40))
                        : what < 85 ? (next(10) * 7919) % (size + 1)
                                    : next(static_cast<unsigned>(size + 3000));
      std::size_t length = what % 17 == 0 ? 20000 + next(5000) : 1 + next(300);
      if (what < 75) {
        std::vector<unsigned char> bytes(length);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(next(256));
        ASSERT_EQ(gxdFPTRSeek(f, static_cast<FAU>(at), gxSeekFromStart), 0);
        ASSERT_EQ(gxdFPTRWrite(f, bytes.data(), length), length);
        if (model.size() < at + length) model.resize(at + length, 0);
        std::copy(bytes.begin(), bytes.end(), model.begin() + at);
      } else if (what < 90) {
        std::vector<unsigned char> got(length);
        std::size_t expected = at >= size ? 0 : std::min<std::size_t>(length, size - at);
        unsigned long n = what < 85 ? (gxdFPTRSeek(f, static_cast<FAU>(at), gxSeekFromStart),
                                       gxdFPTRRead(f, got.data(), length))
                                    : gxdFPTRReadFresh(f, got.data(), length, static_cast<FAU>(at));
        ASSERT_EQ(n, expected) << "step " << step;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + at)) << "step " << step;
      } else if (what < 93) {
        ASSERT_EQ(gxdFPTRFlush(f), 0);
        EXPECT_EQ(ReadFileBytes(path), Bytes(model.begin(), model.end())) << "step " << step;
      }
    }
    EXPECT_EQ(gxdFPTRClose(f), 0);
    EXPECT_EQ(ReadFileBytes(path), Bytes(model.begin(), model.end()));
  }
}

// Appending blocks as the engine allocates them: the block's last byte
// first (so the file covers it), then its header, then its object from the
// front, in a few writes that reach that last byte.  The runs batch all of
// it: a few file writes for each run's room filled, not one for each block.
TEST_F(FilePointerTest, AppendedBlocksReachTheFileARunAtATime) {
  struct Case {
    const char* what;
    std::size_t block;   // block length (varies a little from block to block)
    int pieces;          // writes that fill the object
    int blocks;
  } const cases[] = {
      {"short records", 60, 5, 3000},
      {"one write an object", 200, 1, 1000},
      {"nearly a run each", gxdFPTRRunSize - 200, 3, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("appended.bin");
    gxdFPTR* f = gxdFPTRCreate(path.c_str());
    ASSERT_NE(f, nullptr);
    Bytes model;
    auto write = [&](std::size_t at, const Bytes& bytes) {
      ASSERT_EQ(gxdFPTRSeek(f, static_cast<FAU>(at), gxSeekFromStart), 0);
      ASSERT_EQ(gxdFPTRWrite(f, bytes.data(), bytes.size()), bytes.size());
      if (model.size() < at + bytes.size()) model.resize(at + bytes.size(), 0);
      std::copy(bytes.begin(), bytes.end(), model.begin() + at);
    };
    for (int i = 0; i < c.blocks; ++i) {
      const std::size_t start = model.size();
      const std::size_t length = c.block + i % 7;
      write(start + length - 1, Bytes{0});
      write(start, Bytes(16, static_cast<unsigned char>(0xA0 + i % 16)));
      const std::size_t piece = (length - 16 + c.pieces - 1) / c.pieces;
      for (std::size_t at = start + 16; at < start + length; at += piece) {
        write(at, Bytes(std::min(piece, start + length - at), static_cast<unsigned char>(i)));
      }
    }
    const std::uint64_t rooms = model.size() / gxdFPTRRunSize + 1;
    EXPECT_LE(f->file_writes, 2 * rooms) << model.size() << " bytes";
    EXPECT_EQ(gxdFPTRClose(f), 0);
    EXPECT_EQ(ReadFileBytes(path), model);
  }
}

// The CRC-32C of each piece of content, as an import vouches for it.
std::vector<std::uint32_t> PieceCrcs(const Bytes& content) {
  std::vector<std::uint32_t> crcs;
  for (std::size_t at = 0; at < content.size(); at += gxdFPTRPieceSize) {
    crcs.push_back(calcCRC32C(content.data() + at,
                              std::min(gxdFPTRPieceSize, content.size() - at)));
  }
  return crcs;
}

// A vouch for a file of size bytes with these pieces; crcs must outlive it.
gxdFileVouch VouchFor(std::size_t size, const std::vector<std::uint32_t>& crcs) {
  gxdFileVouch vouch;
  vouch.size = static_cast<std::int64_t>(size);
  vouch.crcs = crcs.data();
  vouch.count = crcs.size();
  return vouch;
}

// A read-only handle on a vouched file hands out only bytes of pieces found as vouched, by
// every kind of read; a piece changed since is refused where it is read, and marks its vouch broken.
TEST_F(FilePointerTest, VouchedPiecesAreCheckedAsTheyAreRead) {
  const std::string path = Path("vouched.bin");
  const std::size_t size = 2 * gxdFPTRPieceSize + 500;
  Bytes content(size);
  for (std::size_t i = 0; i < size; i++) content[i] = static_cast<unsigned char>(i * 13 + i / 97);
  const std::vector<std::uint32_t> crcs = PieceCrcs(content);
  const std::size_t piece = gxdFPTRPieceSize;
  struct Case {
    const char* what;
    std::size_t at, length;
    bool fresh;  // read with gxdFPTRReadFresh
  } const reads[] = {
      {"first piece", 10, 20, false},
      {"across the border into the second", piece - 4, 8, false},
      {"larger than a piece", 5, piece + 100, false},
      {"fresh, in the second", piece + 7, 9, true},
      {"back in the first (the piece read before)", 100, 10, false},
      {"the end of the last piece", size - 5, 5, false},
      {"back in the second", piece + 50, 10, false},
  };
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> change;  // the file on disk, after the vouch
    std::vector<bool> refused;           // for each read
  } const damages[] = {
      {"none", [](Bytes&) {}, {false, false, false, false, false, false, false}},
      {"a byte of the second piece", [&](Bytes& b) { b[piece + 300] ^= 1; },
       {false, true, true, true, false, false, true}},
      {"the last piece cut short", [](Bytes& b) { b.resize(b.size() - 1); },
       {false, false, false, false, false, true, false}},
  };
  for (const Damage& d : damages) {
    Bytes on_disk = content;
    d.change(on_disk);
    WriteFileBytes(path, on_disk);
    gxdFileVouch vouch = VouchFor(size, crcs);
    gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadOnly, &vouch);
    ASSERT_NE(f, nullptr);
    for (std::size_t i = 0; i < std::size(reads); ++i) {
      const Case& r = reads[i];
      SCOPED_TRACE(std::string(d.what) + ", " + r.what);
      vouch.broken = 0;
      Bytes buf(r.length);
      ASSERT_EQ(gxdFPTRSeek(f, static_cast<FAU>(r.at), gxSeekFromStart), 0);
      errno = 0;
      const unsigned long n = r.fresh ? gxdFPTRReadFresh(f, buf.data(), r.length, r.at)
                                      : gxdFPTRRead(f, buf.data(), r.length);
      if (d.refused[i]) {
        EXPECT_LT(n, r.length);
        EXPECT_EQ(EBADMSG, errno);
        EXPECT_EQ(1, vouch.broken);
        // What was handed out is what was vouched for.
        EXPECT_EQ(Slice(content, r.at, n), Bytes(buf.begin(), buf.begin() + n));
      } else {
        EXPECT_EQ(r.length, n);
        EXPECT_EQ(Slice(content, r.at, r.length), buf);
        EXPECT_EQ(0, vouch.broken);
      }
    }
    // Past the vouched end the file ends, as any file does.
    Bytes past(4);
    ASSERT_EQ(gxdFPTRSeek(f, static_cast<FAU>(size), gxSeekFromStart), 0);
    vouch.broken = 0;
    EXPECT_EQ(0ul, gxdFPTRRead(f, past.data(), 4));
    EXPECT_EQ(0, vouch.broken);
    EXPECT_EQ(gxdFPTRClose(f), 0);
  }
  // A handle for writing, and one opened without the vouch, read unchecked;
  // the vouch of one handle is not another's.
  Bytes changed = content;
  changed[piece + 300] ^= 1;
  WriteFileBytes(path, changed);
  gxdFileVouch vouch = VouchFor(size, crcs);
  gxdFPTR* rw = gxdFPTROpen(path.c_str(), gxOpenReadWrite, &vouch);
  gxdFPTR* ro = gxdFPTROpen(path.c_str(), gxOpenReadOnly);
  for (gxdFPTR* f : {rw, ro}) {
    ASSERT_NE(f, nullptr);
    Bytes buf(size);
    EXPECT_EQ(size, gxdFPTRRead(f, buf.data(), size));
    EXPECT_EQ(changed, buf);
    EXPECT_EQ(gxdFPTRClose(f), 0);
  }
  EXPECT_EQ(0, vouch.broken);
}

// Two handles on one file with vouches of their own: the one whose vouch
// the file breaks says so, the other reads on.
TEST_F(FilePointerTest, EachHandleKeepsItsOwnVouch) {
  const std::string path = Path("two.bin");
  Bytes content(gxdFPTRPieceSize + 100, 3);
  WriteFileBytes(path, content);
  const std::vector<std::uint32_t> right = PieceCrcs(content);
  std::vector<std::uint32_t> wrong = right;
  wrong[1] ^= 1;
  gxdFileVouch good = VouchFor(content.size(), right);
  gxdFileVouch bad = VouchFor(content.size(), wrong);
  gxdFPTR* a = gxdFPTROpen(path.c_str(), gxOpenReadOnly, &good);
  gxdFPTR* b = gxdFPTROpen(path.c_str(), gxOpenReadOnly, &bad);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  Bytes buf(content.size());
  EXPECT_EQ(content.size(), gxdFPTRRead(a, buf.data(), buf.size()));
  EXPECT_LT(gxdFPTRRead(b, buf.data(), buf.size()), buf.size());
  EXPECT_EQ(0, good.broken);
  EXPECT_EQ(1, bad.broken);
  EXPECT_EQ(gxdFPTRClose(a), 0);
  EXPECT_EQ(gxdFPTRClose(b), 0);
}

// A vouched handle moves its window on in place while the reads go forward,
// and keeps the piece it leaves at hand once they go back to the one left
// last (an index's pattern): each piece of these reads comes from the file
// as often as said, and every byte is right.
TEST_F(FilePointerTest, VouchedWindowKeepsThePieceLeftOnceReadsGoBack) {
  const std::string path = Path("pieces.bin");
  const std::size_t piece = gxdFPTRPieceSize;
  Bytes content(4 * piece);
  for (std::size_t i = 0; i < content.size(); i++) content[i] = static_cast<unsigned char>(i / piece * 31 + i % 251);
  WriteFileBytes(path, content);
  const std::vector<std::uint32_t> crcs = PieceCrcs(content);
  struct Case {
    const char* what;
    std::vector<int> pieces;  // read in this order, 16 bytes from each one's middle
    long file_reads;
  } const cases[] = {
      {"front to back", {0, 1, 2, 3}, 4},
      {"back to the piece left, then to and fro", {0, 1, 0, 1, 0, 1}, 3},
      {"on, back, then two pieces at hand", {0, 1, 0, 2, 1, 2}, 5},
      {"a jump keeps the piece left, reading on does not", {0, 2, 0, 2, 3, 2}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxdFileVouch vouch = VouchFor(content.size(), crcs);
    gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadOnly, &vouch);
    ASSERT_NE(f, nullptr);
    gxdFaultArm(0, gxdFaultIOError, 1u << gxdOpRead);
    for (int p : c.pieces) {
      const std::size_t at = p * piece + piece / 2;
      Bytes buf(16);
      ASSERT_EQ(gxdFPTRSeek(f, static_cast<FAU>(at), gxSeekFromStart), 0);
      ASSERT_EQ(gxdFPTRRead(f, buf.data(), buf.size()), buf.size());
      EXPECT_EQ(Slice(content, at, buf.size()), buf) << p;
    }
    EXPECT_EQ(c.file_reads, gxdFaultCount());
    EXPECT_EQ(gxdFPTRClose(f), 0);
  }
  gxdFaultArm(0, gxdFaultIOError);  // count every kind again
}

// A flush drops the window, so that the next read sees what other handles
// wrote; a vouched file does not change, and its handle keeps the piece.
TEST_F(FilePointerTest, FlushKeepsTheWindowOfAVouchedFileOnly) {
  const std::string path = Path("kept.bin");
  Bytes content(gxdFPTRPieceSize + 10, 7);
  WriteFileBytes(path, content);
  const std::vector<std::uint32_t> crcs = PieceCrcs(content);
  for (bool vouched : {false, true}) {
    SCOPED_TRACE(vouched);
    gxdFileVouch vouch = VouchFor(content.size(), crcs);
    gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadOnly, vouched ? &vouch : nullptr);
    ASSERT_NE(f, nullptr);
    Bytes buf(16);
    ASSERT_EQ(gxdFPTRRead(f, buf.data(), 16), 16ul);
    ASSERT_NE(gxdFPTRPeek(f, 0, 16), nullptr);
    EXPECT_EQ(gxdFPTRFlush(f), 0);
    EXPECT_EQ(gxdFPTRPeek(f, 0, 16) != nullptr, vouched);
    EXPECT_EQ(gxdFPTRClose(f), 0);
  }
}

TEST_F(FilePointerTest, NullHandles) {
  char buf[4];
  EXPECT_EQ(gxdFPTRClose(nullptr), 0);
  EXPECT_EQ(gxdFPTRFlush(nullptr), 0);
  EXPECT_EQ(gxdFPTRRead(nullptr, buf, 4), 0ul);
  EXPECT_EQ(gxdFPTRWrite(nullptr, buf, 4), 0ul);
  EXPECT_EQ(gxdFPTRSeek(nullptr, 0, gxSeekFromStart), -1);
  EXPECT_EQ(gxdFPTRTell(nullptr), -1);
  EXPECT_EQ(gxdFPTRReadFresh(nullptr, buf, 4, 0), 0ul);
  EXPECT_EQ(gxdFPTRPeek(nullptr, 0, 4), nullptr);
}

TEST_F(FilePointerTest, ExistsAndFileSize) {
  std::string path = Path("f.bin");
  EXPECT_EQ(gxdFPTRExists(path.c_str()), 0);
  EXPECT_EQ(gxdFPTRFileSize(path.c_str()), -1);
  WriteFileBytes(path, Bytes(1234, 7));
  EXPECT_EQ(gxdFPTRExists(path.c_str()), 1);
  EXPECT_EQ(gxdFPTRFileSize(path.c_str()), 1234);
}

}  // namespace
