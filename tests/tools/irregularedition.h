// A small edition of our own in the shape of the oldest published ones:
// code page 850, the 23-field code file, the file names "Kapitel.txt",
// "Gruppen.txt" and "CODES.txt", and the irregularities the import survives
// with a warning: a level field "0" on a four-character code, a level-4
// code after the only level-3 code of its group that is not its own
// (W49.9! after V99!), and a group that begins with a level-4 code. Its
// lines are invented, not the official text.
#ifndef ORDOVIS_TESTS_TOOLS_IRREGULAREDITION_H_
#define ORDOVIS_TESTS_TOOLS_IRREGULAREDITION_H_

#include <fstream>
#include <string>
#include <vector>

namespace irregular_edition {

const char kChapters[] =
    "01;Erdachte Krankheiten\r\n"
    "20;Erdachte \x8Eu\xE1" "ere Ursachen\r\n";  // "Äußere" in code page 850

const char kGroups[] =
    "A00;A09;01;Erdachte Darmleiden\r\n"
    "V01;W49;20;Erdachte Unf\x84lle\r\n"
    "W50;W59;20;Erdachte St\x81rze\r\n";

// Fields 10-23: uses, mortality and morbidity lists, sex, ages, rare, content.
#define ORDOVIS_TAIL ";P;P;1-001;2-001;3-001;4-001;001;9;9;999;999;9;N;J\r\n"
const char kCodes[] =
    "3;N;X;01;A00;A00.-;A00;A00;Erdachtes Fieber" ORDOVIS_TAIL
    "4;T;X;01;A00;A00.0;A00.0;A000;Erdachtes Fieber, leicht" ORDOVIS_TAIL
    "0;T;X;01;A00;A00.9;A00.9;A009;Erdachtes Fieber, nicht n\x84her bezeichnet" ORDOVIS_TAIL
    "3;T;X;20;V01;V99!;V99;V99;Erdachter Unfall" ORDOVIS_TAIL
    "4;T;X;20;V01;W49.9!;W49.9;W499;Erdachte Kraft, nicht n\x84her bezeichnet" ORDOVIS_TAIL
    "4;N;X;20;W50;W51.1;W51.1;W511;Erdachter Sturz von einer Leiter" ORDOVIS_TAIL
    "5;T;S;20;W50;W51.10;W51.10;W5110;\x9A" "bel nach dem Sturz" ORDOVIS_TAIL
    "3;T;X;20;W50;W52;W52;W52;Erdachter Sturz aus gro\xE1" "er H\x94he" ORDOVIS_TAIL;
#undef ORDOVIS_TAIL

// The warnings of its import, after "<folder>/".
const std::vector<std::string> kWarnings = {
    "CODES.txt:3: field 1 (level): level \"0\" is not 3, 4 or 5; code \"A00.9\" is taken as "
    "level 4, as its characters say",
    "CODES.txt:5: field 6 (code): level-4 code \"W49.9!\" has no level-3 code \"W49\" in the "
    "edition; it is shown directly under its group \"V01-W49\"",
    "CODES.txt:6: field 6 (code): level-4 code \"W51.1\" has no level-3 code \"W51\" in the "
    "edition; it is shown directly under its group \"W50-W59\"",
};

// Its tree as the browser shows it, in ISO-8859-1, two blanks a level.
const std::vector<std::string> kTree = {
    "A00-A09 - Erdachte Krankheiten",
    "  A00-A09 - Erdachte Darmleiden",
    "    A00.- - Erdachtes Fieber",
    "      A00.0 - Erdachtes Fieber, leicht",
    "      A00.9 - Erdachtes Fieber, nicht n\xE4her bezeichnet",
    "V01-W59 - Erdachte \xC4u\xDF" "ere Ursachen",
    "  V01-W49 - Erdachte Unf\xE4lle",
    "    V99! - Erdachter Unfall",
    "    W49.9! - Erdachte Kraft, nicht n\xE4her bezeichnet",
    "  W50-W59 - Erdachte St\xFCrze",
    "    W51.1 - Erdachter Sturz von einer Leiter",
    "      W51.10 - \xDC" "bel nach dem Sturz",
    "    W52 - Erdachter Sturz aus gro\xDF" "er H\xF6he",
};

// Writes the three files into the existing folder dir.
inline void Write(const std::string& dir) {
  std::ofstream(dir + "/Kapitel.txt", std::ios::binary) << kChapters;
  std::ofstream(dir + "/Gruppen.txt", std::ios::binary) << kGroups;
  std::ofstream(dir + "/CODES.txt", std::ios::binary) << kCodes;
}

}  // namespace irregular_edition

#endif  // ORDOVIS_TESTS_TOOLS_IRREGULAREDITION_H_
