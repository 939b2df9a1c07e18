// The tables of searches on the full 2015 edition and what they find
// (edition2015_searches.txt), and on the 2010 edition with its alphabetical
// index and the first hit each gives (edition2010_index_searches.txt), read
// for the tests of each door to the search.
#ifndef ORDOVIS_TESTS_CORE_EDITIONSEARCHES_H_
#define ORDOVIS_TESTS_CORE_EDITIONSEARCHES_H_

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct EditionSearch {
  std::string text;                // UTF-8
  std::vector<std::string> codes;  // what it finds, in index order
  // True when it finds what the first rule finds with the same text, which
  // is `phrase_hits` codes; then codes is empty.
  bool as_phrase = false;
  size_t phrase_hits = 0;
};

// The table's searches; empty when the file cannot be read.
inline std::vector<EditionSearch> ReadEditionSearches() {
  std::ifstream in(std::string(ORDOVIS_SOURCE_DIR) + "/tests/core/edition2015_searches.txt");
  std::vector<EditionSearch> searches;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    EditionSearch search;
    search.text = line.substr(0, tab);
    std::istringstream hits(line.substr(tab + 1));
    std::string code;
    while (hits >> code) {
      if (code == "phrase") {
        search.as_phrase = true;
        hits >> search.phrase_hits;
      } else if (code != "-") {
        search.codes.push_back(code);
      }
    }
    searches.push_back(search);
  }
  return searches;
}

struct IndexSearch {
  std::string text;         // UTF-8
  std::string first;        // the first hit's code
  std::string index_text;   // UTF-8; "" when found through its code or title
  std::string index_codes;  // as the index writes them; "" likewise
  std::vector<std::string> excluded;  // no hit's code begins with one of these
};

// The table's searches; empty when the file cannot be read.
inline std::vector<IndexSearch> ReadIndexSearches() {
  std::ifstream in(std::string(ORDOVIS_SOURCE_DIR) + "/tests/core/edition2010_index_searches.txt");
  std::vector<IndexSearch> searches;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() < 4) continue;
    IndexSearch search{fields[0], fields[1], fields[2] == "-" ? "" : fields[2],
                       fields[3] == "-" ? "" : fields[3], {}};
    std::istringstream excluded(fields.size() > 4 ? fields[4] : "");
    for (std::string code; excluded >> code;) search.excluded.push_back(code);
    searches.push_back(search);
  }
  return searches;
}

#endif  // ORDOVIS_TESTS_CORE_EDITIONSEARCHES_H_
