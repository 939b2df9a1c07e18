// The details of a code in German words (ISO-8859-1), for the window's
// status line (short) and for ordovis-query --info (one labelled line each).
#ifndef ORDOVIS_CORE_CODEDETAILSTEXT_H_
#define ORDOVIS_CORE_CODEDETAILSTEXT_H_

#include <string>
#include <utility>
#include <vector>

#include "core/codedetails.h"

// "12 Jahre", "1 Tag", "11 Monate"; "" for no limit.
std::string AgeLimitText(const AgeLimit& age);

// The age range: "Alter 12-55 Jahre", "Alter ab 15 Jahren", "Alter bis 1 Jahr",
// "Alter 28 Tage bis 17 Jahre"; "" when the code has no age limit. A lowest
// limit of 0 and a highest of 124 years bound nothing and are left out.
std::string AgeRangeText(const CodeDetails& d);

// "Muss-Fehler", "Kann-Fehler", or "" for another letter.
std::string ErrorKindText(char kind);

// What the use under a section means: "zur Prim\xE4rverschl\xFCsselung
// zugelassen", "nur als Sternschl\xFCsselnummer", ...; "" for an unknown letter.
std::string UsageText(char usage);

// "nur m\xE4nnlich", "nur weiblich"; "" for a code of no one sex.
std::string SexText(char sex);

// The short German phrases of what restricts the code, in the order
// usage, end point, sex, age, rarity, content, infection-protection act:
// "nur als Sternschl\xFCsselnummer", "nur weiblich (Muss-Fehler)", ...
// Where the use under \xA7 295 and \xA7 301 differs, each in short: "nach
// \xA7 295 zugelassen", "nach \xA7 301 nicht zugelassen".
std::vector<std::string> DetailPhrases(const CodeDetails& d);

// The phrases joined for one line: "nur weiblich (Muss-Fehler), Alter
// 12-55 Jahre (Kann-Fehler)"; "zur Verschl\xFCsselung zugelassen" when
// nothing restricts the code.
std::string DetailsStatusText(const CodeDetails& d);

// Every detail as (label, value), labels and values in German.
std::vector<std::pair<std::string, std::string>> DetailsInfoLines(const CodeDetails& d);

#endif  // ORDOVIS_CORE_CODEDETAILSTEXT_H_
