/*
 * Turns edition and transition keys into text and back, and derives an edition's name and
 * attribution from its year. The parsers check the complete text before they write to the caller's
 * key, so a refused text leaves the key unchanged. The folder form of an edition key differs from
 * the stored form in its separator alone and is converted to it for parsing.
 */
#include "core/edition.h"

namespace {

const char kNamePrefix[] = "ICD-10-GM ";
const int kFirstYear = 2004;
const int kLastYear = 2099;

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const char kSampleEditionName[] = "Beispieldaten - nicht zur Kodierung";

bool IsSampleEdition(const Edition& edition) {
  // Both tests are needed: an edition with a known year is not the sample, whatever its name.
  return !edition.key.known() && edition.name == kSampleEditionName;
}

std::string EditionKeyText(const EditionKey& key) {
  if (!key.known()) return "";
  std::string text = std::to_string(key.year);
  if (!key.date.empty()) text += " " + key.date;
  return text;
}

bool ParseEditionKey(const std::string& text, EditionKey* key) {
  const size_t space = text.find(' ');
  const std::string year = text.substr(0, space);
  const std::string date = space == std::string::npos ? "" : text.substr(space + 1);
  if (year.size() != 4 || !AllDigits(year)) return false;
  // A blank demands a date after it, so "2023 " is refused although its year is good.
  if (space != std::string::npos && (date.size() != 8 || !AllDigits(date))) return false;
  // Four digits are certain by now, so stoi can neither throw nor overflow.
  const int y = std::stoi(year);
  if (y < kFirstYear || y > kLastYear) return false;
  key->year = y;
  key->date = date;
  return true;
}

std::string EditionKeyName(const EditionKey& key) {
  std::string name = EditionKeyText(key);
  const size_t space = name.find(' ');
  if (space != std::string::npos) name[space] = '-';
  return name;
}

bool ParseEditionKeyName(const std::string& name, EditionKey* key) {
  std::string text = name;
  const size_t dash = text.find('-');
  if (dash != std::string::npos) text[dash] = ' ';
  // The positions must agree, which refuses a name that holds a blank itself: "2023 20221206" has
  // one at 4 but no dash. For "2023-20221206" both are 4, for "2015" both are npos.
  return text.find(' ') == dash && ParseEditionKey(text, key);
}

std::string TransitionKeyText(const TransitionKey& key) {
  if (!key.known()) return "";
  return std::to_string(key.from) + "-" + std::to_string(key.to);
}

bool ParseTransitionKey(const std::string& text, TransitionKey* key) {
  if (text.size() != 9 || text[4] != '-') return false;
  const std::string from = text.substr(0, 4);
  const std::string to = text.substr(5);
  if (!AllDigits(from) || !AllDigits(to)) return false;
  const int f = std::stoi(from);
  const int t = std::stoi(to);
  // Equal years are refused too: a transition needs an older and a newer edition.
  if (f < kFirstTransitionYear || t > kLastTransitionYear || f >= t) return false;
  key->from = f;
  key->to = t;
  return true;
}

Edition EditionOfKey(const EditionKey& key) {
  Edition e;
  e.key = key;
  if (!key.known()) return e;
  e.name = kNamePrefix + std::to_string(key.year);
  const char* publisher =
      key.year <= 2019
          ? "Deutschen Instituts f\xFCr Medizinische Dokumentation und Information (DIMDI)"
          : "Bundesinstituts f\xFCr Arzneimittel und Medizinprodukte (BfArM)";
  e.attribution = std::string("Die Erstellung erfolgt unter Verwendung der maschinenlesbaren "
                              "Fassung des ") + publisher + ".";
  return e;
}

Edition NamedEdition(const Edition& recorded) {
  // The name is made anew from the year, so with an unknown year a recorded name other than the
  // sample's is dropped.
  Edition e = EditionOfKey(recorded.key);
  // The sample names no year: its name says what it is.
  if (IsSampleEdition(recorded)) e.name = recorded.name;
  return e;
}

int YearOfEditionName(const std::string& name) {
  const std::string prefix = kNamePrefix;
  // Exactly four characters may follow the prefix, so a name that goes on after the year gives 0.
  if (name.size() != prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  EditionKey key;
  return ParseEditionKey(name.substr(prefix.size()), &key) ? key.year : 0;
}
