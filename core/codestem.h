// What a code's characters say about its place in the classification. A
// code is written with marks that carry no level: a dot after the third
// character, and "-" (has subdivisions), "*" (star code), "!" (additional
// code) or "+" (dagger code) after it: "A00.-", "B95.4-!", "G01*", "A17.0+".
//
// Every rule of a code's notation is here: the browser's walk uses them to
// find a code's parent among the codes it met before; the importer to check
// the files and to tell a code's level when the file's level field is
// wrong; the search to take a word written as a code; a lookup to find the
// stored code meant by a code written in any notation.
#ifndef ORDOVIS_CORE_CODESTEM_H_
#define ORDOVIS_CORE_CODESTEM_H_

#include <string>
#include <string_view>
#include <vector>

// The code without the marks that follow it: "A00.-" -> "A00",
// "B95.4-!" -> "B95.4", "G01*" -> "G01". A null code gives "".
std::string CodeStem(const char* code);

// The stem of the code one level up: "A00.0" -> "A00", "A31.80" -> "A31.8",
// "W49.9!" -> "W49".
std::string ParentCodeStem(const char* code);

// The same for code[0, length), as lengths of a beginning of code: the
// stem is code[0, CodeStemLength(code, length)). For the walk, which meets
// every code of the classification and keeps no copies.
size_t CodeStemLength(const char* code, size_t length);
size_t ParentCodeStemLength(const char* code, size_t length);

// The level the code's own characters give, the marks not counted: three
// characters are level 3, four level 4, five level 5; any other count 0.
int CodeLevelFromCharacters(const std::string& code);

// The code form of a word written as a code: the letter and digits of its
// stem, small ("E11.9-" -> "e119", "e119" -> "e119"); "" for any other word.
// A stem is a letter, two digits and maybe a dot and one or two digits.
std::string CodeForm(std::string_view word);

// Whether code, without its dots and small, begins with the code form
// `form`: "E11.90" begins with "e119" and "e11".
bool CodeBeginsWith(std::string_view code, const std::string& form);

// The codes of one entry (a code; a dagger code and its star code, ...) as
// billing data writes them, the publisher's field "Schl\xFCsselnummer ohne
// Strich, Stern und Ausrufezeichen" (with the dot, without the dagger), in
// their order and separated by a blank: {"E11.9-"} -> "E11.9",
// {"A00.-"} -> "A00", {"A17.0+", "G01*"} -> "A17.0 G01".
std::string BillingCodes(const std::vector<std::string>& codes);

// The stored codes that a code written in any notation may be, in the
// order to look them up: its stem ("E119", "e11.9", " E11.9-" -> "E11.9"),
// then with each of the marks a stored code may carry ("E11.9-", ...).
// None for a word that is no code (CodeForm).
std::vector<std::string> StoredCodeCandidates(const std::string& code);

#endif  // ORDOVIS_CORE_CODESTEM_H_
