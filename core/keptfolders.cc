/*
 * Turns keys into folder paths and finds the kept folders again by reading their names back into
 * keys. KeptNames picks the candidates, and the two List functions parse, complete and sort them.
 * FindKeptEdition works on such a sorted list and touches no disk. ShownEdition reads only the
 * manifest of the folder itself.
 */
#include "core/keptfolders.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>

#include "core/classificationmanifest.h"
#include "core/editionreplacement.h"

const char kKeptEditionsFolder[] = "editions";
const char kKeptTransitionsFolder[] = "transitions";

namespace {

// The names of the folders in dir + sub that hold a manifest, or the
// journal that puts one in place.
std::vector<std::string> KeptNames(const std::string& dir, const char* sub) {
  std::vector<std::string> names;
  const std::string parent = dir + sub + "/";
  DIR* d = opendir(parent.c_str());
  // A folder that is absent or cannot be opened counts as keeping nothing.
  if (d == nullptr) return names;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Skips "." and ".." along with hidden entries.
    if (name.empty() || name[0] == '.') continue;
    const std::string folder = parent + name + "/";
    if (access((folder + ClassificationManifest::kFileName).c_str(), F_OK) == 0 ||
        access((folder + kReplacementJournalName).c_str(), F_OK) == 0) {
      names.push_back(name);
    }
  }
  closedir(d);
  return names;
}

}  // namespace

std::string KeptEditionDir(const std::string& dir, const EditionKey& key) {
  return dir + kKeptEditionsFolder + "/" + EditionKeyName(key) + "/";
}

std::string KeptTransitionDir(const std::string& dir, const TransitionKey& key) {
  return dir + kKeptTransitionsFolder + "/" + TransitionKeyText(key) + "/";
}

std::vector<KeptEdition> ListKeptEditions(const std::string& dir) {
  std::vector<KeptEdition> kept;
  for (const std::string& name : KeptNames(dir, kKeptEditionsFolder)) {
    KeptEdition e;
    // The name must be exactly what its key is written as, since the path below is built from the
    // key: another spelling would lead to a different folder.
    if (!ParseEditionKeyName(name, &e.key) || EditionKeyName(e.key) != name) continue;
    e.name = EditionOfKey(e.key).name;
    e.dir = KeptEditionDir(dir, e.key);
    kept.push_back(e);
  }
  // readdir promises no order, and FindKeptEdition depends on oldest first.
  std::sort(kept.begin(), kept.end(),
            [](const KeptEdition& a, const KeptEdition& b) { return a.key < b.key; });
  return kept;
}

std::vector<KeptTransition> ListKeptTransitions(const std::string& dir) {
  std::vector<KeptTransition> kept;
  for (const std::string& name : KeptNames(dir, kKeptTransitionsFolder)) {
    KeptTransition t;
    if (!ParseTransitionKey(name, &t.key)) continue;
    t.dir = KeptTransitionDir(dir, t.key);
    kept.push_back(t);
  }
  std::sort(kept.begin(), kept.end(),
            [](const KeptTransition& a, const KeptTransition& b) { return a.key < b.key; });
  return kept;
}

bool FindKeptEdition(const std::vector<KeptEdition>& kept, const std::string& name,
                     KeptEdition* found) {
  EditionKey key;
  if (!ParseEditionKeyName(name, &key)) return false;
  // "2023" has four characters and matches every key of that year; "2023-20221206" matches only
  // its own key. *found is left alone when nothing matches.
  const bool year_alone = name.size() == 4;
  bool any = false;
  for (const KeptEdition& e : kept) {
    if (e.key == key || (year_alone && e.key.year == key.year)) {
      *found = e;  // oldest first: the year's newest is the last
      any = true;
    }
  }
  return any;
}

Edition ShownEdition(const std::string& dir) {
  ClassificationManifest manifest;
  std::string ignored;
  // The reason for a failed read is dropped: callers learn only that the edition is unknown.
  if (manifest.Read(dir, &ignored) != ClassificationManifest::kWhole) return Edition();
  return NamedEdition(manifest.edition());
}
