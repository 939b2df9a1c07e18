#include "tools/classificationsource.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/gxdfptr.h"

namespace {

// No classification file comes near this (the largest code files have a
// few megabytes); a larger entry is not one of ours.
const size_t kMaxFileSize = 64u << 20;
// What a source's archives may unpack together: the archives inside a year
// archive and the three files. Editions' archives unpack to a few
// megabytes each, with their PDFs to a few dozen.
const size_t kMaxUnpackedTotal = 256u << 20;
// A folder as unpacked from the archive keeps the files one level down.
const int kMaxFolderDepth = 3;

// By SourceFileKind, for messages.
const char* const kKindNames[] = {"chapter", "group", "code", "index", "Umsteiger", "code list"};

std::string Lower(const std::string& s) {
  std::string l = s;
  for (char& c : l) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return l;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a path or archive entry name, "" for none.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool EndsWith(const std::string& s, const char* suffix) {
  std::string l = Lower(s);
  size_t n = std::char_traits<char>::length(suffix);
  return l.size() >= n && l.compare(l.size() - n, n, suffix) == 0;
}

bool IsTransitionYear(int year) {
  return year >= kFirstTransitionYear && year <= kLastTransitionYear;
}

// The years a name tells, in order: each run of four digits that is a year
// of the editions, and each run of eight that is two such years side by
// side ("umsteiger20072008"; not a date such as "20221206").
std::vector<int> YearsOfName(const std::string& name) {
  std::vector<int> years;
  for (size_t i = 0; i < name.size();) {
    size_t j = i;
    while (j < name.size() && name[j] >= '0' && name[j] <= '9') ++j;
    const std::string digits = name.substr(i, j - i);
    if (digits.size() == 4 && IsTransitionYear(std::stoi(digits))) {
      years.push_back(std::stoi(digits));
    } else if (digits.size() == 8 && IsTransitionYear(std::stoi(digits.substr(0, 4))) &&
               IsTransitionYear(std::stoi(digits.substr(4)))) {
      years.push_back(std::stoi(digits.substr(0, 4)));
      years.push_back(std::stoi(digits.substr(4)));
    }
    i = j > i ? j : i + 1;
  }
  return years;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TooLarge(const std::string& name, const std::string& size) {
  return name + ": unpacks to " + size + " bytes, far more than any classification file; not read";
}

// Only regular files are read: a named pipe or a device would keep the
// import waiting, or reading, for ever. *st gets what stat(2) tells.
bool IsRegularFile(const std::string& path, struct stat* st, std::string* error) {
  if (stat(path.c_str(), st) != 0) {
    *error = path + ": cannot be opened (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(st->st_mode)) {
    const char* what = S_ISDIR(st->st_mode)    ? "a folder"
                       : S_ISFIFO(st->st_mode) ? "a named pipe"
                                               : "a device";
    *error = path + ": is not a regular file (" + what + "); not read";
    return false;
  }
  return true;
}

// Appends a piece read to the string at context; stops past the largest size.
int Append(void* context, const unsigned char* bytes, std::size_t n) {
  std::string* to = static_cast<std::string*>(context);
  to->append(reinterpret_cast<const char*>(bytes), n);
  return to->size() <= kMaxFileSize ? 1 : 0;
}

// Reads a file on disk through the engine's file layer (and its fault hook).
bool ReadFile(const std::string& path, std::string* bytes, std::string* error) {
  struct stat st;
  if (!IsRegularFile(path, &st, error)) return false;
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
    *error = path + ": file is too large (" + std::to_string(st.st_size) +
             " bytes, far more than any classification file); not read";
    return false;
  }
  bytes->clear();
  bytes->reserve(static_cast<size_t>(st.st_size));
  std::vector<unsigned char> buf(65536);
  std::int64_t size = 0;
  if (gxdFPTRScanFile(path.c_str(), buf.data(), buf.size(), Append, bytes, &size) != 0) {
    const char* reason = errno != 0 ? std::strerror(errno) : "it ends early";
    *error = path + ": cannot be read (" + reason + ")";
    return false;
  }
  if (bytes->size() > kMaxFileSize) {
    *error = path + ": file is too large (grew past " + std::to_string(kMaxFileSize) +
             " bytes while read); not read";
    return false;
  }
  return true;
}

// What the archives of a source unpack to beyond the bound, for messages.
std::string TooMuchTogether(const std::string& where, const std::string& size) {
  return where + ": the archives in it unpack to " + size + " bytes together, more than the " +
         std::to_string(kMaxUnpackedTotal) + " an edition's files ever take; not read";
}

// What an entry says it unpacks to into *size; false when it does not say.
bool DeclaredSize(zip_t* archive, zip_uint64_t entry, zip_uint64_t* size) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, entry, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) return false;
  *size = st.size;
  return true;
}

// An entry of the archive named archive_name, unpacked to at most `most`
// bytes (what the source may still unpack); name is the entry's as messages
// show it. An entry that says it unpacks to more than any classification
// file, or to more than `most`, is refused before anything is unpacked, one
// that unpacks to more than it says as soon as it does.
bool ReadZipEntry(zip_t* archive, const std::string& archive_name, zip_uint64_t entry,
                  const std::string& name, size_t most, std::string* bytes, std::string* error) {
  zip_uint64_t declared = 0;
  const bool says = DeclaredSize(archive, entry, &declared);
  if (says && declared > kMaxFileSize) {
    *error = archive_name + ": " + TooLarge(name, std::to_string(declared));
    return false;
  }
  if (says && declared > most) {
    *error = TooMuchTogether(archive_name, "more than " + std::to_string(kMaxUnpackedTotal));
    return false;
  }
  const size_t limit = says ? static_cast<size_t>(declared) : std::min(kMaxFileSize, most);
  zip_file_t* f = zip_fopen_index(archive, entry, 0);
  if (f == nullptr) {
    *error = archive_name + ": " + name + ": cannot be opened in the archive (" +
             zip_strerror(archive) + ")";
    return false;
  }
  bytes->clear();
  // Room for the size the archive gives at once: growing a string of
  // megabytes step by step copies it and touches fresh memory each time.
  bytes->reserve(limit + 1);
  char buf[65536];
  zip_int64_t n;
  while ((n = zip_fread(f, buf, sizeof(buf))) > 0) {
    bytes->append(buf, static_cast<size_t>(n));
    if (bytes->size() > limit) break;
  }
  const std::string reason = n < 0 ? zip_file_strerror(f) : "";
  zip_fclose(f);
  if (n < 0) {
    *error = archive_name + ": " + name + ": cannot be unpacked from the archive (" + reason + ")";
  } else if (bytes->size() > limit && says) {
    *error = archive_name + ": " + name + ": unpacks to more than the " +
             std::to_string(declared) + " bytes the archive says; not read";
  } else if (bytes->size() > limit && limit == kMaxFileSize) {
    *error = archive_name + ": " + TooLarge(name, "more than " + std::to_string(kMaxFileSize));
  } else if (bytes->size() > limit) {
    *error = TooMuchTogether(archive_name, "more than " + std::to_string(kMaxUnpackedTotal));
  } else {
    return true;
  }
  bytes->clear();
  return false;
}

// The archives opened while a source is searched, an archive inside another
// one read from its bytes; all closed together.
class Archives {
 public:
  Archives() = default;
  Archives(const Archives&) = delete;
  Archives& operator=(const Archives&) = delete;
  ~Archives() {
    for (zip_t* z : zips_) zip_discard(z);
  }

  // The index of the archive, or -1 with *error when it cannot be read as
  // one.
  int OpenFile(const std::string& path, std::string* error) {
    struct stat st;
    if (!IsRegularFile(path, &st, error)) return -1;
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (z == nullptr) {
      zip_error_t reason;
      zip_error_init_with_code(&reason, code);
      *error = path + ": not a readable ZIP archive (" + zip_error_strerror(&reason) + ")";
      zip_error_fini(&reason);
    }
    return Keep(z, path);
  }

  // An archive inside another one, as messages name it; -1 with *error
  // when it cannot be read as one.
  int OpenBytes(std::string bytes, const std::string& name, std::string* error) {
    bytes_.push_back(std::move(bytes));
    const std::string& b = bytes_.back();
    zip_error_t reason;
    zip_error_init(&reason);
    zip_source_t* source = zip_source_buffer_create(b.data(), b.size(), 0, &reason);
    zip_t* z = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &reason) : nullptr;
    if (z == nullptr) {
      zip_source_free(source);
      *error = name + ": not a readable ZIP archive (" + zip_error_strerror(&reason) + ")";
    }
    zip_error_fini(&reason);
    return Keep(z, name);
  }

  zip_t* At(int i) const { return zips_[i]; }

  // Unpacks an entry of archive i; all the entries unpacked together stay
  // within the bound.
  bool ReadEntry(int i, zip_uint64_t entry, const std::string& name, std::string* bytes,
                 std::string* error) {
    if (!ReadZipEntry(zips_[i], names_[i], entry, name, unpack_left_, bytes, error)) return false;
    unpack_left_ -= bytes->size();
    return true;
  }

  // What entries of the archives may still unpack to.
  size_t UnpackLeft() const { return unpack_left_; }

 private:
  int Keep(zip_t* z, const std::string& name) {
    if (z == nullptr) return -1;
    zips_.push_back(z);
    names_.push_back(name);
    return static_cast<int>(zips_.size()) - 1;
  }

  std::vector<zip_t*> zips_;
  std::vector<std::string> names_;
  std::deque<std::string> bytes_;  // stay put while their archives are open
  size_t unpack_left_ = kMaxUnpackedTotal;
};

// A classification file met while a source is searched.
struct Candidate {
  std::string name;   // as messages show it
  int archive = -1;   // index into Archives; -1: name is a path on disk
  zip_uint64_t entry = 0;
};

// The kinds of file an edition's source holds, and a transition's.
const std::vector<SourceFileKind> kEditionKinds = {kChapterFile, kGroupFile, kCodeFile};
const std::vector<SourceFileKind> kTransitionKinds = {kUmsteigerFile};
const std::vector<SourceFileKind> kIndexKinds = {kAlphabeticalIndexFile};

// What a search met: the files by kind, and the archives that may hold
// them instead.
struct Found {
  std::vector<Candidate> files[kOtherFile];
  std::vector<Candidate> archives;      // archives among the other files
  std::vector<std::string> unreadable;  // why each archive inside could not be read

  bool HasAny(const std::vector<SourceFileKind>& kinds) const {
    for (SourceFileKind kind : kinds) {
      if (!files[kind].empty()) return true;
    }
    return false;
  }
};

void Note(const Candidate& c, Found* found) {
  SourceFileKind kind = ClassifySourceFileName(c.name);
  if (kind != kOtherFile) found->files[kind].push_back(c);
}

void ScanFolder(const std::string& dir, int depth, Found* found) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    std::string path = dir + "/" + name;
    if (IsDirectory(path)) {
      if (depth + 1 < kMaxFolderDepth) ScanFolder(path, depth + 1, found);
    } else {
      Candidate c;
      c.name = path;
      if (EndsWith(name, ".zip")) {
        found->archives.push_back(c);
      } else {
        Note(c, found);
      }
    }
  }
  closedir(d);
}

// Notes the files of archive `index`; names shown as prefix + entry name.
void ScanArchive(const Archives& archives, int index, const std::string& prefix,
                 Found* found) {
  zip_t* z = archives.At(index);
  zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) continue;
    std::string base = BaseName(name);
    // Folders, and the hidden files some packers add beside each file.
    if (base.empty() || base[0] == '.') continue;
    Candidate c;
    c.name = prefix + name;
    c.archive = index;
    c.entry = static_cast<zip_uint64_t>(i);
    if (EndsWith(base, ".zip")) {
      found->archives.push_back(c);
    } else {
      Note(c, found);
    }
  }
}

// An edition published inside a year archive: when a source holds no
// classification file of its own, the archives in it are searched, one
// level deep. Those inside the source's archive are unpacked into memory:
// what they say they unpack to together is bounded before the first is.
// False with *error when they say more.
bool ScanInnerArchives(Archives& archives, const std::string& where, Found* found,
                       std::string* error) {
  std::vector<Candidate> inner;
  inner.swap(found->archives);  // not searched deeper
  zip_uint64_t together = 0;
  for (const Candidate& c : inner) {
    zip_uint64_t size = kMaxFileSize;
    if (c.archive >= 0 && DeclaredSize(archives.At(c.archive), c.entry, &size)) {
      size = std::min<zip_uint64_t>(size, kMaxFileSize + 1);
    }
    if (c.archive >= 0) together += size;
  }
  if (together > archives.UnpackLeft()) {
    *error = TooMuchTogether(where, std::to_string(together));
    return false;
  }
  for (const Candidate& c : inner) {
    int index = -1;
    std::string bytes, why;
    if (c.archive < 0) {
      index = archives.OpenFile(c.name, &why);
    } else if (archives.ReadEntry(c.archive, c.entry, c.name, &bytes, &why)) {
      index = archives.OpenBytes(std::move(bytes), c.name, &why);
    }
    if (index < 0) {
      found->unreadable.push_back(why);
    } else {
      ScanArchive(archives, index, c.name + "/", found);
    }
  }
  found->archives.clear();
  return true;
}

std::string List(const std::vector<Candidate>& files) {
  std::string list;
  for (size_t i = 0; i < files.size(); ++i) list += (i > 0 ? ", " : "") + files[i].name;
  return list;
}

// Exactly one file of each kind, or an error naming what is wrong: files
// missing, or found more than once (in one folder, or in the folders or
// archives of several editions).
bool PickOne(const Found& found, const std::string& where,
             const std::vector<SourceFileKind>& kinds, Candidate picked[], std::string* error) {
  for (size_t i = 0; i < kinds.size(); ++i) {
    const SourceFileKind k = kinds[i];
    const std::vector<Candidate>& files = found.files[k];
    if (files.empty()) {
      *error = where + ": no " + kKindNames[k] + " file found";
      for (size_t i = 0; i < found.unreadable.size(); ++i) {
        *error += (i == 0 ? " (" : "; ") + found.unreadable[i];
      }
      if (!found.unreadable.empty()) *error += ")";
      return false;
    }
    if (files.size() > 1) {
      bool one_place = true;
      for (const Candidate& c : files) {
        one_place = one_place && FolderOf(c.name) == FolderOf(files[0].name);
      }
      *error = where + ": more than one " + kKindNames[k] + " file: " + List(files);
      if (!one_place) {
        *error +=
            "; it holds more than one edition: name the archive or folder of one, "
            "or its three files with --chapters, --groups and --codes";
      }
      return false;
    }
    picked[i] = files[0];
  }
  return true;
}

bool ReadPicked(Archives& archives, const Candidate& c, SourceFile* file,
                std::string* error) {
  file->name = c.name;
  if (c.archive < 0) return ReadFile(c.name, &file->bytes, error);
  return archives.ReadEntry(c.archive, c.entry, c.name, &file->bytes, error);
}

// Notes the files of the folder or archive at path, and where it holds
// none of `kinds`, those of the archives in it.
bool ScanSource(const std::string& path, const std::vector<SourceFileKind>& kinds,
                Archives* archives, Found* found, std::string* error) {
  if (IsDirectory(path)) {
    ScanFolder(path, 0, found);
  } else {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      *error = path + ": no such file or folder";
      return false;
    }
    int archive = archives->OpenFile(path, error);
    if (archive < 0) return false;
    ScanArchive(*archives, archive, "", found);
  }
  return found->HasAny(kinds) || ScanInnerArchives(*archives, path, found, error);
}

// Whether path is a regular file that begins as a ZIP archive does (a named
// pipe is not opened: it could block).
bool IsZipFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char magic[4] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const size_t n = std::fread(magic, 1, sizeof(magic), f);
  std::fclose(f);
  return n == sizeof(magic) && std::string(magic, 4) == std::string("PK\x03\x04", 4);
}

}  // namespace

SourceFileKind ClassifySourceFileName(const std::string& name) {
  std::string base = Lower(BaseName(name));
  if (base.size() < 4 || base.compare(base.size() - 4, 4, ".txt") != 0) {
    return kOtherFile;
  }
  // Before the edition's names: an index name could hold one of them. A
  // description beside the index ("..._liesmich...") is not the index.
  if (base.find("alpha_edv") != std::string::npos) {
    return base.find("liesmich") == std::string::npos ? kAlphabeticalIndexFile : kOtherFile;
  }
  if (base.find("kapitel") != std::string::npos) return kChapterFile;
  if (base.find("gruppen") != std::string::npos) return kGroupFile;
  if (base.find("kodes") != std::string::npos ||
      base.find("codes") != std::string::npos) {
    return kCodeFile;
  }
  if (base.find("umsteiger") != std::string::npos) return kUmsteigerFile;
  if (base.compare(0, 5, "icd10") == 0 && base.find("liesmich") == std::string::npos &&
      YearsOfName(base.substr(5)).size() == 1) {
    return kCodeListFile;
  }
  return kOtherFile;
}

bool LoadClassificationSource(const std::string& path,
                              ClassificationSource* source,
                              std::string* error) {
  Archives archives;
  Found found;
  Candidate picked[3];
  return ScanSource(path, kEditionKinds, &archives, &found, error) &&
         PickOne(found, path, kEditionKinds, picked, error) &&
         ReadPicked(archives, picked[0], &source->chapters, error) &&
         ReadPicked(archives, picked[1], &source->groups, error) &&
         ReadPicked(archives, picked[2], &source->codes, error);
}

bool NamesAlphabeticalIndex(const std::string& path) {
  if (!IsDirectory(path) && !IsZipFile(path)) {
    return ClassifySourceFileName(path) == kAlphabeticalIndexFile;
  }
  // The archives in it are searched for an edition too: a folder that holds
  // an edition's archive beside the index is the edition's.
  Archives archives;
  Found found;
  std::string ignored;
  return ScanSource(path, kEditionKinds, &archives, &found, &ignored) &&
         !found.files[kAlphabeticalIndexFile].empty() && found.files[kCodeFile].empty();
}

bool LoadAlphabeticalIndexSource(const std::string& path, SourceFile* file, std::string* error) {
  if (!IsDirectory(path) && !IsZipFile(path)) {
    file->name = path;
    return ReadFile(path, &file->bytes, error);
  }
  Archives archives;
  Found found;
  if (!ScanSource(path, kIndexKinds, &archives, &found, error)) return false;
  const std::vector<Candidate>& indexes = found.files[kAlphabeticalIndexFile];
  if (indexes.size() != 1) {
    *error = path + (indexes.empty() ? ": no alphabetical index found"
                                     : ": more than one alphabetical index: " + List(indexes));
    return false;
  }
  return ReadPicked(archives, indexes[0], file, error);
}

bool LoadClassificationFiles(const std::string& chapters,
                             const std::string& groups,
                             const std::string& codes,
                             ClassificationSource* source,
                             std::string* error) {
  source->chapters.name = chapters;
  source->groups.name = groups;
  source->codes.name = codes;
  return ReadFile(chapters, &source->chapters.bytes, error) &&
         ReadFile(groups, &source->groups.bytes, error) &&
         ReadFile(codes, &source->codes.bytes, error);
}

namespace {

bool IsFileDate(const std::string& digits) {
  if (digits.size() != 8 || digits.compare(0, 2, "20") != 0) return false;
  const int month = std::stoi(digits.substr(4, 2));
  const int day = std::stoi(digits.substr(6, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The key that the component name[begin, end) of a path tells.
EditionKey KeyOfComponent(const std::string& name, size_t begin, size_t end) {
  EditionKey key;
  for (size_t i = begin; i < end;) {
    size_t j = i;
    while (j < end && name[j] >= '0' && name[j] <= '9') ++j;
    const std::string digits = name.substr(i, j - i);
    if (digits.size() == 4 && key.year == 0) {
      const int year = std::stoi(digits);
      if (year >= 2004 && year <= 2099) key.year = year;
    } else if (key.date.empty() && IsFileDate(digits)) {
      key.date = digits;
    }
    i = j > i ? j : i + 1;
  }
  if (key.year == 0) key.date.clear();
  return key;
}

}  // namespace

EditionKey EditionKeyFromName(const std::string& name) {
  size_t end = name.size();
  while (end > 0) {
    size_t begin = name.rfind('/', end - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    const EditionKey key = KeyOfComponent(name, begin, end);
    if (key.known()) return key;
    end = begin == 0 ? 0 : begin - 1;
  }
  return EditionKey();
}

EditionKey EditionKeyOfSource(const ClassificationSource& source, const std::string& from) {
  const EditionKey key = EditionKeyFromName(source.codes.name);
  return key.known() ? key : EditionKeyFromName(from);
}

namespace {

// The pair of two different years, the older first; unknown otherwise.
TransitionKey KeyOfYears(int a, int b) {
  TransitionKey key;
  if (a == b) return key;
  key.from = a < b ? a : b;
  key.to = a < b ? b : a;
  return key;
}

// The last two different years of a name, or, with `one_will_do`, a single
// year as the newer edition's.
TransitionKey KeyOfName(const std::string& name, bool one_will_do) {
  std::vector<int> years = YearsOfName(name);
  for (size_t i = years.size(); i-- > 1;) {
    if (years[i - 1] != years[i]) return KeyOfYears(years[i - 1], years[i]);
  }
  if (one_will_do && !years.empty() && IsTransitionYear(years.back() - 1)) {
    return KeyOfYears(years.back() - 1, years.back());
  }
  return TransitionKey();
}

// The years the folders of a path tell, inside out.
TransitionKey KeyOfFolders(const std::string& path) {
  TransitionKey key;
  for (std::string folder = FolderOf(path); !key.known() && !folder.empty();
       folder = FolderOf(folder)) {
    key = KeyOfName(BaseName(folder), true);
  }
  return key;
}

// The years of a transition read from `from` by the names of its files, as
// LoadTransitionSource says.
TransitionKey TransitionKeyOfSource(const TransitionSource& source, const std::string& from) {
  if (!source.older_codes.name.empty()) {
    const std::vector<int> a = YearsOfName(BaseName(source.older_codes.name).substr(5));
    const std::vector<int> b = YearsOfName(BaseName(source.newer_codes.name).substr(5));
    if (a.size() == 1 && b.size() == 1 && a[0] != b[0]) return KeyOfYears(a[0], b[0]);
  }
  TransitionKey key = KeyOfName(BaseName(source.umsteiger.name), false);
  if (!key.known()) key = KeyOfFolders(source.umsteiger.name);
  // The names of archive entries leave out the archive the source is.
  if (!key.known() && from != source.umsteiger.name) key = KeyOfName(BaseName(from), true);
  if (!key.known()) key = KeyOfFolders(from);
  return key;
}

// The two code lists, the older first by the years their names tell.
bool PickCodeLists(const Found& found, const std::string& where, Candidate lists[2],
                   std::string* error) {
  const std::vector<Candidate>& files = found.files[kCodeListFile];
  if (files.empty()) return true;
  if (files.size() != 2) {
    *error = where + ": " + std::to_string(files.size()) +
             " code lists where a transition has two: " + List(files);
    return false;
  }
  const int a = YearsOfName(BaseName(files[0].name).substr(5))[0];
  const int b = YearsOfName(BaseName(files[1].name).substr(5))[0];
  if (a == b) {
    *error = where + ": both code lists are of " + std::to_string(a) + ": " + List(files);
    return false;
  }
  lists[0] = files[a < b ? 0 : 1];
  lists[1] = files[a < b ? 1 : 0];
  return true;
}

}  // namespace

bool IsTransitionSource(const std::string& path) {
  if (!IsDirectory(path) && ClassifySourceFileName(path) == kUmsteigerFile) return true;
  Archives archives;
  Found found;
  std::string ignored;
  return ScanSource(path, kTransitionKinds, &archives, &found, &ignored) &&
         found.HasAny(kTransitionKinds);
}

bool LoadTransitionSource(const std::string& path, TransitionSource* source, std::string* error) {
  *source = TransitionSource();
  Archives archives;
  Found found;
  if (!IsDirectory(path) && ClassifySourceFileName(path) == kUmsteigerFile) {
    Candidate alone;
    alone.name = path;
    found.files[kUmsteigerFile].push_back(alone);
  } else if (!ScanSource(path, kTransitionKinds, &archives, &found, error)) {
    return false;
  }
  Candidate umsteiger[1], lists[2];
  if (!PickOne(found, path, kTransitionKinds, umsteiger, error) ||
      !PickCodeLists(found, path, lists, error) ||
      !ReadPicked(archives, umsteiger[0], &source->umsteiger, error)) {
    return false;
  }
  if (!lists[0].name.empty() && (!ReadPicked(archives, lists[0], &source->older_codes, error) ||
                                 !ReadPicked(archives, lists[1], &source->newer_codes, error))) {
    return false;
  }
  source->key = TransitionKeyOfSource(*source, path);
  if (!source->key.known()) {
    *error = path + ": the names of its files do not tell the years of the two editions the "
                    "transition joins";
    return false;
  }
  return true;
}
