/*
 * Sorts a last line by how its ZIP and city agree, and names the result. classify_lastline runs
 * ordered tests in which the first match wins. lastline_class_name uses the relation as a row
 * index, so the enum order and lastline_class_table must stay in step.
 */
#include "matching/lastline_class.h"

#include "common/words.h"
#include "matching/thread_record.h"

lastline_relation classify_lastline(const thread_record& r) {
  const lastline_state& l = r.lastline;
  const cityzip_record& zip = r.zip_cz;
  const cityzip_record& city = r.city_cz;
  if (l.zip_found == 0) {
    return l.city_postal != 0 ? lastline_relation::city_without_zip : lastline_relation::nonpostal_without_zip;
  }
  if (l.city_found == 0) return lastline_relation::zip_without_city;
  // A city with both flags set is classed as postal; lastline_class_name picks the other name for
  // it.
  if (l.city_postal != 0) {
    // Comes before the key comparisons, so a unique ZIP keeps its own class even when the city
    // keys are equal.
    if (l.zip_is_unique != 0) return lastline_relation::unique_zip_in_city;
    if (zip.city_key == city.city_key) return lastline_relation::zip_in_city;
    if (zip.finance_number == city.finance_number) return lastline_relation::same_finance;
    return lastline_relation::zip_and_city_differ;
  }
  if (l.zip_is_unique != 0) return lastline_relation::unique_zip_nonpostal;
  if (key_in_comma_list(zip.zip_key, city.npc_zip_key_list)) return lastline_relation::zip_in_nonpostal_zips;
  if (key_in_comma_list(zip.city_key, city.npc_city_key_list)) return lastline_relation::zip_city_in_nonpostal;
  return lastline_relation::zip_and_nonpostal_differ;
}

const char* lastline_class_name(const thread_record& r) {
  const lastline_class_row& row = lastline_class_table[static_cast<int>(classify_lastline(r))];
  const bool both = r.lastline.city_postal != 0 && r.lastline.city_nonpostal != 0;
  // A row without a nonpostal name falls back to its ordinary one.
  return both && row.name_nonpostal != nullptr ? row.name_nonpostal : row.name;
}
