#include "tools/classificationsource.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <vector>

namespace {

// No classification file comes near this; a larger entry is not one of ours.
const size_t kMaxFileSize = 256u << 20;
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

// Collects the names of the classification files met so far, by kind.
struct Found {
  std::vector<std::string> names[3];
};

void Note(const std::string& name, Found* found) {
  SourceFileKind kind = ClassifySourceFileName(name);
  if (kind != kOtherFile) found->names[kind].push_back(name);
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
      Note(path, found);
    }
  }
  closedir(d);
}

// Exactly one file of each kind, or an error naming what is wrong.
bool PickOne(const Found& found, const std::string& where,
             std::string picked[3], std::string* error) {
  for (int k = 0; k < 3; ++k) {
    const std::vector<std::string>& names = found.names[k];
    if (names.empty()) {
      *error = where + ": no " + kKindNames[k] + " file found";
      return false;
    }
    if (names.size() > 1) {
      *error = where + ": more than one " + kKindNames[k] + " file: " +
               names[0] + ", " + names[1];
      return false;
    }
    picked[k] = names[0];
  }
  return true;
}

bool ReadZipEntry(zip_t* archive, const std::string& name, std::string* bytes,
                  std::string* error) {
  zip_file_t* f = zip_fopen(archive, name.c_str(), 0);
  if (f == nullptr) {
    *error = name + ": cannot be opened in the archive";
    return false;
  }
  bytes->clear();
  char buf[65536];
  zip_int64_t n;
  while ((n = zip_fread(f, buf, sizeof(buf))) > 0) {
    bytes->append(buf, static_cast<size_t>(n));
    if (bytes->size() > kMaxFileSize) break;
  }
  zip_fclose(f);
  if (n < 0 || bytes->size() > kMaxFileSize) {
    *error = name + (n < 0 ? ": cannot be unpacked from the archive"
                           : ": file is too large");
    return false;
  }
  return true;
}

bool LoadFromZip(const std::string& path, ClassificationSource* source,
                 std::string* error) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    *error = path + ": not a readable ZIP archive";
    return false;
  }
  Found found;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name != nullptr && name[0] != '\0' &&
        name[std::char_traits<char>::length(name) - 1] != '/') {
      Note(name, &found);
    }
  }
  std::string picked[3];
  SourceFile* files[3] = {&source->chapters, &source->groups, &source->codes};
  bool ok = PickOne(found, path, picked, error);
  for (int k = 0; ok && k < 3; ++k) {
    files[k]->name = picked[k];
    ok = ReadZipEntry(archive, picked[k], &files[k]->bytes, error);
  }
  zip_discard(archive);
  return ok;
}

}  // namespace

SourceFileKind ClassifySourceFileName(const std::string& name) {
  std::string base = Lower(BaseName(name));
  if (base.size() < 4 || base.compare(base.size() - 4, 4, ".txt") != 0) {
    return kOtherFile;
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
  if (!IsDirectory(path)) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      *error = path + ": no such file or folder";
      return false;
    }
    return LoadFromZip(path, source, error);
  }
  Found found;
  ScanFolder(path, 0, &found);
  std::string picked[3];
  if (!PickOne(found, path, picked, error)) return false;
  return LoadClassificationFiles(picked[0], picked[1], picked[2], source,
                                 error);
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
