// Finds and reads the three text files of one classification edition: the
// chapter, group and code files, inside a folder (searched a few levels
// deep), inside a ZIP archive as published, or named one by one. A folder or
// archive without such files of its own is searched in the ZIP archives it
// holds, one level deep: older editions were also published as a year
// archive that holds the edition's own archives.
//
// Editions name the files differently ("icd10gm2015syst_kapitel.txt",
// "Kapitel.txt", "codes2008.txt", "icd10gmsyst_kodes2010.txt",
// "icd10gm2023syst_kodes_20221206.txt"), so they are recognised by a part of
// their name, without regard to case. Nothing is decoded here: the files
// are handed on as their bytes.
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONSOURCE_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONSOURCE_H_

#include <string>

#include "core/edition.h"

enum SourceFileKind {
  kChapterFile,
  kGroupFile,
  kCodeFile,
  kAlphabeticalIndexFile,
  kUmsteigerFile,  // a transition's links between two editions
  kCodeListFile,   // a transition's list of one edition's codes and titles
  kOtherFile
};

// What a file of this name (a path or a bare name) holds. The edition's
// alphabetical index (alphabeticalindex.h), published apart from it, is
// named "icd10gm2010alpha_edv_ascii_20091030.txt" or
// "icd10gmYYYYalpha_edvtxt_DATE.txt"; it is none of the edition's three.
// A transition's files ("Überleitung") are its Umsteiger file, whose name
// holds "umsteiger" ("umsteiger.txt", "umsteiger20072008.txt",
// "icd10gm2015syst_umsteiger_2014_2015.txt"), and the two editions' code
// lists, named "icd10" and one year ("ICD10V2004.txt", "icd10v2007.txt",
// "icd10gmsyst2008.txt", "icd10gm2014syst.txt").
SourceFileKind ClassifySourceFileName(const std::string& name);

// The edition a file or archive name tells ("icd10gm2015syst_kodes.txt",
// "codes2008.txt", "x1gmt2015.zip/Klassifikationsdateien/...",
// "icd10gm2023syst_kodes_20221206.txt"): its last component that holds a
// run of exactly four digits from 2004 to 2099 gives the year (the first
// such run in it), and a run of eight digits there that reads as a date of
// this century the publisher's date of the files. An unknown key when no
// component tells a year.
EditionKey EditionKeyFromName(const std::string& name);

struct SourceFile {
  std::string name;   // the path or archive entry, as messages show it
  std::string bytes;  // the file's contents
};

struct ClassificationSource {
  SourceFile chapters;
  SourceFile groups;
  SourceFile codes;
};

// The edition the source's names tell: the code file's (with the archives
// it lies in), else the folder or archive `from` it was read from.
EditionKey EditionKeyOfSource(const ClassificationSource& source, const std::string& from);

// Reads the three files from `path`, a folder or a ZIP archive. Returns true
// and fills *source, or false with *error set (a file missing, found twice,
// or unreadable). Files of one kind found in several folders or archives
// mean several editions: refused, the message names the files found.
bool LoadClassificationSource(const std::string& path,
                              ClassificationSource* source, std::string* error);

// The published files of one transition between two editions: the
// Umsteiger file, and the code lists of the older and the newer edition
// where the source has them (their names are then not empty).
struct TransitionSource {
  TransitionKey key;  // the years the names tell
  SourceFile umsteiger;
  SourceFile older_codes, newer_codes;
};

// Whether `path` is a transition's source rather than an edition's: an
// Umsteiger file itself, or a folder or ZIP archive (or one inside it)
// that holds one.
bool IsTransitionSource(const std::string& path);

// Reads a transition's files from `path`: an Umsteiger file alone, or the
// folder or ZIP archive as published (the files found as an edition's are,
// one Umsteiger file and none or two code lists). The years come from the
// two code lists' names, else from the Umsteiger file's (its last two
// years), else from the folders and archives it lies in, inside out (two
// years, or one: the newer edition's). False with *error when a file is
// missing, found more than once or unreadable, or no name tells the years.
bool LoadTransitionSource(const std::string& path, TransitionSource* source, std::string* error);

// Whether path is, by its names, an alphabetical index: a file (not an
// archive) named as the index, or a folder or ZIP archive that holds an
// index file and no code file.
bool NamesAlphabeticalIndex(const std::string& path);

// Reads an alphabetical index from path: the file itself, or the one file
// named as the index in a folder or ZIP archive (or in the archives it
// holds, as for an edition). Returns true and fills *file, or false with
// *error set (none found, more than one, or unreadable).
bool LoadAlphabeticalIndexSource(const std::string& path, SourceFile* file, std::string* error);

// Reads three files named one by one.
bool LoadClassificationFiles(const std::string& chapters,
                             const std::string& groups,
                             const std::string& codes,
                             ClassificationSource* source, std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONSOURCE_H_
