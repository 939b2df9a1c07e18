// Edition: which edition of the classification a folder holds, as a value.
// Its key is stable: the year and, where the publisher's file names give
// it, the date of the files ("icd10gm2023syst_kodes_20221206.txt"). Two
// editions of one year are told apart by the date; one without a date is
// the year's own. The key is stored in the import's manifest; the name and
// the attribution sentence that applies follow from the year (DIMDI up to
// 2019, BfArM since 2020), and the name is also stored in the details
// database. Texts are ISO-8859-1.
#ifndef ORDOVIS_CORE_EDITION_H_
#define ORDOVIS_CORE_EDITION_H_

#include <string>

struct EditionKey {
  int year = 0;      // 2004-2099; 0 when nothing told it
  std::string date;  // "20221206"; "" when the names give none

  bool known() const { return year != 0; }
  bool operator==(const EditionKey& o) const { return year == o.year && date == o.date; }
  bool operator!=(const EditionKey& o) const { return !(*this == o); }
  // Older first: by year, then by date (none before any).
  bool operator<(const EditionKey& o) const {
    return year != o.year ? year < o.year : date < o.date;
  }
};

// "2015", "2023 20221206"; "" for an unknown key.
std::string EditionKeyText(const EditionKey& key);
// Reads EditionKeyText's form; false for anything else.
bool ParseEditionKey(const std::string& text, EditionKey* key);

// The key as a kept edition's folder and the command line name it: "2015",
// "2023-20221206"; "" for an unknown key.
std::string EditionKeyName(const EditionKey& key);
// Reads EditionKeyName's form; false for anything else.
bool ParseEditionKeyName(const std::string& name, EditionKey* key);

// A transition ("Überleitung") joins two editions by their years, the older
// first: the publisher's transition files name years, not dates.
struct TransitionKey {
  int from = 0;  // 0 when nothing told it
  int to = 0;

  bool known() const { return from != 0 && to != 0; }
  bool operator==(const TransitionKey& o) const { return from == o.from && to == o.to; }
  bool operator!=(const TransitionKey& o) const { return !(*this == o); }
  bool operator<(const TransitionKey& o) const {
    return from != o.from ? from < o.from : to < o.to;
  }
};

// The years a transition may join: the first one joined the last edition
// before ICD-10-GM (2003) with the first (2004).
const int kFirstTransitionYear = 2003;
const int kLastTransitionYear = 2099;

// "2014-2015"; "" for an unknown key.
std::string TransitionKeyText(const TransitionKey& key);
// Reads TransitionKeyText's form: two years of kFirstTransitionYear to
// kLastTransitionYear, the older first; false for anything else.
bool ParseTransitionKey(const std::string& text, TransitionKey* key);

struct Edition {
  EditionKey key;
  std::string name;         // "ICD-10-GM 2015"; "" when the import could not tell
  std::string attribution;  // the publisher's sentence; "" with no name
};

// The bundled sample classification (data/sample) is no edition of the
// publisher's and names no year: its import records this name, in the
// manifest and the details, by which the programs tell it from an edition
// whose year the import could not tell.
extern const char kSampleEditionName[];  // "Beispieldaten - nicht zur Kodierung"
bool IsSampleEdition(const Edition& edition);

// The edition of a key: its name and attribution (both "" for an unknown
// key).
Edition EditionOfKey(const EditionKey& key);

// The edition an import recorded (in its manifest), as the programs name
// it: the edition of its key, or the sample by its own name.
Edition NamedEdition(const Edition& recorded);

// The year an edition's name tells ("ICD-10-GM 2015" -> 2015), or 0: for
// imports that stored the name only.
int YearOfEditionName(const std::string& name);

#endif  // ORDOVIS_CORE_EDITION_H_
