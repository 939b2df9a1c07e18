/*
 * Builds the German message for a damaged database in ISO-8859-1: the cause picks the sentence,
 * and the advice to import again follows on its own line.
 */
#include "core/outcometext.h"

namespace {

const char kImportAgain[] = "Ein erneuter Import der Ausgabe stellt die Daten wieder her.";

// The folder of a path, with its trailing "/"; "" for a bare name.
std::string FolderOf(const std::string& path) {
  // "/d/data5.ndx" gives "/d/".
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Judges by the trailing "/" alone, without asking the file system.
bool IsFolder(const std::string& path) { return !path.empty() && path.back() == '/'; }

// What happened, without the remedy: the file on a line of its own, since a path may be long.
std::string WhatHappened(const DatabaseOutcome& d) {
  const std::string file = d.file.empty() ? "?" : d.file;
  const std::string the_file = "Die Datei " + file + "\n";
  // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
  // and the "d" of "digt" is one. Before an "n", as in "ver\xE4ndert", no split is needed.
  const std::string the_index = "Der Index " + file + "\nfehlt oder ist besch\xE4" "digt";
  switch (d.cause) {
    case DatabaseOutcome::kUnreadable:
      if (IsFolder(file)) return "Der Ordner " + file + "\nkann nicht gelesen werden.";
      return the_file + "kann nicht ge\xF6" "ffnet oder gelesen werden.";
    case DatabaseOutcome::kForeign:
      return the_file + "ist keine Datenbank von Ordovis, sondern die Datei eines anderen Programms.";
    case DatabaseOutcome::kMissing:
      return the_file + "fehlt; der Import der Ausgabe hat sie angelegt.";
    case DatabaseOutcome::kNotAsImported:
      return the_file + "wurde nach dem Import ver\xE4ndert oder stammt aus einem anderen Import.";
    case DatabaseOutcome::kNotRebuilt:
      return the_index + " und konnte nicht neu aufgebaut werden.";
    case DatabaseOutcome::kRebuiltByOthers:
      return the_index + ". Ordovis baut ihn neu auf, wenn es von einem Benutzer gestartet wird,\n"
             "der den Ordner " + FolderOf(file) + " und seine Dateien schreiben darf.";
    // Leaves the switch for the general sentence at the end, which also serves a cause without a
    // case here.
    case DatabaseOutcome::kDamagedFile:
      break;
  }
  return the_file + "ist besch\xE4" "digt.";
}

}  // namespace

std::string DamageText(const DatabaseOutcome& damage) {
  // An outcome without damage gives an empty text, so no advice appears either.
  if (!damage.damaged()) return "";
  return WhatHappened(damage) + "\n" + kImportAgain;
}
