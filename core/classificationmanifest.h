// ClassificationManifest: what an import vouches for. It names the edition
// and gives the size and CRC-32C of each of the eight database files; the
// importer writes it beside them as "ordovis.manifest", and the browser and
// the tools check the files against it before they open them, so that a
// file changed after the import, or the files of two imports mixed, are
// told from a whole edition.
//
// The manifest is text, one item a line, the files in any order:
//
//   ordovis-manifest 2
//   edition ICD-10-GM 2015
//   file data1.dat 21539 crc32c 5d0e8a1f
//   pieces data1.dat 32768 9b1f03c2
//   file data1.ndx 10008 crc32c 0c61b7e2
//   pieces data1.ndx 32768 4e0a7d15
//   ... a "file" and a "pieces" line for each of the eight files
//
// A "pieces" line gives the CRC-32C of each piece of 32768 bytes of the
// file, the last one ending with the file: a program that reads a file once,
// or in part, checks each piece as it reads it instead of reading the file
// twice (Vouch). Manifests of the first form ("ordovis-manifest 1") have no
// "pieces" lines; their files are checked whole.
//
// A manifest is read as untrusted input: one that is too large, has an
// unknown or repeated line, or misses one of the eight files is damaged. All
// file access goes through the engine's file layer (and its fault hook).
// Nothing is printed: results and messages are returned.
#ifndef ORDOVIS_CORE_CLASSIFICATIONMANIFEST_H_
#define ORDOVIS_CORE_CLASSIFICATIONMANIFEST_H_

#include <cstdint>
#include <string>
#include <vector>

class ClassificationManifest {
 public:
  static const char kFileName[];  // "ordovis.manifest"

  // The result of checking a folder against its manifest.
  enum Check {
    kNoManifest,  // the folder has none (an older import): nothing to check
    kWhole,       // every file as the manifest says
    kDamaged      // a file, or the manifest, is not as it should be
  };

  struct Entry {
    std::string name;  // "data1.dat", ...
    std::int64_t size = 0;
    std::uint32_t crc = 0;
    std::vector<std::uint32_t> pieces;  // the pieces' CRC-32C; none in the first form
  };

  // Measures the eight files in dir (with a trailing "/") and keeps the
  // edition's name (one line; other control characters become '?').
  // Returns false with *error naming the file that cannot be read.
  bool Measure(const std::string& dir, const std::string& edition, std::string* error);

  // Writes the manifest as the file `path` (not synced). Returns false with
  // *error naming the file and the system's reason.
  bool Write(const std::string& path, std::string* error) const;

  // Reads dir's manifest. kNoManifest when there is none, kWhole when it
  // was read, kDamaged with *error when it cannot be read or is malformed.
  Check Read(const std::string& dir, std::string* error);

  // Checks the files `names` of dir (those a program is about to read; each
  // one of the eight) against this manifest: sizes first, then the checksums.
  // kWhole, or kDamaged with *file the path of the first file found wrong
  // and *error saying how.
  Check Verify(const std::string& dir, const std::vector<std::string>& names, std::string* file,
               std::string* error) const;

  // Read and Verify in one: what a program does before it opens the files
  // `names`. *file is the damaged file (the manifest itself when it is the
  // one).
  static Check CheckFolder(const std::string& dir, const std::vector<std::string>& names,
                           std::string* file, std::string* error);

  // As CheckFolder, for a program about to open the files `names` for
  // reading only: their sizes are checked, and the engine's file layer is
  // given their pieces (gxdFPTRVouch), so that the handles opened next check
  // each piece as it is read; the caller forgets the vouches once the files
  // are open (gxdFPTRForgetVouches). A manifest without pieces is checked as
  // CheckFolder does.
  static Check VouchFolder(const std::string& dir, const std::vector<std::string>& names,
                           std::string* file, std::string* error);

  // What a file's content that is not as its manifest says is called (the
  // whole file's checksum or a piece's).
  static std::string ChangedSinceImport(const std::string& path);

  const std::string& edition() const { return edition_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  bool Parse(const std::string& text, std::string* problem);
  // Read for CheckFolder and VouchFolder: *file is the manifest when it is
  // damaged.
  Check ReadFolder(const std::string& dir, std::string* file, std::string* error);
  // Parses a "pieces" line's words into the entry of its file.
  bool ParsePieces(const std::vector<std::string>& words);
  // The manifest's entries of the files `names`.
  std::vector<const Entry*> EntriesOf(const std::vector<std::string>& names) const;
  // Checks the sizes of the files `checked` in dir: kWhole or kDamaged.
  static Check VerifySizes(const std::string& dir, const std::vector<const Entry*>& checked,
                           std::string* file, std::string* error);

  std::string edition_;
  std::vector<Entry> entries_;  // one for each of the eight files, once read
};

#endif  // ORDOVIS_CORE_CLASSIFICATIONMANIFEST_H_
