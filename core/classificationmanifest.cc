/*
 * Turns database files into a list of sizes and CRC-32C values, turns that list into text and
 * back, and compares files with it. MeasureDatabases fills entries_ from the files and Write
 * prints them; Read fills them from the text through Parse. VerifyFile, VouchFor and Names then
 * only look entries up. MeasureDatabases and Parse both start entries_ afresh and may leave it
 * half filled when they fail, so the entries count only after a true or kWhole result.
 */
#include "core/classificationmanifest.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/gxcrc32c.h"

const char ClassificationManifest::kFileName[] = "ordovis.manifest";

namespace {

const char kMagic[] = "ordovis-manifest ";
const int kVersion = 3;         // written; read with the rules it declares
const int kFirstEndVersion = 3;  // the first with "end": lines it does not know are passed over
const char kEndLine[] = "end crc32c ";
const char kTransitionWord[] = "transition ";
// A manifest is a few kilobytes; anything much larger is not one.
const std::int64_t kMostManifestBytes = 65536;
// Files are read a piece at a time. With a few dozen pieces a file, the
// reads cost no more than the checksum.
const std::size_t kChunk = 65536;

// An errno of 0 is taken to mean that no system call failed and the file just had fewer bytes than
// expected.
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
    // The file layer takes a plain function and a context pointer, so this lambda captures nothing
    // and reaches `take` through the context.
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
    // Kept across calls, since the chunks read need not line up with the pieces: a read of 40000
    // bytes fills one piece of 32768 and puts 7232 bytes in the next, which the following read
    // continues.
    std::size_t in_piece = 0;  // bytes of the last piece so far
    if (pieces != nullptr) pieces->clear();
    return Read(path, size, error, [&](const unsigned char* p, std::size_t n) {
      *crc = calcCRC32C(p, n, *crc);
      while (pieces != nullptr && n > 0) {
        // A piece is begun only when there is a byte for it. So a file of exactly 65536 bytes gets
        // two CRCs and an empty one none, the same count that ParsePieces expects.
        if (in_piece == 0) pieces->push_back(0);
        const std::size_t take = std::min(n, gxdFPTRPieceSize - in_piece);
        // The CRC so far goes back in as the start value, so the result does not depend on how the
        // reads cut the piece.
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

// Always eight lower-case digits with leading zeros, the only form ParseCrc accepts.
std::string Hex(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof(buf), "%08" PRIx32, v);
  return buf;
}

// A whole decimal or hexadecimal number, nothing else.
bool ParseNumber(const std::string& s, int base, std::uint64_t most, std::uint64_t* value) {
  // Sixteen digits cannot overflow 64 bits in either base, so the comparison with `most` below
  // sees the true value.
  if (s.empty() || s.size() > 16) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (v > most) return false;
  }
  *value = v;
  return true;
}

bool ParseCrc(const std::string& s, std::uint32_t* crc) {
  std::uint64_t v = 0;
  if (s.size() != 8 || !ParseNumber(s, 16, UINT32_MAX, &v)) return false;
  *crc = static_cast<std::uint32_t>(v);
  return true;
}

// Splits at each single space and keeps empty words: a doubled space gives an extra word, which
// upsets the word counts Parse tests. An empty line gives one empty word, so w[0] exists for any
// line.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at <= line.size()) {
    size_t space = line.find(' ', at);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

bool IsDatabaseFile(const std::string& name) {
  ClassificationDatabase which;
  return DatabaseOfFile(name, &which);
}

// The manifest's version from its first line, or 0 for none.
int Version(const std::string& line) {
  const size_t n = std::strlen(kMagic);
  std::uint64_t version = 0;
  // substr(n) is reached only once the prefix has matched, so n is never past the end of the line.
  // A version above kVersion is returned as it stands, and Parse then reads it by the rules for
  // lines it does not know.
  if (line.compare(0, n, kMagic) != 0 || !ParseNumber(line.substr(n), 10, 999, &version)) return 0;
  return static_cast<int>(version);
}

}  // namespace

bool ClassificationManifest::MeasureFile(const std::string& dir, const std::string& name,
                                         Entry* entry, std::string* error) {
  PieceReader reader;
  entry->name = name;
  return reader.Checksum(dir + name, &entry->size, &entry->crc, &entry->pieces, error);
}

bool ClassificationManifest::Measure(const std::string& dir, const Edition& edition,
                                     std::string* error) {
  edition_ = edition;
  // A line break in the name would end the "edition" line early and turn the rest into a line of
  // its own. The cast keeps bytes from 0x80 up, negative where char is signed, from being taken
  // for control characters.
  for (char& c : edition_.name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  transition_ = TransitionKey();
  return MeasureDatabases(dir, kEditionFolder, error);
}

bool ClassificationManifest::Measure(const std::string& dir, const TransitionKey& transition,
                                     std::string* error) {
  // The other kind's field is reset, so that an object used before for an edition does not still
  // name it.
  edition_ = Edition();
  transition_ = transition;
  return MeasureDatabases(dir, kTransitionFolder, error);
}

bool ClassificationManifest::MeasureDatabases(const std::string& dir, CatalogueFolder folder,
                                              std::string* error) {
  folder_ = folder;
  entries_.clear();
  for (ClassificationDatabase which : CatalogueDatabases(folder)) {
    const CatalogueEntry& db = CatalogueEntryOf(which);
    // Only the data file decides whether an optional database is there; if it is and its index
    // file is missing, measuring fails instead of leaving half a database in the manifest.
    if (!db.always && !gxdFPTRExists((dir + db.data_file).c_str())) continue;
    for (const char* name : {db.data_file, db.index_file}) {
      Entry e;
      if (!MeasureFile(dir, name, &e, error)) return false;
      entries_.push_back(e);
    }
  }
  return true;
}

bool ClassificationManifest::Remeasure(const std::string& dir, const std::string& name,
                                       std::string* error) {
  // Measured into a local first, so that a failed read leaves the old entry as it was.
  Entry measured;
  if (!MeasureFile(dir, name, &measured, error)) return false;
  Entry* e = EntryOf(name);
  if (e != nullptr) {
    *e = measured;
  } else {
    entries_.push_back(measured);
  }
  return true;
}

bool ClassificationManifest::Write(const std::string& path, std::string* error) const {
  std::string text = kMagic + std::to_string(kVersion) + "\n";
  if (folder_ == kTransitionFolder) {
    text += kTransitionWord + TransitionKeyText(transition_) + "\n";
  } else {
    // This has to be the second line, the only place where Parse takes an edition's name.
    text += "edition " + edition_.name + "\n";
    if (edition_.key.known()) text += "edition-key " + EditionKeyText(edition_.key) + "\n";
  }
  for (const Entry& e : entries_) {
    text += "file " + e.name + " " + std::to_string(e.size) + " crc32c " + Hex(e.crc) + "\n";
    // An empty file gets a "pieces" line with no CRCs, which ParsePieces accepts as a count of 0.
    text += "pieces " + e.name + " " + std::to_string(gxdFPTRPieceSize);
    for (std::uint32_t crc : e.pieces) text += " " + Hex(crc);
    text += "\n";
  }
  // The right side is worked out before anything is appended, so the CRC covers the text up to and
  // including the line break before "end". Parse computes it over the same bytes.
  text += kEndLine + Hex(calcCRC32C(text.data(), text.size())) + "\n";
  if (gxdFPTRWriteFile(path.c_str(), text.data(), text.size()) == 0) return true;
  *error = path + ": cannot be written (" + Reason(errno) + ")";
  return false;
}

ClassificationManifest::Check ClassificationManifest::Read(const std::string& dir,
                                                           std::string* error) {
  std::string path = dir + kFileName;
  if (!gxdFPTRExists(path.c_str())) return kNoManifest;
  std::string text, problem;
  std::int64_t size = 0;
  PieceReader reader;
  bool read = reader.Read(path, &size, error, [&text](const unsigned char* p, std::size_t n) {
    text.append(reinterpret_cast<const char*>(p), n);
    // Stops the scan soon after the limit is passed, so a huge file is never held in memory.
    // Stopping is not a read error, hence the second test of the size below.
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
  edition_ = Edition();
  folder_ = kEditionFolder;
  transition_ = TransitionKey();
  entries_.clear();
  int version = 0;
  bool ended = false;
  size_t at = 0;
  for (int line = 1; at < text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      *problem = "line " + std::to_string(line) + " is cut off";
      return false;
    }
    const std::string s = text.substr(at, end - at);
    const size_t line_start = at;
    at = end + 1;
    const std::vector<std::string> w = Words(s);
    // Lines a newer version adds are passed over where the end line keeps
    // the whole from damage.
    bool ok = version >= kFirstEndVersion;
    // Tested before all else: the end line's CRC does not cover what follows it, so nothing may
    // follow.
    if (ended) {
      ok = false;
    } else if (line == 1) {
      version = Version(s);
      ok = version >= 1;
    } else if (line == 2 && s.compare(0, 8, "edition ") == 0) {
      edition_.name = s.substr(8);
      ok = true;
    } else if (w[0] == "transition" && version >= 3) {
      // The first "transition" line changes folder_, so a second one fails the comparison and is
      // refused.
      ok = w.size() == 2 && folder_ == kEditionFolder && ParseTransitionKey(w[1], &transition_);
      folder_ = kTransitionFolder;
    } else if (w[0] == "edition-key" && version >= 3) {
      // "edition-key" and its space are 12 characters. Two words prove that the space is there;
      // without it substr(12) would start past the end and throw.
      ok = w.size() >= 2 && ParseEditionKey(s.substr(12), &edition_.key);
    } else if (w[0] == "file" && w.size() == 5 && w[3] == "crc32c") {
      Entry e;
      std::uint64_t size = 0;
      e.name = w[1];
      const bool known = IsDatabaseFile(e.name);
      // A repeated known file is refused in any version. A file of an unknown database must still
      // have a proper size and CRC, but is not kept.
      const bool sound = ParseNumber(w[2], 10, INT64_MAX, &size) && ParseCrc(w[4], &e.crc) &&
                         EntryOf(e.name) == nullptr;
      e.size = static_cast<std::int64_t>(size);
      if (known && sound) entries_.push_back(e);
      ok = sound && (known || version >= kFirstEndVersion);
    } else if (w[0] == "pieces" && version >= 2) {
      // The size needed to count the pieces may come on a later line, so the words are only put
      // aside here. Those of unknown files are dropped.
      if (IsDatabaseFile(w.size() > 1 ? w[1] : "")) pieces_lines.push_back(w);
      ok = true;
    } else if (s.compare(0, std::strlen(kEndLine), kEndLine) == 0 && version >= kFirstEndVersion) {
      std::uint32_t crc = 0;
      ok = ParseCrc(s.substr(std::strlen(kEndLine)), &crc) &&
           crc == calcCRC32C(text.data(), line_start);
      if (!ok) {
        *problem = "its checksum is not that of its lines";
        return false;
      }
      ended = true;
    }
    if (!ok) {
      *problem = "line " + std::to_string(line) + " is not understood";
      return false;
    }
  }
  // A text cut exactly at a line break has no broken line to show for it; the missing end line
  // gives it away.
  if (version >= kFirstEndVersion && !ended) {
    *problem = "it has no end line";
    return false;
  }
  // Year 0 means that no key line gave one, as in the older forms, so it is taken from the name.
  if (edition_.key.year == 0) edition_.key.year = YearOfEditionName(edition_.name);
  if (!NamesWholeDatabases(problem)) return false;
  for (const std::vector<std::string>& w : pieces_lines) {
    if (!ParsePieces(w)) {
      *problem = "the pieces of " + w[1] + " are not understood";
      return false;
    }
  }
  for (const Entry& e : entries_) {
    // Without this a file that lost its "pieces" line would pass here, and VouchFor would later
    // have nothing to give for it.
    if (version >= 2 && e.pieces.empty() && e.size > 0) {
      *problem = "it gives no pieces of " + e.name;
      return false;
    }
  }
  return true;
}

bool ClassificationManifest::NamesWholeDatabases(std::string* problem) const {
  for (ClassificationDatabase which : CatalogueDatabases(folder_)) {
    const CatalogueEntry& db = CatalogueEntryOf(which);
    const bool data = EntryOf(db.data_file) != nullptr;
    const bool index = EntryOf(db.index_file) != nullptr;
    // Both files named is right, and neither is right for an optional database. Otherwise the
    // message names the index file if the data file is there, else the data file.
    if (data && index) continue;
    if (!data && !index && !db.always) continue;
    *problem = std::string("it does not name ") + (data ? db.index_file : db.data_file);
    return false;
  }
  return true;
}

bool ClassificationManifest::ParsePieces(const std::vector<std::string>& w) {
  // The piece size must be the one this program reads with, or the CRCs could not be matched to
  // its pieces.
  if (w.size() < 3 || w[2] != std::to_string(gxdFPTRPieceSize)) return false;
  Entry* e = EntryOf(w[1]);
  if (e == nullptr) return false;
  const std::int64_t piece = static_cast<std::int64_t>(gxdFPTRPieceSize);
  // Rounded up for a shorter last piece: 21539 bytes make (21539 + 32767) / 32768 = 1 piece,
  // 1480211 bytes make 46.
  const std::int64_t count = (e->size + piece - 1) / piece;
  // Once, and one CRC for each piece.
  if (!e->pieces.empty() || static_cast<std::int64_t>(w.size()) - 3 != count) return false;
  for (size_t i = 3; i < w.size(); ++i) {
    std::uint32_t crc = 0;
    if (!ParseCrc(w[i], &crc)) return false;
    e->pieces.push_back(crc);
  }
  return true;
}

// The pointer reaches into entries_ and is no longer valid once an entry is added or the list is
// cleared.
const ClassificationManifest::Entry* ClassificationManifest::EntryOf(const std::string& name) const {
  for (const Entry& e : entries_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

ClassificationManifest::Entry* ClassificationManifest::EntryOf(const std::string& name) {
  for (Entry& e : entries_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

bool ClassificationManifest::Names(ClassificationDatabase which) const {
  // The data file is enough to ask for: Measure adds both files of a database, and Parse refuses a
  // manifest with only one.
  return EntryOf(DataFileName(which)) != nullptr;
}

std::string ClassificationManifest::ChangedSinceImport(const std::string& path) {
  return path + ": changed since the import, or left from another import (its checksum is not "
                "the one in the import's manifest)";
}

ClassificationManifest::Check ClassificationManifest::VerifyFile(const std::string& dir,
                                                                 const std::string& name,
                                                                 bool whole,
                                                                 std::string* error) const {
  const Entry* e = EntryOf(name);
  if (e == nullptr) return kNoManifest;
  const std::string path = dir + name;
  const std::int64_t size = gxdFPTRFileSize(path.c_str());
  // The size comes first because it needs no reading. A missing file shows as a negative size,
  // which no entry has.
  if (size != e->size) {
    *error = path + (size < 0 ? ": missing; the import's manifest names it"
                              : ": changed since the import (" + std::to_string(size) +
                                    " bytes, the import's manifest says " +
                                    std::to_string(e->size) + ")");
    return kDamaged;
  }
  // Content changed at the same length goes unnoticed here; finding it takes `whole`, or the piece
  // checks set up through VouchFor.
  if (!whole) return kWhole;
  PieceReader reader;
  std::int64_t read_size = 0;
  std::uint32_t crc = 0;
  if (!reader.Checksum(path, &read_size, &crc, nullptr, error)) return kDamaged;
  // The size is compared again with the bytes really read, as the file may have changed since its
  // size was asked.
  if (read_size != e->size || crc != e->crc) {
    *error = ChangedSinceImport(path);
    return kDamaged;
  }
  return kWhole;
}

bool ClassificationManifest::VouchFor(const std::string& name, gxdFileVouch* vouch) const {
  const Entry* e = EntryOf(name);
  // An empty file has no pieces and still gets a vouch, with a count of 0.
  if (e == nullptr || (e->pieces.empty() && e->size > 0)) return false;
  vouch->size = e->size;
  // Points into the entry's own vector, so measuring or reading into this manifest again while the
  // vouch is in use would leave it dangling.
  vouch->crcs = e->pieces.data();
  vouch->count = e->pieces.size();
  vouch->broken = 0;
  return true;
}
