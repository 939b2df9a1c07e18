#include "core/outcometext.h"

namespace {

const char kImportAgain[] = "Ein erneuter Import der Ausgabe stellt die Daten wieder her.";

// The folder of a path, with its trailing "/"; "" for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool IsFolder(const std::string& path) { return !path.empty() && path.back() == '/'; }

// What happened, without the remedy.
std::string WhatHappened(const DatabaseOutcome& d) {
  const std::string file = d.file.empty() ? "?" : d.file;
  switch (d.cause) {
    case DatabaseOutcome::kUnreadable:
      if (IsFolder(file)) return "Der Ordner " + file + " kann nicht gelesen werden.";
      return "Die Datei " + file + " kann nicht ge\xF6" "ffnet oder gelesen werden.";
    case DatabaseOutcome::kForeign:
      return "Die Datei " + file + " ist keine Datenbank von Ordovis, sondern die Datei eines "
             "anderen Programms.";
    case DatabaseOutcome::kMissing:
      return "Die Datei " + file + " fehlt; der Import der Ausgabe hat sie angelegt.";
    case DatabaseOutcome::kNotAsImported:
      return "Die Datei " + file + " wurde nach dem Import ver\xE4ndert oder stammt aus einem "
             "anderen Import.";
    case DatabaseOutcome::kNotRebuilt:
      return "Der Index " + file + " fehlt oder ist besch\xE4" "digt und konnte nicht neu "
             "aufgebaut werden.";
    case DatabaseOutcome::kRebuiltByOthers:
      return "Der Index " + file + " fehlt oder ist besch\xE4" "digt. Ordovis baut ihn neu auf, "
             "wenn es von einem Benutzer gestartet wird, der den Ordner " + FolderOf(file) +
             " und seine Dateien schreiben darf.";
    case DatabaseOutcome::kDamagedFile:
      break;
  }
  return "Die Datei " + file + " ist besch\xE4" "digt.";
}

}  // namespace

std::string DamageText(const DatabaseOutcome& damage) {
  if (!damage.damaged()) return "";
  return WhatHappened(damage) + "\n" + kImportAgain;
}
