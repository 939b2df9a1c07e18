// Three small editions of invented years and the two transitions between
// them, written as the publisher names and lays out the files (the 30-field
// code file, the 4-field Umsteiger file, both editions' code lists), with
// every change a transition knows:
//
//   2017            2017 -> 2018                     2018 -> 2019
//   A00.0           title changed (automatic)        merged with A00.1 into A00.9
//   A00.1           the same                         merged into A00.9
//   A01.0           split into A01.00, A01.01        the same
//   A02.0           dropped
//   A03.0           the same                         replaced by A03.1 (automatic)
//   -               A04.0 new                        the same
//
// Written for Ordovis; not the publisher's.
#ifndef ORDOVIS_TESTS_TOOLS_KEPTFIXTURE_H_
#define ORDOVIS_TESTS_TOOLS_KEPTFIXTURE_H_

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kept_fixture {

struct Code {
  const char* code;  // without marks
  bool terminal;
  const char* title;
};

// The code file's line of a code in the 30-field layout.
inline std::string CodeLine(const Code& c) {
  const std::string code = c.code;
  const size_t dot = code.find('.');
  const std::string level = code.size() == 3 ? "3" : code.size() == 5 ? "4" : "5";
  const std::string shown = c.terminal ? code : code + (code.size() == 3 ? ".-" : "-");
  std::string bare = code;
  if (dot != std::string::npos) bare.erase(dot, 1);
  return level + ";" + (c.terminal ? "T" : "N") + ";X;01;A00;" + shown + ";" + code + ";" + bare +
         ";" + c.title + ";" + c.title + ";;;" + (c.terminal ? "P;P" : "V;V") +
         ";;;;;;9;9;999;9999;999;9999;9;N;J;N;N\r\n";
}

inline const std::vector<Code>& CodesOf(int year) {
  static const std::vector<Code> y2017 = {
      {"A00", false, "Cholera"},
      {"A00.0", true, "Cholera, klassisch"},
      {"A00.1", true, "Cholera El Tor"},
      {"A01", false, "Typhus"},
      {"A01.0", true, "Typhus abdominalis"},
      {"A02", false, "Salmonellen"},
      {"A02.0", true, "Salmonellenenteritis"},
      {"A03", false, "Shigellose"},
      {"A03.0", true, "Shigellose durch S. dysenteriae"}};
  static const std::vector<Code> y2018 = {
      {"A00", false, "Cholera"},
      {"A00.0", true, "Cholera durch Vibrio cholerae O:1"},
      {"A00.1", true, "Cholera El Tor"},
      {"A01", false, "Typhus"},
      {"A01.0", false, "Typhus abdominalis"},
      {"A01.00", true, "Typhus abdominalis ohne Komplikation"},
      {"A01.01", true, "Typhus abdominalis mit Komplikation"},
      {"A03", false, "Shigellose"},
      {"A03.0", true, "Shigellose durch S. dysenteriae"},
      {"A04", false, "Sonstige Darminfektionen"},
      {"A04.0", true, "Darminfektion durch E. coli"}};
  static const std::vector<Code> y2019 = {
      {"A00", false, "Cholera"},
      {"A00.9", true, "Cholera, nicht n\xE4her bezeichnet"},
      {"A01", false, "Typhus"},
      {"A01.0", false, "Typhus abdominalis"},
      {"A01.00", true, "Typhus abdominalis ohne Komplikation"},
      {"A01.01", true, "Typhus abdominalis mit Komplikation"},
      {"A03", false, "Shigellose"},
      {"A03.1", true, "Shigellose durch S. flexneri"},
      {"A04", false, "Sonstige Darminfektionen"},
      {"A04.0", true, "Darminfektion durch E. coli"}};
  return year == 2017 ? y2017 : year == 2018 ? y2018 : y2019;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The edition of the year as its unpacked folder dir/x1gmtYEAR.
inline std::string WriteEdition(const std::string& dir, int year) {
  const std::string y = std::to_string(year);
  const std::string folder = dir + "/x1gmt" + y + "/Klassifikationsdateien/";
  WriteFile(folder + "icd10gm" + y + "syst_kapitel.txt",
            "01;Bestimmte infekti\xF6se und parasit\xE4re Krankheiten\r\n");
  WriteFile(folder + "icd10gm" + y + "syst_gruppen.txt", "A00;A09;01;Infektionen des Darmes\r\n");
  std::string codes;
  for (const Code& c : CodesOf(year)) codes += CodeLine(c);
  WriteFile(folder + "icd10gm" + y + "syst_kodes.txt", codes);
  return dir + "/x1gmt" + y;
}

// The code list of the year as a transition holds it.
inline std::string CodeList(int year) {
  std::string list = "UNDEF;Undefined\r\n";
  for (const Code& c : CodesOf(year)) list += std::string(c.code) + ";" + c.title + "\r\n";
  return list;
}

inline const char* UmsteigerOf(int to) {
  return to == 2018 ? "A00.0;A00.0;A;A\r\nA00.1;A00.1;A;A\r\nA01.0;A01.00;;A\r\n"
                      "A01.0;A01.01;;A\r\nA02.0;UNDEF;;\r\nA03.0;A03.0;A;A\r\nUNDEF;A04.0;;\r\n"
                    : "A00.0;A00.9;A;\r\nA00.1;A00.9;A;\r\nA01.00;A01.00;A;A\r\n"
                      "A01.01;A01.01;A;A\r\nA03.0;A03.1;A;A\r\nA04.0;A04.0;A;A\r\n";
}

// The transition into the year as its unpacked folder dir/x1gutYEAR.
inline std::string WriteTransition(const std::string& dir, int to) {
  const std::string a = std::to_string(to - 1), b = std::to_string(to);
  const std::string folder = dir + "/x1gut" + b + "/Klassifikationsdateien/";
  WriteFile(folder + "icd10gm" + a + "syst.txt", CodeList(to - 1));
  WriteFile(folder + "icd10gm" + b + "syst.txt", CodeList(to));
  WriteFile(folder + "icd10gm" + b + "syst_umsteiger_" + a + "_" + b + ".txt", UmsteigerOf(to));
  return dir + "/x1gut" + b;
}

}  // namespace kept_fixture

#endif  // ORDOVIS_TESTS_TOOLS_KEPTFIXTURE_H_
