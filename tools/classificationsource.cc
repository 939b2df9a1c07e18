#include "tools/classificationsource.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// No classification file comes near this (the largest code files have a
// few megabytes); a larger entry is not one of ours.
const size_t kMaxFileSize = 64u << 20;
// A folder as unpacked from the archive keeps the files one level down.
const int kMaxFolderDepth = 3;

const char* const kKindNames[] = {"chapter", "group", "code"};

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

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadFile(const std::string& path, std::string* bytes, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = path + ": cannot be opened";
    return false;
  }
  bytes->clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) {
    bytes->append(buf, n);
    if (bytes->size() > kMaxFileSize) break;
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || bytes->size() > kMaxFileSize) {
    *error = path + (failed ? ": cannot be read" : ": file is too large");
    return false;
  }
  return true;
}

// An entry of the archive named archive_name; name is the entry's as
// messages show it. An entry that says it unpacks to more than any
// classification file is refused before anything is unpacked.
bool ReadZipEntry(zip_t* archive, const std::string& archive_name, zip_uint64_t entry,
                  const std::string& name, std::string* bytes, std::string* error) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, entry, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0 &&
      st.size > kMaxFileSize) {
    *error = archive_name + ": " + name + ": unpacks to " + std::to_string(st.size) +
             " bytes, far more than any classification file; not read";
    return false;
  }
  zip_file_t* f = zip_fopen_index(archive, entry, 0);
  if (f == nullptr) {
    *error = name + ": cannot be opened in the archive";
    return false;
  }
  bytes->clear();
  // Room for the size the archive gives at once: growing a string of
  // megabytes step by step copies it and touches fresh memory each time.
  if ((st.valid & ZIP_STAT_SIZE) != 0) bytes->reserve(static_cast<size_t>(st.size) + 1);
  char buf[65536];
  zip_int64_t n;
  while ((n = zip_fread(f, buf, sizeof(buf))) > 0) {
    bytes->append(buf, static_cast<size_t>(n));
    if (bytes->size() > kMaxFileSize) break;
  }
  zip_fclose(f);
  if (n < 0 || bytes->size() > kMaxFileSize) {
    *error = n < 0 ? name + ": cannot be unpacked from the archive"
                   : archive_name + ": " + name + ": unpacks to more than " +
                         std::to_string(kMaxFileSize) + " bytes, far more than any " +
                         "classification file; not read";
    return false;
  }
  return true;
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

  // The index of the archive, or -1 when it cannot be read as one.
  int OpenFile(const std::string& path) {
    int code = 0;
    return Keep(zip_open(path.c_str(), ZIP_RDONLY, &code), path);
  }

  // An archive inside another one, as messages name it.
  int OpenBytes(std::string bytes, const std::string& name) {
    bytes_.push_back(std::move(bytes));
    const std::string& b = bytes_.back();
    zip_source_t* source = zip_source_buffer_create(b.data(), b.size(), 0, nullptr);
    if (source == nullptr) return -1;
    zip_t* z = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    if (z == nullptr) zip_source_free(source);
    return Keep(z, name);
  }

  zip_t* At(int i) const { return zips_[i]; }

  bool ReadEntry(int i, zip_uint64_t entry, const std::string& name, std::string* bytes,
                 std::string* error) const {
    return ReadZipEntry(zips_[i], names_[i], entry, name, bytes, error);
  }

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
};

// A classification file met while a source is searched.
struct Candidate {
  std::string name;   // as messages show it
  int archive = -1;   // index into Archives; -1: name is a path on disk
  zip_uint64_t entry = 0;
};

// What a search met: the classification files by kind, and the archives
// that may hold them instead.
struct Found {
  std::vector<Candidate> files[3];
  std::vector<Candidate> indexes;       // alphabetical indexes
  std::vector<Candidate> archives;      // archives among the other files
  std::vector<std::string> unreadable;  // archives that could not be read

  bool Empty() const {
    return files[0].empty() && files[1].empty() && files[2].empty();
  }
};

void Note(const Candidate& c, Found* found) {
  SourceFileKind kind = ClassifySourceFileName(c.name);
  if (kind == kChapterFile || kind == kGroupFile || kind == kCodeFile) {
    found->files[kind].push_back(c);
  } else if (kind == kAlphabeticalIndexFile) {
    found->indexes.push_back(c);
  }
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
// level deep.
void ScanInnerArchives(Archives& archives, Found* found) {
  std::vector<Candidate> inner;
  inner.swap(found->archives);  // not searched deeper
  for (const Candidate& c : inner) {
    int index = -1;
    std::string bytes, ignored;
    if (c.archive < 0) {
      index = archives.OpenFile(c.name);
    } else if (archives.ReadEntry(c.archive, c.entry, c.name, &bytes, &ignored)) {
      index = archives.OpenBytes(std::move(bytes), c.name);
    }
    if (index < 0) {
      found->unreadable.push_back(c.name);
    } else {
      ScanArchive(archives, index, c.name + "/", found);
    }
  }
  found->archives.clear();
}

std::string List(const std::vector<Candidate>& files) {
  std::string list;
  for (size_t i = 0; i < files.size(); ++i) list += (i > 0 ? ", " : "") + files[i].name;
  return list;
}

// Exactly one file of each kind, or an error naming what is wrong: files
// missing, or found more than once (in one folder, or in the folders or
// archives of several editions).
bool PickOne(const Found& found, const std::string& where, Candidate picked[3],
             std::string* error) {
  for (int k = 0; k < 3; ++k) {
    const std::vector<Candidate>& files = found.files[k];
    if (files.empty()) {
      *error = where + ": no " + kKindNames[k] + " file found";
      for (size_t i = 0; i < found.unreadable.size(); ++i) {
        *error += (i == 0 ? " (cannot be read as an archive: " : ", ") + found.unreadable[i];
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
    picked[k] = files[0];
  }
  return true;
}

bool ReadPicked(const Archives& archives, const Candidate& c, SourceFile* file,
                std::string* error) {
  file->name = c.name;
  if (c.archive < 0) return ReadFile(c.name, &file->bytes, error);
  return archives.ReadEntry(c.archive, c.entry, c.name, &file->bytes, error);
}

// Notes the files of the folder or archive at path. False with *error when
// path is neither.
bool Scan(const std::string& path, Archives& archives, Found* found, std::string* error) {
  if (IsDirectory(path)) {
    ScanFolder(path, 0, found);
  } else {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      *error = path + ": no such file or folder";
      return false;
    }
    int archive = archives.OpenFile(path);
    if (archive < 0) {
      *error = path + ": not a readable ZIP archive";
      return false;
    }
    ScanArchive(archives, archive, "", found);
  }
  return true;
}

bool IsZipFile(const std::string& path) {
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
  return kOtherFile;
}

bool LoadClassificationSource(const std::string& path,
                              ClassificationSource* source,
                              std::string* error) {
  Archives archives;
  Found found;
  if (!Scan(path, archives, &found, error)) return false;
  if (found.Empty()) ScanInnerArchives(archives, &found);
  Candidate picked[3];
  return PickOne(found, path, picked, error) &&
         ReadPicked(archives, picked[0], &source->chapters, error) &&
         ReadPicked(archives, picked[1], &source->groups, error) &&
         ReadPicked(archives, picked[2], &source->codes, error);
}

bool NamesAlphabeticalIndex(const std::string& path) {
  if (!IsDirectory(path) && !IsZipFile(path)) {
    return ClassifySourceFileName(path) == kAlphabeticalIndexFile;
  }
  Archives archives;
  Found found;
  std::string ignored;
  if (!Scan(path, archives, &found, &ignored)) return false;
  if (found.Empty() && found.indexes.empty()) ScanInnerArchives(archives, &found);
  return !found.indexes.empty() && found.files[kCodeFile].empty();
}

bool LoadAlphabeticalIndexSource(const std::string& path, SourceFile* file, std::string* error) {
  if (!IsDirectory(path) && !IsZipFile(path)) {
    file->name = path;
    return ReadFile(path, &file->bytes, error);
  }
  Archives archives;
  Found found;
  if (!Scan(path, archives, &found, error)) return false;
  if (found.indexes.empty()) ScanInnerArchives(archives, &found);
  if (found.indexes.size() != 1) {
    *error = path + (found.indexes.empty() ? ": no alphabetical index found"
                                           : ": more than one alphabetical index: " +
                                                 List(found.indexes));
    return false;
  }
  return ReadPicked(archives, found.indexes[0], file, error);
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
