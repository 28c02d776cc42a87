/*
 * Fills city and single-ZIP fields of the thread record's city descriptions from reference
 * lookups. A candidate's ZIP key is resolved into apz_cz, which is cleared first, while work_cz is
 * completed in place and must already carry its group, finance and ZIP fields. The single-ZIP
 * rules also read the last-line state, so its unique-ZIP flags have to be set before.
 */
#include "matching/cityzip.h"

#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/amsii_query.h"
#include "refdata/city_lookups.h"
#include "refdata/lookup_sql.h"

int load_apz_city(thread_record& r, int state_key, int zip_key, const char* state_code) {
  cityzip_record& cz = r.apz_cz;
  cityzip_init(cz);
  cz.state_key = state_key;
  cz.zip_key = zip_key;
  copy_cut(cz.state_code, sizeof cz.state_code, state_code);
  apz_city city;
  const int rc = Apz2CtyZip(state_key, zip_key, &city);
  // The lookup fills what it read before a failure; that much is kept.
  cz.city_key = city.city_key;
  cz.unique_zip = city.unique_zip;
  copy_cut(cz.city_name, sizeof cz.city_name, city.city_name);
  copy_cut(cz.abbreviation, sizeof cz.abbreviation, city.abbreviation);
  cz.county = city.county;
  copy_cut(cz.zip_code, sizeof cz.zip_code, city.zip);
  cz.name_key = city.name_key;
  cz.abbreviation_key = city.abbreviation_key;
  if (rc < 0) {
    sql_log(rc, "load_apz_city()", "Apz2CtyZip()");
    r.data_failure = 1;
  }
  // Results that are not negative become 0, so a caller only has to tell zero from a failure code.
  return rc < 0 ? rc : 0;
}

// A failed name lookup does not stop the single-ZIP step, which depends on the keys and not on the
// name.
void fill_city_name(thread_record& r, int city_key, int state_key) {
  cityzip_record& cz = r.work_cz;
  if (const int rc = Apc2Cty(city_key, state_key, cz.city_name); rc < 0) {
    sql_log(rc, "fill_city_name()", "Apc2Cty()");
    r.data_failure = 1;
  }
  (void)fill_single_zip(r, cz, state_key, city_key, cz.finance_number, "fill_city_name()");
}

bool fill_single_zip(thread_record& r, cityzip_record& cz, int state_key, int city_key, int finance,
                     const char* caller) {
  const lastline_state& l = r.lastline;
  // Cleared ahead of the branches, so a return without a single ZIP, a failed lookup included,
  // leaves no value of an earlier city.
  cz.single_zip[0] = '\0';
  cz.single_zip_key = -1;
  if (cityzip_has_group(cz)) {
    if (l.zip_is_unique != 0 && l.unique_zip_city_invalid == 0) {
      copy_cut(cz.single_zip, sizeof cz.single_zip, cz.zip_code);
      cz.single_zip_key = cz.zip_key;
    }
    return true;
  }
  if (l.zip_is_unique != 0 || cz.several_finance != 0) return true;
  char zip[kZipTextSize];
  int zip_key = -1;
  const int rc = Apc2SngZipFno(state_key, city_key, finance, &zip_key, zip);
  if (rc == 0) {
    copy_cut(cz.single_zip, sizeof cz.single_zip, zip);
    cz.single_zip_key = zip_key;
    return true;
  }
  // kAmsiiBadShape is a city without exactly one ZIP of the finance number:
  // no single ZIP, not a failure of the data.
  if (rc == kAmsiiBadShape) return true;
  sql_log(rc, caller, "Apc2SngZipFno()");
  r.data_failure = 1;
  return false;
}
