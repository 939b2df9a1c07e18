// Real codes of the 2015 edition with what the publisher says of them, and
// the plausibility check of each for one patient: the table that the core's
// test and the command-line test both run. Texts are UTF-8.
#ifndef ORDOVIS_TESTS_CORE_EDITION2015DETAILS_H_
#define ORDOVIS_TESTS_CORE_EDITION2015DETAILS_H_

#include <string>
#include <vector>

struct EditionDetailsCase {
  const char* what;
  const char* written;  // as a user types it
  const char* stored;   // the code as stored
  const char* status;   // the status line
  char sex;             // the patient of the check
  const char* age;
  const char* check;    // the lines --check prints
  int check_status;     // 0 codable without a must-error, 1 not
  int section = 295;    // the check's: 295 or 301
};

const std::vector<EditionDetailsCase> kEdition2015Details = {
    {"women only", "O80", "O80",
     "nur weiblich (Kann-Fehler), Alter 12-55 Jahre (Kann-Fehler)", 'M', "30y",
     "Kann-Fehler: nur weiblich\n", 0},
    {"women only, too young", "o80", "O80",
     "nur weiblich (Kann-Fehler), Alter 12-55 Jahre (Kann-Fehler)", 'W', "11y",
     "Kann-Fehler: Alter 12-55 Jahre\n", 0},
    {"men only", "C61", "C61", "nur m\u00e4nnlich (Kann-Fehler), Alter ab 30 Jahren (Kann-Fehler)",
     'W', "64y", "Kann-Fehler: nur m\u00e4nnlich\n", 0},
    {"infant, within the age", "R950", "R95.0", "Alter bis 365 Tage (Muss-Fehler)", 'W', "11m",
     "zul\u00e4ssig\n", 0},
    {"infant, a day too old", "R95.0", "R95.0", "Alter bis 365 Tage (Muss-Fehler)", 'W', "366d",
     "Muss-Fehler: Alter bis 365 Tage\n", 1},
    {"newborn code", "P07.12", "P07.12", "Alter bis 1 Jahr (Kann-Fehler)", 'M', "2y",
     "Kann-Fehler: Alter bis 1 Jahr\n", 0},
    {"adults only, must", "E66.00", "E66.00", "Alter ab 18 Jahren (Muss-Fehler)", 'W', "17y",
     "Muss-Fehler: Alter ab 18 Jahren\n", 1},
    {"women only, divers", "O80", "O80",
     "nur weiblich (Kann-Fehler), Alter 12-55 Jahre (Kann-Fehler)", 'D', "30y",
     "zul\u00e4ssig\nHinweis: nur weiblich, bei Geschlecht D (divers) nicht pr\u00fcfbar\n", 0},
    {"star code", "G01", "G01*", "nur als Sternschl\u00fcsselnummer", 'M', "40y",
     "zul\u00e4ssig\nHinweis: nach \u00a7 295 nur als Sternschl\u00fcsselnummer\n", 0},
    {"exclamation code", "b95.2", "B95.2!", "nur als Ausrufezeichenschl\u00fcsselnummer", 'W', "3w",
     "zul\u00e4ssig\nHinweis: nach \u00a7 295 nur als Ausrufezeichenschl\u00fcsselnummer\n", 0},
    {"not terminal, not for coding", "A00", "A00.-",
     "nicht zur Verschl\u00fcsselung zugelassen, kein kodierbarer Endpunkt, in Mitteleuropa sehr "
     "selten, meldepflichtig nach IfSG, Laborausschlussziffer nach IfSG",
     'M', "40y",
     "Muss-Fehler: nach \u00a7 295 nicht zur Verschl\u00fcsselung zugelassen\n"
     "Hinweis: kein kodierbarer Endpunkt\n"
     "Kann-Fehler: in Mitteleuropa sehr selten\n",
     1},
    // Allowed as a primary code under \u00a7 295, as practice software checks, though
    // it is no end point; not for coding under \u00a7 301.
    {"not terminal, primary under 295", "E11.9", "E11.9-",
     "nach \u00a7 295 zugelassen, nach \u00a7 301 nicht zugelassen, kein kodierbarer Endpunkt",
     'M', "60y",
     "zul\u00e4ssig\nHinweis: kein kodierbarer Endpunkt, nach \u00a7 295 aber zugelassen\n", 0},
    {"not terminal, not for coding under 301", "E11.9", "E11.9-",
     "nach \u00a7 295 zugelassen, nach \u00a7 301 nicht zugelassen, kein kodierbarer Endpunkt",
     'X', "60y",
     "Muss-Fehler: nach \u00a7 301 nicht zur Verschl\u00fcsselung zugelassen\n"
     "Hinweis: kein kodierbarer Endpunkt\n",
     1, 301},
    {"notifiable and very rare", "A00.0", "A00.0",
     "in Mitteleuropa sehr selten, meldepflichtig nach IfSG, Laborausschlussziffer nach IfSG", 'W',
     "5d", "Kann-Fehler: in Mitteleuropa sehr selten\n", 0},
    {"notifiable, not rare", "A01.0", "A01.0",
     "meldepflichtig nach IfSG, Laborausschlussziffer nach IfSG", 'M', "40y", "zul\u00e4ssig\n", 0},
    {"no restriction", "E11.90", "E11.90", "zur Verschl\u00fcsselung zugelassen", 'W', "70y",
     "zul\u00e4ssig\n", 0},
};

#endif  // ORDOVIS_TESTS_CORE_EDITION2015DETAILS_H_
