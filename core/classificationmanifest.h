// ClassificationManifest: what an import vouches for. It names the edition
// and gives the size and CRC-32C of each database file of the catalogue
// (databasecatalogue.h) that the import wrote, and of each 32 KB piece of
// it; the importer writes it beside them as "ordovis.manifest", and the
// browser and the tools check the files against it before and while they
// read them, so that a file changed after the import, or the files of two
// imports mixed, are told from a whole edition.
//
// The manifest is text, one item a line, the files in any order:
//
//   ordovis-manifest 3
//   edition ICD-10-GM 2015
//   edition-key 2015
//   file data1.dat 21539 crc32c 5d0e8a1f
//   pieces data1.dat 32768 9b1f03c2
//   file data1.ndx 5920 crc32c 0c61b7e2
//   pieces data1.ndx 32768 4e0a7d15
//   ... a "file" and a "pieces" line for each file of each database
//   end crc32c 7a3b91c0
//
// "edition-key" gives the edition's key (edition.h; left out when the
// import could not tell the year). A transition's folder has a manifest of
// the same form that names the transition instead of an edition, and the
// files of the transition's databases (databasecatalogue.h):
//
//   ordovis-manifest 3
//   transition 2014-2015
//   file older.dat 1480211 crc32c 1c9e04aa
//   pieces older.dat 32768 ...
//   ... the same for older.ndx, newer.dat and newer.ndx
//   end crc32c 09b2c4d7
// A "pieces" line gives the CRC-32C of each
// piece of 32768 bytes of the file, the last one ending with the file: a
// program that reads a file once, or in part, checks each piece as it reads
// it instead of reading the file twice. The "end" line is last and gives the
// CRC-32C of every byte before it, so that a manifest is whole or known to
// be damaged; a reader therefore passes over lines it does not know and
// files of databases it does not know, which a newer version may write.
// Every database that each edition has must be named, with both files; one
// that older imports lack may be left out, and is then not there (a file of
// it in the folder is not the import's).
//
// Older forms: "ordovis-manifest 2" (the same without "edition-key" and
// "end") and "ordovis-manifest 1" (without "pieces" either: its files are
// checked whole). Having no "end" line, they are read strictly: a line or a
// file they do not name makes them damaged.
//
// A manifest is read as untrusted input: one that is too large, cut off,
// has a repeated line or does not add up is damaged. All file access goes
// through the engine's file layer (and its fault hook). Nothing is printed:
// results and messages are returned.
#ifndef ORDOVIS_CORE_CLASSIFICATIONMANIFEST_H_
#define ORDOVIS_CORE_CLASSIFICATIONMANIFEST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/databasecatalogue.h"
#include "core/edition.h"
#include "engine/gxdfptr.h"

class ClassificationManifest {
 public:
  static const char kFileName[];  // "ordovis.manifest"

  // What reading or checking found.
  enum Check {
    kNoManifest,  // the folder has none (an older import): nothing to check
    kWhole,       // as the manifest says
    kDamaged      // a file, or the manifest, is not as it should be
  };

  struct Entry {
    std::string name;  // "data1.dat", ...
    std::int64_t size = 0;
    std::uint32_t crc = 0;
    std::vector<std::uint32_t> pieces;  // the pieces' CRC-32C; none in the first form
  };

  // Measures the files in dir (with a trailing "/") of every database of
  // the catalogue that each edition has, and of the others whose data file
  // is there, and keeps the edition (its name on one line: other control
  // characters become '?'). Returns false with *error naming the file that
  // cannot be read.
  bool Measure(const std::string& dir, const Edition& edition, std::string* error);
  // The same for the databases of a transition's folder, naming the
  // transition.
  bool Measure(const std::string& dir, const TransitionKey& transition, std::string* error);

  // Measures dir's file `name` again and keeps it in place of its entry (a
  // file rebuilt since the import). False with *error when it cannot be read.
  bool Remeasure(const std::string& dir, const std::string& name, std::string* error);

  // Writes the manifest as the file `path` (not synced). Returns false with
  // *error naming the file and the system's reason.
  bool Write(const std::string& path, std::string* error) const;

  // Reads dir's manifest. kNoManifest when there is none, kWhole when it
  // was read, kDamaged with *error when it cannot be read or is malformed.
  Check Read(const std::string& dir, std::string* error);

  // Whether it names the files of the database.
  bool Names(ClassificationDatabase which) const;

  // Checks dir's file `name` against its entry: its size, and with `whole`
  // its checksum too. kWhole; kDamaged with *error naming the file and
  // saying how (missing, another size, changed); kNoManifest when the
  // manifest does not name it.
  Check VerifyFile(const std::string& dir, const std::string& name, bool whole,
                   std::string* error) const;

  // Fills *vouch with the file's pieces for the engine's file layer
  // (gxdFPTROpen), pointing into this manifest, which must outlive the
  // handles opened with it. False when the manifest gives no pieces of it
  // (the first form, or a file it does not name).
  bool VouchFor(const std::string& name, gxdFileVouch* vouch) const;

  // What a file's content that is not as its manifest says is called (the
  // whole file's checksum or a piece's).
  static std::string ChangedSinceImport(const std::string& path);

  const Edition& edition() const { return edition_; }
  // What the folder holds: an edition (the manifest names no transition),
  // or the transition named.
  CatalogueFolder folder() const { return folder_; }
  const TransitionKey& transition() const { return transition_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  // Measures the databases of the kind of folder into entries_.
  bool MeasureDatabases(const std::string& dir, CatalogueFolder folder, std::string* error);
  bool Parse(const std::string& text, std::string* problem);
  // Parses a "pieces" line's words into the entry of its file.
  bool ParsePieces(const std::vector<std::string>& words);
  // Whether the files named are those of whole databases, each one that
  // every edition has among them.
  bool NamesWholeDatabases(std::string* problem) const;
  const Entry* EntryOf(const std::string& name) const;
  Entry* EntryOf(const std::string& name);
  // Measures dir + name into *entry.
  bool MeasureFile(const std::string& dir, const std::string& name, Entry* entry,
                   std::string* error);

  Edition edition_;
  CatalogueFolder folder_ = kEditionFolder;
  TransitionKey transition_;
  std::vector<Entry> entries_;  // one for each file named, once read
};

#endif  // ORDOVIS_CORE_CLASSIFICATIONMANIFEST_H_
