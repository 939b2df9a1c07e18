#include "core/codedetails.h"

bool CodeDetails::operator==(const CodeDetails& o) const {
  return terminal == o.terminal && usage_295 == o.usage_295 && usage_301 == o.usage_301 &&
         sex == o.sex && sex_error == o.sex_error && lowest_age == o.lowest_age &&
         highest_age == o.highest_age && age_error == o.age_error && rare == o.rare &&
         has_content == o.has_content && notifiable == o.notifiable &&
         laboratory_exclusion == o.laboratory_exclusion;
}
