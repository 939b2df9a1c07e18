/*
 * Compares two sets of code details field by field, and builds the name and the publisher's
 * sentence for an edition's year.
 */
#include "core/codedetails.h"

// A field added to the struct must be added here too, or a difference in it goes unnoticed.
bool CodeDetails::operator==(const CodeDetails& o) const {
  return terminal == o.terminal && usage_295 == o.usage_295 && usage_301 == o.usage_301 &&
         sex == o.sex && sex_error == o.sex_error && lowest_age == o.lowest_age &&
         highest_age == o.highest_age && age_error == o.age_error && rare == o.rare &&
         has_content == o.has_content && notifiable == o.notifiable &&
         laboratory_exclusion == o.laboratory_exclusion;
}

EditionInfo EditionOfYear(int year) {
  EditionInfo e;
  if (year == 0) return e;
  e.name = "ICD-10-GM " + std::to_string(year);
  // The r after \xFC is no hex digit, so it ends the escape.
  const char* publisher =
      year <= 2019
          ? "Deutschen Instituts f\xFCr Medizinische Dokumentation und Information (DIMDI)"
          : "Bundesinstituts f\xFCr Arzneimittel und Medizinprodukte (BfArM)";
  e.attribution = std::string("Die Erstellung erfolgt unter Verwendung der maschinenlesbaren "
                              "Fassung des ") + publisher + ".";
  return e;
}
