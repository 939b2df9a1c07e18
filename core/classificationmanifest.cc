/*
 * Records the size and CRC-32C of each classification file in a small text manifest, and later
 * tells by it whether the files are still those of the import. Measure fills the entries that
 * Write puts out; Read parses them back and accepts a manifest only when every line is understood
 * and every file is named. The checks start from a manifest read whole and then compare the files
 * with it, sizes first because that needs no reading of contents. Contents are either read in full
 * at once or left to the file layer, which gets the CRC of each piece.
 */
#include "core/classificationmanifest.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/classificationfiles.h"
#include "engine/gxcrc32c.h"
#include "engine/gxdfptr.h"

const char ClassificationManifest::kFileName[] = "ordovis.manifest";

namespace {

const char kFirstLine[] = "ordovis-manifest 2";
const char kFirstFormLine[] = "ordovis-manifest 1";  // without pieces
// A manifest is a few kilobytes; anything much larger is not one.
const std::int64_t kMostManifestBytes = 65536;
// Files are read a piece at a time. With a few dozen pieces a file, the
// reads cost no more than the checksum.
const std::size_t kChunk = 65536;

// Takes errno as the failed call left it; 0 means no system error was reported, so the message
// speaks of a short file instead.
std::string Reason(int error_number) {
  return error_number != 0 ? std::strerror(error_number) : "it ends early";
}

// Reads whole files through the file layer into one buffer of its own. The
// buffer comes from the heap and goes back before the databases are opened,
// so that the file layer's read windows get the same memory, paged in
// already: in a short process a page fault costs more than reading a page.
class PieceReader {
 public:
  PieceReader() : buf_(new unsigned char[kChunk]) {}

  // Hands each piece of the file at path to `take` (false: enough).
  // Returns false with *error when the file cannot be opened or read to its
  // end; *size gets the bytes read.
  template <class Take>
  bool Read(const std::string& path, std::int64_t* size, std::string* error, Take take) {
    // The file layer takes a plain function and a context pointer. This lambda captures nothing,
    // so it converts to such a function, and `take` itself travels as the context.
    auto call = [](void* context, const unsigned char* bytes, std::size_t n) {
      return (*static_cast<Take*>(context))(bytes, n) ? 1 : 0;
    };
    if (gxdFPTRScanFile(path.c_str(), buf_.get(), kChunk, call, &take, size) == 0) return true;
    *error = path + ": cannot be read (" + Reason(errno) + ")";
    return false;
  }

  // The whole file's CRC, and each piece's when pieces is not null.
  bool Checksum(const std::string& path, std::int64_t* size, std::uint32_t* crc,
                std::vector<std::uint32_t>* pieces, std::string* error) {
    *crc = 0;
    std::size_t in_piece = 0;  // bytes of the last piece so far
    if (pieces != nullptr) pieces->clear();
    return Read(path, size, error, [&](const unsigned char* p, std::size_t n) {
      *crc = calcCRC32C(p, n, *crc);
      // Chunks need not end where pieces end, so in_piece carries the fill of the last piece from
      // one call to the next. If pieces were 100 bytes and chunks 60, the second chunk would give
      // 40 bytes to the first piece and 20 to a new one. A CRC is added only when a byte for it
      // arrives, so an empty file gets none, the count ParsePieces expects.
      while (pieces != nullptr && n > 0) {
        if (in_piece == 0) pieces->push_back(0);
        const std::size_t take = std::min(n, gxdFPTRPieceSize - in_piece);
        pieces->back() = calcCRC32C(p, take, pieces->back());
        in_piece = (in_piece + take) % gxdFPTRPieceSize;
        p += take;
        n -= take;
      }
      return true;
    });
  }

 private:
  std::unique_ptr<unsigned char[]> buf_;
};

std::string Hex(std::uint32_t v) {
  // Eight digits and the closing zero. The leading zeros matter: Parse and ParsePieces refuse a
  // CRC that is not exactly eight characters long.
  char buf[9];
  std::snprintf(buf, sizeof(buf), "%08" PRIx32, v);
  return buf;
}

// A whole decimal or hexadecimal number, nothing else.
bool ParseNumber(const std::string& s, int base, std::uint64_t most, std::uint64_t* value) {
  // Sixteen digits, even hexadecimal ones, fit in 64 bits, so the sum below cannot wrap before it
  // is compared with `most`.
  if (s.empty() || s.size() > 16) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    // Only lower-case hexadecimal digits count, which is how Hex writes them; a sign, a space or
    // "A" gives -1 and fails the number.
    int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (v > most) return false;
  }
  *value = v;
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  // With <= even an empty line gives one word, the empty one, so Parse may look at w[0] unasked.
  // Two spaces in a row, or one at the end, also give an empty word, which makes the word count
  // wrong and the line refused.
  while (at <= line.size()) {
    size_t space = line.find(' ', at);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

}  // namespace

bool ClassificationManifest::Measure(const std::string& dir, const std::string& edition,
                                     std::string* error) {
  edition_ = edition;
  // The manifest is read line by line, so a line break inside the edition would split its line and
  // make the manifest unreadable. Bytes from 0x80 up are kept as they are.
  for (char& c : edition_) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  entries_.clear();
  PieceReader reader;
  for (const std::string& name : ClassificationFileNames()) {
    Entry e;
    e.name = name;
    // One unreadable file fails the whole measurement and leaves only the entries before it, so
    // the result is fit for Write only after true.
    if (!reader.Checksum(dir + name, &e.size, &e.crc, &e.pieces, error)) return false;
    entries_.push_back(e);
  }
  return true;
}

bool ClassificationManifest::Write(const std::string& path, std::string* error) const {
  std::string text = std::string(kFirstLine) + "\nedition " + edition_ + "\n";
  for (const Entry& e : entries_) {
    text += "file " + e.name + " " + std::to_string(e.size) + " crc32c " + Hex(e.crc) + "\n";
    // The piece size is written along, so that a reader built with another size refuses the line
    // instead of comparing CRCs of different stretches.
    text += "pieces " + e.name + " " + std::to_string(gxdFPTRPieceSize);
    for (std::uint32_t crc : e.pieces) text += " " + Hex(crc);
    text += "\n";
  }
  if (gxdFPTRWriteFile(path.c_str(), text.data(), text.size()) == 0) return true;
  *error = path + ": cannot be written (" + Reason(errno) + ")";
  return false;
}

ClassificationManifest::Check ClassificationManifest::Read(const std::string& dir, std::string* error) {
  std::string path = dir + kFileName;
  // A folder without a manifest is a result of its own, not damage, and leaves *error alone.
  if (!gxdFPTRExists(path.c_str())) return kNoManifest;
  std::string text, problem;
  std::int64_t size = 0;
  PieceReader reader;
  bool read = reader.Read(path, &size, error, [&text](const unsigned char* p, std::size_t n) {
    text.append(reinterpret_cast<const char*>(p), n);
    // Stops the reading once the limit is passed, so a huge file costs at most one chunk more than
    // the limit in memory. Stopping is no read error, hence the second look at the size below.
    return static_cast<std::int64_t>(text.size()) <= kMostManifestBytes;
  });
  if (!read) return kDamaged;
  if (static_cast<std::int64_t>(text.size()) > kMostManifestBytes) {
    problem = "too large";
  } else if (Parse(text, &problem)) {
    return kWhole;
  }
  *error = path + ": damaged (" + problem + ")";
  return kDamaged;
}

bool ClassificationManifest::Parse(const std::string& text, std::string* problem) {
  std::vector<std::vector<std::string>> pieces_lines;  // taken once every file is named
  edition_.clear();
  entries_.clear();
  std::vector<std::string> names = ClassificationFileNames();
  std::vector<bool> seen(names.size(), false);
  bool with_pieces = false;
  size_t at = 0;
  for (int line = 1; at < text.size(); ++line) {
    size_t end = text.find('\n', at);
    // Write ends each line with a line break, so a last line without one shows that the file was
    // cut short, even where the rest of it would parse.
    if (end == std::string::npos) {
      *problem = "line " + std::to_string(line) + " is cut off";
      return false;
    }
    std::string s = text.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> w = Words(s);
    bool ok = false;
    if (line == 1) {
      with_pieces = s == kFirstLine;
      ok = with_pieces || s == kFirstFormLine;
    } else if (line == 2 && s.compare(0, 8, "edition ") == 0) {
      edition_ = s.substr(8);
      ok = true;
    } else if (w[0] == "file" && w.size() == 5 && w[3] == "crc32c") {
      Entry e;
      std::uint64_t size = 0, crc = 0;
      for (size_t i = 0; i < names.size(); ++i) {
        // A name not in the list, or one already seen, leaves ok false, so a second line for the
        // same file is refused rather than overriding the first.
        if (names[i] == w[1] && !seen[i]) {
          seen[i] = ok = ParseNumber(w[2], 10, INT64_MAX, &size) &&
                         w[4].size() == 8 && ParseNumber(w[4], 16, UINT32_MAX, &crc);
        }
      }
      e.name = w[1];
      e.size = static_cast<std::int64_t>(size);
      e.crc = static_cast<std::uint32_t>(crc);
      if (ok) entries_.push_back(e);
    } else if (with_pieces && w[0] == "pieces") {
      // The number of CRCs can be judged only against the file's size, so the line waits until the
      // entries are complete. In the first form such a line is not understood.
      pieces_lines.push_back(w);
      ok = true;
    }
    if (!ok) {
      *problem = "line " + std::to_string(line) + " is not understood";
      return false;
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (!seen[i]) {
      *problem = "it does not name " + names[i];
      return false;
    }
  }
  for (const std::vector<std::string>& w : pieces_lines) {
    if (!ParsePieces(w)) {
      *problem = "the pieces of " + w[1] + " are not understood";
      return false;
    }
  }
  for (const Entry& e : entries_) {
    // An empty file has no pieces to give; for any other, a missing line would leave its contents
    // without piece checks.
    if (with_pieces && e.pieces.empty() && e.size > 0) {
      *problem = "it gives no pieces of " + e.name;
      return false;
    }
  }
  return true;
}

bool ClassificationManifest::ParsePieces(const std::vector<std::string>& w) {
  // The words are "pieces", the file name, the piece size, then the CRCs from index 3 on. Changing
  // gxdFPTRPieceSize therefore makes manifests written before read as damaged.
  if (w.size() < 3 || w[2] != std::to_string(gxdFPTRPieceSize)) return false;
  for (Entry& e : entries_) {
    if (e.name != w[1]) continue;
    const std::int64_t piece = static_cast<std::int64_t>(gxdFPTRPieceSize);
    // Rounds up, since the last piece may be short: with pieces of 100 bytes, a file of 250 would
    // need (250 + 99) / 100 = 3 CRCs.
    const std::int64_t count = (e.size + piece - 1) / piece;
    // Once, and one CRC for each piece.
    if (!e.pieces.empty() || static_cast<std::int64_t>(w.size()) - 3 != count) return false;
    for (size_t i = 3; i < w.size(); ++i) {
      std::uint64_t crc = 0;
      if (w[i].size() != 8 || !ParseNumber(w[i], 16, UINT32_MAX, &crc)) return false;
      e.pieces.push_back(static_cast<std::uint32_t>(crc));
    }
    return true;
  }
  return false;
}

// The pointers lead into entries_ and hold only while this manifest lives and is not measured or
// read again. The result is in the manifest's order, not that of names, and a name without an
// entry is passed over silently.
std::vector<const ClassificationManifest::Entry*> ClassificationManifest::EntriesOf(
    const std::vector<std::string>& names) const {
  std::vector<const Entry*> checked;
  for (const Entry& e : entries_) {
    for (const std::string& name : names) {
      if (e.name == name) checked.push_back(&e);
    }
  }
  return checked;
}

ClassificationManifest::Check ClassificationManifest::VerifySizes(
    const std::string& dir, const std::vector<const Entry*>& checked, std::string* file,
    std::string* error) {
  for (const Entry* e : checked) {
    std::string path = dir + e->name;
    // A negative size means that the file layer could give none, which is reported as a missing
    // file.
    std::int64_t size = gxdFPTRFileSize(path.c_str());
    if (size != e->size) {
      *file = path;
      *error = path + (size < 0 ? ": missing; the import's manifest names it"
                                : ": changed since the import (" + std::to_string(size) +
                                      " bytes, the import's manifest says " +
                                      std::to_string(e->size) + ")");
      return kDamaged;
    }
  }
  return kWhole;
}

std::string ClassificationManifest::ChangedSinceImport(const std::string& path) {
  return path + ": changed since the import, or left from another import (its checksum is not "
                "the one in the import's manifest)";
}

ClassificationManifest::Check ClassificationManifest::Verify(const std::string& dir,
                                                             const std::vector<std::string>& names,
                                                             std::string* file,
                                                             std::string* error) const {
  const std::vector<const Entry*> checked = EntriesOf(names);
  // Finds a missing or resized file among all the names before the first byte is checksummed.
  if (VerifySizes(dir, checked, file, error) != kWhole) return kDamaged;
  PieceReader reader;
  for (const Entry* e : checked) {
    std::string path = dir + e->name;
    std::int64_t size = 0;
    std::uint32_t crc = 0;
    // Uses the whole-file CRC, which both manifest forms carry, so no pieces are asked for.
    if (!reader.Checksum(path, &size, &crc, nullptr, error)) {
      *file = path;
      return kDamaged;
    }
    if (size != e->size || crc != e->crc) {
      *file = path;
      *error = ChangedSinceImport(path);
      return kDamaged;
    }
  }
  return kWhole;
}

ClassificationManifest::Check ClassificationManifest::ReadFolder(const std::string& dir,
                                                                 std::string* file,
                                                                 std::string* error) {
  Check read = Read(dir, error);
  // Only damage names the manifest as the file at fault; without a manifest *file stays as the
  // caller set it.
  if (read == kDamaged) *file = dir + kFileName;
  return read;
}

ClassificationManifest::Check ClassificationManifest::CheckFolder(
    const std::string& dir, const std::vector<std::string>& names, std::string* file,
    std::string* error) {
  ClassificationManifest manifest;
  Check read = manifest.ReadFolder(dir, file, error);
  return read != kWhole ? read : manifest.Verify(dir, names, file, error);
}

ClassificationManifest::Check ClassificationManifest::VouchFolder(
    const std::string& dir, const std::vector<std::string>& names, std::string* file,
    std::string* error) {
  ClassificationManifest manifest;
  Check read = manifest.ReadFolder(dir, file, error);
  if (read != kWhole) return read;
  const std::vector<const Entry*> checked = manifest.EntriesOf(names);
  for (const Entry* e : checked) {
    // A manifest of the first form has no pieces, so one such file among the names sends them all
    // through the full check now. Empty files do not count, having nothing to check.
    if (e->pieces.empty() && e->size > 0) return manifest.Verify(dir, names, file, error);
  }
  if (VerifySizes(dir, checked, file, error) != kWhole) return kDamaged;
  // Reached only when every size agrees, so a failure above vouches for no file. kWhole here says
  // that the sizes fit; the contents have not been read yet.
  for (const Entry* e : checked) {
    gxdFPTRVouch((dir + e->name).c_str(), e->size, e->pieces.data(), e->pieces.size());
  }
  return kWhole;
}
