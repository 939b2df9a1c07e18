/*
 * Rebuilds index files from their data files in a temporary folder and then swaps them in
 * together. Permissions are tested first; then the lock is taken, an interrupted replacement is
 * completed, and the manifest is read, in that order, so that the decision what to rebuild rests
 * on the settled state of the folder. Each new index is loaded, closed, reopened and compared with
 * its data before its measurements enter the manifest. The first failing step ends the work and
 * leaves its message in *error.
 */
#include "core/editionrepair.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "btree/gxbtree.h"
#include "core/catalogueopening.h"
#include "core/classificationmanifest.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "store/pod.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Whether the index of `which` still needs rebuilding and its data file is
// fit to rebuild it from.
bool NeedsRepair(const std::string& dir, const ClassificationManifest& manifest, bool has_manifest,
                 ClassificationDatabase which) {
  if (!Exists(dir + DataFileName(which))) return false;
  // Without a manifest there is nothing to compare an index with, so a missing one is the sole
  // sign that it needs rebuilding.
  if (!has_manifest) return !Exists(dir + IndexFileName(which));
  std::string ignored;
  // A damaged data file rules the repair out: an index built from it would agree with the damage,
  // and the manifest would then be measured to match.
  return manifest.VerifyFile(dir, IndexFileName(which), true, &ignored) ==
             ClassificationManifest::kDamaged &&
         manifest.VerifyFile(dir, DataFileName(which), true, &ignored) ==
             ClassificationManifest::kWhole;
}

// Writes the index of `which` into temp from dir's data file, and checks
// it against the data file.
bool Rebuild(const std::string& dir, const std::string& temp, ClassificationDatabase which,
             std::string* error) {
  const std::string data_file = dir + DataFileName(which);
  const std::string index_file = temp + IndexFileName(which);
  const CatalogueEntry& entry = CatalogueEntryOf(which);
  std::unique_ptr<DatabaseKeyB> key = entry.new_key();
  if (key == nullptr) {
    *error = index_file + ": no memory to rebuild it";
    return false;
  }
  POD data;
  gxDatabaseError err = data.OpenDataFile(data_file.c_str(), gxOpenReadOnly);
  bool ok = err == gxErrNone;
  if (ok) {
    // The inner block ends the tree's life before the data file is closed and both files are
    // opened again for the check.
    gxBtree tree(*key, kClassificationIndexOrder);
    // The records of an import lie in key order: packed as the import packs them.
    tree.PackLoads(true);
    ok = tree.Create(index_file.c_str(), 1, 'E') == gxErrNone &&
         LoadCatalogueKeys(data, which, tree) == 1;
    // Close stands left of the && so that it runs after a failed load as well, and its own failure
    // still counts.
    ok = tree.Close() == gxErrNone && ok;
    int system_error = tree.gxDatabasePtr() != nullptr ? tree.gxDatabasePtr()->SystemError() : 0;
    if (!ok) {
      *error = index_file + ": cannot be rebuilt from " + data_file +
               (system_error != 0 ? std::string(" (") + std::strerror(system_error) + ")" : "");
    }
  } else {
    *error = data_file + ": cannot be read to rebuild its index (" +
             gxDatabaseExceptionMessage(err) + ")";
  }
  data.Close();
  if (!ok) return false;
  // A fresh POD reads the index back from its file, so the check covers what was written and not
  // what the tree held in memory.
  POD check;
  ok = check.Open(data_file.c_str(), index_file.c_str(), *key, kClassificationIndexOrder,
                  gxOpenReadOnly) == gxErrNone &&
       CatalogueIndexComplete(check, which);
  check.Close();
  if (!ok) *error = index_file + ": the rebuilt index does not hold every record of " + data_file;
  return ok;
}

std::string WhoMayRepair(const std::string& dir) {
  return "; it is rebuilt when the browser is started by a user who may write " + dir +
         " and its files, or import the edition again";
}

}  // namespace

bool MayRepairIndexes(const std::string& dir, const std::vector<ClassificationDatabase>& which,
                      std::string* error) {
  if (which.empty()) return true;
  // An empty dir means the current folder; access would fail on an empty path, hence the ".".
  if (access(dir.empty() ? "." : dir.c_str(), W_OK) != 0) {
    *error = dir + IndexFileName(which[0]) + ": lost or damaged, and " + (dir.empty() ? "." : dir) +
             " cannot be written" + WhoMayRepair(dir);
    return false;
  }
  // The rebuild just reads the data files; write permission is asked for as the sign that this
  // user may change the edition.
  for (ClassificationDatabase w : which) {
    const std::string data_file = dir + DataFileName(w);
    if (access(data_file.c_str(), W_OK) != 0) {
      *error = dir + IndexFileName(w) + ": lost or damaged, and " + data_file +
               " may not be written" + WhoMayRepair(dir);
      return false;
    }
  }
  return true;
}

bool RepairIndexes(const std::string& dir, const std::vector<ClassificationDatabase>& which,
                   std::vector<ClassificationDatabase>* rebuilt, std::string* error) {
  rebuilt->clear();
  if (which.empty()) return true;
  const std::string lost = dir + IndexFileName(which[0]);
  // Tested before the lock, so a user who may not repair gets the message that says who can.
  if (!MayRepairIndexes(dir, which, error)) return false;
  FolderLock import_lock;
  if (!import_lock.Lock(dir + kImportLockName, FolderLock::kExclusive, error)) return false;
  // What a killed import or repair left is put in place first.
  std::string why;
  // This must come before the manifest is read, since completing a replacement can change both the
  // files and the manifest.
  if (!CompleteReplacement(dir, &why)) {
    *error = lost + ": cannot be rebuilt: an interrupted import cannot be completed: " + why;
    return false;
  }
  ClassificationManifest manifest;
  const ClassificationManifest::Check read = manifest.Read(dir, error);
  if (read == ClassificationManifest::kDamaged) return false;
  // A damaged manifest has ended the call above; any other result than whole is treated as a
  // folder without one, and the manifest steps below are skipped.
  const bool has_manifest = read == ClassificationManifest::kWhole;
  std::vector<ClassificationDatabase> needed;
  for (ClassificationDatabase w : which) {
    // Decided again under the lock, because the caller's list may be out of date by now.
    if (NeedsRepair(dir, manifest, has_manifest, w)) needed.push_back(w);
  }
  // Another program did it meanwhile.
  if (needed.empty()) return true;

  std::string pattern = dir + kImportFolderPrefix + "XXXXXX";
  // mkdtemp writes the name it chose over the X characters in pattern. The folder lies inside dir,
  // so the finished files can be renamed into place within one file system.
  if (mkdtemp(&pattern[0]) == nullptr) {
    *error = lost + ": cannot be rebuilt: no temporary folder in " + dir + " (" +
             std::strerror(errno) + ")";
    return false;
  }
  const std::string temp = pattern + "/";
  bool ok = true;
  for (ClassificationDatabase w : needed) {
    // Once ok is false the remaining databases are skipped, which keeps the first failure's
    // message in *error.
    ok = ok && Rebuild(dir, temp, w, error) &&
         (!has_manifest || manifest.Remeasure(temp, IndexFileName(w), error));
  }
  // Written once, after the last index is measured, so that one manifest describes all the new
  // files.
  ok = ok && (!has_manifest ||
              manifest.Write(temp + ClassificationManifest::kFileName, error));
  bool committed = false;
  ok = ok && ReplaceEdition(dir, temp, &committed, error);
  // A folder left in part is removed by the next import or repair.
  std::string ignored;
  // The test is on committed, not on ok: a replacement can fail after its commit, and the
  // temporary folder may then still hold files needed to complete it.
  if (!committed) RemoveImportFolder(temp, &ignored);
  // Filled even when ok is false, since committed indexes count as rebuilt; on the earlier returns
  // the list stays empty.
  if (committed) *rebuilt = needed;
  return ok;
}
