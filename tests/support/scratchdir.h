// ScratchDir: a fresh folder of its own under the system's temporary folder,
// for the files of one test, removed with everything in it when the object
// goes. A folder that cannot be made ends the test program: the tests would
// otherwise write their files somewhere they do not own.
#ifndef ORDOVIS_TESTS_SUPPORT_SCRATCHDIR_H_
#define ORDOVIS_TESTS_SUPPORT_SCRATCHDIR_H_

#include <string>
#include <vector>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder, without a closing slash.
  const std::string& Path() const { return path_; }
  // The path of the entry name (a file, or a relative path) in the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The names of the entries of a folder (files, folders, links), sorted.
std::vector<std::string> FolderEntries(const std::string& dir);

#endif  // ORDOVIS_TESTS_SUPPORT_SCRATCHDIR_H_
