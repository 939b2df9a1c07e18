// Writes the seed corpora of the fuzz harnesses (see make-corpus.sh):
//
//   make_fuzz_seeds CORPUS_DIR SAMPLE_DB_DIR [FULL_DB_DIR]
//
// SAMPLE_DB_DIR and FULL_DB_DIR hold the databases of an import (the
// bundled sample, and a full edition). Every seed stays small: the full
// edition gives a cut-down copy of its first records, written afresh.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/classificationmanifest.h"
#include "core/utf8.h"
#include "btree/gxbtree.h"
#include "engine/gxcrc32c.h"
#include "engine/gxdbase.h"
#include "engine/gxdfptr.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sample_classification.h"
#include "records/icd10code.h"
#include "records/icd10group.h"
#include "records/icd10kapitel.h"

namespace {

const char* const kDataFiles[] = {"data1.dat", "data2.dat", "data3.dat"};
const char* const kIndexFiles[] = {"data1.ndx", "data2.ndx", "data3.ndx"};

std::string corpus;

void Save(const std::string& harness, const std::string& name, const std::string& bytes) {
  std::string dir = corpus + "/" + harness;
  mkdir(dir.c_str(), 0755);
  if (!fuzz::WriteFile(dir + "/" + name, bytes)) fuzz::Fail(("cannot write seed " + name).c_str());
}

std::string Contents(const std::string& path) {
  std::string bytes;
  if (!fuzz::ReadFile(path, &bytes)) fuzz::Fail(("cannot read " + path).c_str());
  return bytes;
}

// The six files of an import as seeds of every harness that reads them.
void SaveDatabases(const std::string& dir, const std::string& prefix) {
  for (int i = 0; i < 3; ++i) {
    std::string data = Contents(dir + kDataFiles[i]);
    std::string index = Contents(dir + kIndexFiles[i]);
    std::string stem = prefix + "-data" + std::to_string(i + 1);
    Save("database", stem + ".dat", data);
    Save("database", stem + ".ndx", index);
    Save("record", stem + ".dat", data);
    Save("btree", stem + ".ndx", index);
    // The core harness reads the chapter, group and code databases in this
    // order; its first byte picks the file: data file 2n, index file 2n+1.
    int db = i == 0 ? 1 : i == 1 ? 0 : 2;
    Save("core", stem + ".dat", std::string(1, static_cast<char>(2 * db)) + data);
    Save("core", stem + ".ndx", std::string(1, static_cast<char>(2 * db + 1)) + index);
  }
}

// Database files of every revision letter, with blocks in use, deleted and
// removed, and a static area.
void SaveRevisions() {
  const char letters[] = {'\0', ' ', 'A', 'B', 'C', 'D', 'E'};
  for (char letter : letters) {
    std::string path = fuzz::ScratchPath("revision.gxd");
    gxDatabase db;
    if (db.Create(path.c_str(), letter == 'C' ? 28 : 0, letter) != gxErrNone) fuzz::Fail("create");
    std::vector<FAU> objects;
    for (int i = 0; i < 6; ++i) {
      std::string bytes(10 + 9 * i, static_cast<char>('a' + i));
      FAU a = db.Alloc(bytes.size());
      if (a == 0 || db.Write(bytes.data(), bytes.size(), a) != gxErrNone) fuzz::Fail("alloc");
      db.WriteObjectChecksum(a);
      objects.push_back(a);
    }
    db.Delete(objects[1]);
    db.Remove(objects[3]);
    db.Delete(objects[4]);
    // A smaller block taken from the free list splits it.
    FAU a = db.Alloc(8, gxReclaimBestFit);
    if (a != 0) db.WriteObjectChecksum(a);
    db.Close();
    std::string name = letter == '\0' ? "rev-zero" : letter == ' ' ? "rev-blank"
                                                                   : std::string("rev-") + letter;
    Save("database", name + ".gxd", Contents(path));
  }
}

// Index files the classification does not make: several trees, a small
// order that gives a deeper tree, nodes freed by deletion.
void SaveIndexShapes() {
  std::string path = fuzz::ScratchPath("shape.ndx");
  ICD10CodeKey key_class, compare;
  {
    gxBtree tree(key_class, 5);
    if (tree.Create(path.c_str(), 1) != gxErrNone) fuzz::Fail("create index");
    for (int i = 0; i < 60; ++i) {
      char name[8];
      snprintf(name, sizeof(name), "K%02d.%d", (i * 37) % 60, i % 10);
      ICD10CodeKey key(name, 1000 + i, 1024);
      tree.Insert(key, compare, 0);
    }
    for (int i = 0; i < 60; i += 7) {
      char name[8];
      snprintf(name, sizeof(name), "K%02d.%d", (i * 37) % 60, i % 10);
      ICD10CodeKey key(name, 0, 0);
      tree.Delete(key, compare, 0);
    }
  }
  Save("btree", "order5-deleted.ndx", Contents(path));
  Save("database", "order5-deleted.ndx", Contents(path));
  {
    gxBtree tree(key_class, 29);
    if (tree.Create(path.c_str(), 3) != gxErrNone) fuzz::Fail("create index");
    for (int t = 1; t <= 3; t += 2) {
      tree.ReConnect(t);
      for (int i = 0; i < 12; ++i) {
        char name[8];
        snprintf(name, sizeof(name), "T%dC%02d", t, i);
        ICD10CodeKey key(name, 100 * t + i, 1024);
        tree.Insert(key, compare, 0);
      }
    }
  }
  Save("btree", "three-trees.ndx", Contents(path));
}

template <class Record, class Key>
void CopyFirst(const std::string& from, const std::string& to, int data_file, size_t count) {
  Key key;
  POD in, out;
  std::string dname = from + kDataFiles[data_file], iname = from + kIndexFiles[data_file];
  if (in.Open(dname.c_str(), iname.c_str(), key, 29, gxOpenReadOnly) != gxErrNone) {
    fuzz::Fail(("cannot open " + dname).c_str());
  }
  dname = to + kDataFiles[data_file];
  iname = to + kIndexFiles[data_file];
  if (out.Open(dname.c_str(), iname.c_str(), key, 29) != gxErrNone) fuzz::Fail("cannot create");
  Key compare;
  Record record(&in);
  size_t n = 0;
  for (int found = in.Index(0)->FindFirst(key); found && n < count;
       found = in.Index(0)->FindNext(key, compare), ++n) {
    if (!record.ReadObject(key.object_address)) fuzz::Fail("cannot read a record");
    record.Connect(&out);
    if (record.Write() != gxErrNone) fuzz::Fail("cannot write a record");
    record.Connect(&in);
    record.clear();
  }
}

// The first records of a full edition, written afresh into small
// databases; and a copy of the code database after two deletions.
void SaveCutDown(const std::string& full) {
  std::string dir = fuzz::EmptyScratchFolder("cut");
  CopyFirst<ICD10Group, ICD10GroupKey>(full, dir, 0, 12);
  CopyFirst<ICD10Kapitel, ICD10KapitelKey>(full, dir, 1, 8);
  CopyFirst<ICD10Code, ICD10CodeKey>(full, dir, 2, 36);
  SaveDatabases(dir, "cut");
  {
    ICD10CodeKey key;
    POD pod;
    std::string dname = dir + kDataFiles[2], iname = dir + kIndexFiles[2];
    if (pod.Open(dname.c_str(), iname.c_str(), key, 29) != gxErrNone) fuzz::Fail("reopen");
    ICD10CodeKey first, compare;
    pod.Index(0)->FindFirst(first);
    ICD10CodeKey second = first;
    pod.Index(0)->FindNext(second, compare);
    for (ICD10CodeKey* k : {&first, &second}) {
      ICD10Code code(&pod);
      std::string name = k->name;
      code.code = &name[0];
      code.Delete();
      code.code = nullptr;
    }
  }
  Save("database", "cut-deleted-data3.dat", Contents(dir + kDataFiles[2]));
  Save("record", "cut-deleted-data3.dat", Contents(dir + kDataFiles[2]));
  Save("btree", "cut-deleted-data3.ndx", Contents(dir + kIndexFiles[2]));
}

// The parser's seeds: the invented sample in the forms editions use.
void SaveTexts() {
  const std::string files[3] = {fuzz::kSampleChapters, fuzz::kSampleGroups, fuzz::kSampleCodes};
  const char* names[3] = {"chapters", "groups", "codes"};
  for (int i = 0; i < 3; ++i) {
    Save("parser", std::string(names[i]) + "-latin1", std::string(1, static_cast<char>(i)) + files[i]);
    std::string utf8 = "\xEF\xBB\xBF" + Utf8FromLatin1(files[i]);
    std::string lf;
    for (char c : utf8) {
      if (c != '\r') lf.push_back(c);
    }
    Save("parser", std::string(names[i]) + "-utf8-lf", std::string(1, static_cast<char>(i)) + lf);
  }
  Save("parser", "all-three", "\x03" + files[0] + "\x1E" + files[1] + "\x1E" + files[2]);
  // Older group layouts: first code; chapter; title, and first code; title.
  Save("parser", "groups-three-fields",
       "\x01" "A00;01;Erdachte Darmleiden\r\nB00;01;Erdachte Hautleiden\r\n"
       "C00;02;Erdachte Neubildungen am Mund\r\nU00;22;Vorl\xE4ufige Zuordnungen\r\n");
  Save("parser", "groups-two-fields",
       "\x01" "A00;Erdachte Darmleiden\r\nB00;Erdachte Hautleiden\r\n"
       "C00;Erdachte Neubildungen am Mund\r\nU00;Vorl\xE4ufige Zuordnungen\r\n");
  // Code page 850 names its umlauts differently (0x81 is a small u umlaut).
  Save("parser", "chapters-cp850", "\x08" "01;Erdachte Krankheiten\r\n02;Erdachte Neubildungen\r\n"
       "22;Schl\x81sselnummern f\x81r besondere Zwecke\r\n");
  // The same, recognised; and Windows-1252 quotes where code page 850 has umlauts.
  Save("parser", "chapters-cp850-recognised", "\x00" "01;Erdachte Krankheiten\r\n"
       "02;Erdachte Neubildungen\r\n22;Schl\x81sselnummern f\x81r besondere Zwecke\r\n");
  Save("parser", "chapters-windows1252-quotes", "\x00" "01;\x84" "Erdachte\x93 Krankheiten\r\n"
       "02;Erdachte Neubildungen \x96 \xFC" "berall\r\n22;Schl\xFCsselnummern f\xFCr Zwecke\r\n");
  // The code file in each layout: 23, 27 and 28 fields (the sample has 30).
  const char* const kTails[][2] = {
      {"codes-23-fields", "P;P;1-001;2-001;3-001;4-001;001;W;K;011;299;M;J;N"},
      {"codes-27-fields", "P;P;1-001;2-001;3-001;4-001;001;9;9;999;9999;999;9999;9;N;J;N;N"},
      {"codes-28-fields", "Drei;Vier;F\xFCnf;P;P;1-001;2-001;3-001;4-001;001;M;K;t007;j099;K;N;J;N;N"},
  };
  for (const auto& tail : kTails) {
    std::string codes;
    const std::string sample = fuzz::kSampleCodes;
    for (size_t start = 0; start < sample.size();) {
      size_t end = sample.find('\n', start);
      size_t cut = start;
      for (int i = 0; i < 9; ++i) cut = sample.find(';', cut) + 1;
      codes += sample.substr(start, cut - start) + tail[1] + "\r\n";
      start = end + 1;
    }
    Save("parser", tail[0], "\x02" + codes);
  }
  // Irregular code lines the import survives: a level field "0", a group
  // that begins with a level-4 code, and a level-4 code after the only
  // level-3 code of its group that is not its own.
  const std::string kEmpty(21, ';');
  Save("parser", "codes-irregular", "\x02"
       "0;T;X;01;A00;A00.0;A00.0;A000;Ohne Dreisteller" + kEmpty + "\r\n"
       "3;T;X;01;A00;A01;A01;A01;Dreisteller" + kEmpty + "\r\n"
       "4;T;X;01;A00;A07.9!;A07.9;A079;Fremder Viersteller" + kEmpty + "\r\n"
       "3;T;X;01;B00;B00;B00;B00;Haut" + kEmpty + "\r\n"
       "3;T;X;02;C00;C00;C00;C00;Mund" + kEmpty + "\r\n"
       "4;T;X;22;U00;U00.1;U00.1;U001;Vorl\xE4ufig" + kEmpty + "\r\n");
}

// The alphabetical index in each of its layouts, invented entries of every
// kind of coding; the first byte 0: the encoding recognised.
void SaveIndexTexts() {
  Save("index", "semicolons-latin1",
       std::string(1, '\0') +
           "1;1;1;A00.0;;;Erdachte Cholera - s.a. Erdachtes Erbrechen;\n"
           "0;2;1;;;;Erdachtes - s. Art der Krankheit;\n"
           "2;3;0;A01.0+;G01*;;Erdachte Typhus-Meningitis;\n"
           "3;4;1;A09.9;;E86;Erdachter Durchfall mit Austrocknung;\n"
           "4;5;1;A41.9+;J17.0*;R65.1!;Erdachte Lungenentz\xFCndung bei Sepsis;\n"
           "5;6;1;;;B96.5!;Erdachter Erreger;\n");
  Save("index", "seven-bars-utf8",
       std::string(1, '\0') +
           "1|1|1|A00.0|||Erdachte Cholera 2 - s.a. Erdachtes Erbrechen\n"
           "2|3|0|A01.0\xE2\x80\xA0|G01*||Erdachte Typhus-Meningitis\n"
           "5|6|1|||B96.5!|Erdachter Erreger \xC3\xA4\n");
  Save("index", "eight-bars-utf8-crlf",
       std::string(1, '\0') +
           "1|1|1|A00.0||||Erdachte Cholera - s.a. Erdachtes\r\n"
           "4|5|1|A41.9\xE2\x80\xA0|J17.0*|R65.1!||Erdachte Sepsis\r\n"
           "6|7|1|S52.50|||S62.0|Erdachte Cholera und Fraktur\r\n"
           "0|2|1|||||Erdacht - kodiere Art\r\n");
typedef std::vector<std::pair<std::string, std::string>> Entries;  // name, bytes

// The bytes of a ZIP archive holding the entries, compressed or stored.
std::string ZipBytes(const Entries& entries, bool stored = false) {
  const std::string path = fuzz::ScratchPath("seed.zip");
  unlink(path.c_str());
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE, &code);
  if (z == nullptr) fuzz::Fail("cannot make an archive");
  for (const auto& e : entries) {
    zip_source_t* source = zip_source_buffer(z, e.second.data(), e.second.size(), 0);
    zip_int64_t index = zip_file_add(z, e.first.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) fuzz::Fail("cannot add to an archive");
    if (stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) fuzz::Fail("cannot write an archive");
  return Contents(path);
}

// The sample's three files under the names an edition gave them.
Entries SampleFiles(const std::string& folder, const char* chapters, const char* groups,
                    const char* codes) {
  return {{folder + chapters, fuzz::kSampleChapters},
          {folder + groups, fuzz::kSampleGroups},
          {folder + codes, fuzz::kSampleCodes},
          {folder + "liesmich.txt", "Erdacht."}};
}

// The source harness's seeds: the sample as the editions published it, the
// edition's archive alone, in a subfolder, stored, and inside a year
// archive beside another; two editions in one archive.
void SaveSources() {
  const Entries flat = SampleFiles("", "kapitel.txt", "gruppen.txt", "kodes.txt");
  Save("source", "edition-flat.zip", ZipBytes(flat));
  Save("source", "edition-stored.zip", ZipBytes(flat, true));
  Save("source", "edition-subfolder.zip",
       ZipBytes(SampleFiles("Klassifikationsdateien/", "icd10gm2015syst_kapitel.txt",
                            "icd10gm2015syst_gruppen.txt", "icd10gm2015syst_kodes.txt")));
  const std::string edition =
      ZipBytes(SampleFiles("", "Kapitel.txt", "Gruppen.txt", "codes2008.txt"));
  Save("source", "year-archive.zip",
       ZipBytes({{"x1gmp2008.zip", ZipBytes({{"systematik.pdf", "%PDF-1.4"}})},
                 {"x1gmt2008.zip", edition}}));
  Save("source", "two-editions.zip",
       ZipBytes({{"x1gmt2008.zip", edition},
                 {"x1gmt2009.zip", ZipBytes(SampleFiles("", "Kapitel.txt", "Gruppen.txt",
                                                        "codes.txt"))}}));
}

// A transition's files for the transition harness: its first byte says
// whether code lists follow (1) and whether the encoding is named (2), the
// next two where the Umsteiger file and the older list end.
void SaveTransition(const std::string& name, char flags, const std::string& umsteiger,
                    const std::string& older = "", const std::string& newer = "") {
  std::string head = {flags, static_cast<char>(umsteiger.size() % 256),
                      static_cast<char>(older.size() % 256)};
  Save("transition", name, head + umsteiger + older + newer);
}

void SaveTransitions() {
  const std::string umsteiger =
      "A00.0;A00.0;A;A\r\nA00.1;A00.1;A;A\r\nA01.0;A01.00;;A\r\nA01.0;A01.01;;A\r\n"
      "A02.0;UNDEF;;\r\nUNDEF;A04.0;;A\r\n";
  SaveTransition("umsteiger-alone", 0, umsteiger);
  SaveTransition("with-lists", 1, umsteiger,
                 "UNDEF;Undefined\r\nA00;Cholera\r\nA00.0;Cholera, klassisch\r\n"
                 "A00.1;Cholera El Tor\r\nA01.0;Typhus\r\nA02.0;Salmonellen\r\n",
                 "UNDEF;Undefined\r\nA00;Cholera\r\nA00.0;Cholera durch Vibrio\r\n"
                 "A00.1;Cholera El Tor\r\nA01.0;Typhus\r\nA01.00;Typhus ohne\r\n"
                 "A01.01;Typhus mit\r\nA04.0;E. coli\r\n");
  // The 6-field form of 2003 to 2004.
  SaveTransition("six-fields", 0, "A00.0;A00.0;A;A;0;\r\nA00.1;A00.9;;;1;A00.9\r\n");
  // Code lists in code page 850, named.
  SaveTransition("dos-lists", 3, "A00.0;A00.9;A;\n", "UNDEF;Undefined\nA00.0;F\x81r\n",
                 "A00.9;Gr\x94\xE1" "e\n");
}

}  // namespace

// The index database of the core harness's own sample (first byte 7: its
// data file, 8: its index file).
void SaveIndexDatabase() {
  const std::string dir = fuzz::EmptyScratchFolder("index-seed");
  fuzz::WriteSampleDatabases(dir);
  Save("core", "sample-data5.dat", std::string(1, '\7') + Contents(dir + "data5.dat"));
  Save("core", "sample-data5.ndx", std::string(1, '\10') + Contents(dir + "data5.ndx"));
}

// A whole manifest of the sample, with the pieces of its files.
std::string SampleManifest() {
  const std::string dir = fuzz::EmptyScratchFolder("manifest-seed");
  fuzz::WriteSampleDatabases(dir);
  ClassificationManifest manifest;
  std::string error;
  Edition edition;
  edition.name = "Beispiel";
  if (!manifest.Measure(dir, edition, &error) ||
      !manifest.Write(dir + ClassificationManifest::kFileName, &error)) {
    fuzz::Fail(error.c_str());
  }
  return Contents(dir + ClassificationManifest::kFileName);
}

// The core harness's manifest, so that its files are checked piece by piece
// as they are read (first byte 6: the manifest).
void SaveManifest() { Save("core", "sample-manifest", std::string(1, '\6') + SampleManifest()); }

// The replacement harness's seeds: a journal (first byte even) that names
// the temporary folder while it is a folder with the files not yet moved,
// a link, a file, or gone; and the sample's manifest (first byte odd). The
// next two bytes: the files in the temporary folder, the files in place.
void SaveReplacementSeeds() {
  const std::string journal = "replace .ordovis-import-fuzz\n";
  const struct {
    const char* name;
    unsigned char shape, in_temporary, in_place;
  } kJournals[] = {
      {"journal-none-moved", 0x80 | 0x00, 0xFF, 0x00},
      {"journal-three-moved", 0x80 | 0x40 | 0x00, 0xF8, 0x07},
      {"journal-all-moved", 0x40 | 0x00, 0x00, 0xFF},
      {"journal-folder-a-link", 0x02, 0x00, 0xFF},
      {"journal-folder-a-file", 0x04, 0x00, 0xFF},
      {"journal-folder-gone", 0x40 | 0x06, 0x00, 0xFF},
  };
  for (const auto& j : kJournals) {
    Save("replacement", j.name,
         std::string{static_cast<char>(j.shape), static_cast<char>(j.in_temporary),
                     static_cast<char>(j.in_place)} + journal);
  }
  Save("replacement", "journal-damaged", std::string("\x80\xFF\x00", 3) + "replace ../elsewhere\n");
  Save("replacement", "manifest", std::string("\x47\x00\xFF", 3) + SampleManifest());
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR SAMPLE_DB_DIR [FULL_DB_DIR]\n");
    return 2;
  }
  corpus = argv[1];
  mkdir(corpus.c_str(), 0755);
  SaveDatabases(std::string(argv[2]) + "/", "sample");
  SaveRevisions();
  SaveIndexShapes();
  if (argc > 3) SaveCutDown(std::string(argv[3]) + "/");
  SaveTexts();
  SaveIndexTexts();
  SaveTransitions();
  SaveManifest();
  SaveSources();
  SaveReplacementSeeds();
  SaveIndexDatabase();
  return 0;
}
