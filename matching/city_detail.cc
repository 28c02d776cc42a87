// The detail of the city of the last line.
#include "matching/city_detail.h"

#include <cstring>

#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/amsii_query.h"
#include "refdata/city_lookups.h"
#include "refdata/lookup_sql.h"
#include "refdata/non_postal_lookups.h"

namespace {

// Its 0 is what both fillers and city_detail_fill hand on, so one return statement logs the
// lookup, marks the record and ends the fill.
int failed(thread_record& r, int code, const char* lookup) {
  sql_log(code, "resolve_city()", lookup);
  r.data_failure = 1;
  return 0;
}

int fill_non_postal(thread_record& r, int state_key) {
  cityzip_record& cz = r.city_cz;
  non_postal_detail detail;
  int count = 0;
  const char* zip_keys = NonPostalDetail(cz.npc_name_key, state_key, &detail, &count);
  // A negative count is an error code, so it is tested before any npc field of city_cz is
  // overwritten.
  if (count < 0) return failed(r, count, "NonPostalDetail()");
  cz.npc_rows = count;
  copy_comma_list(cz.npc_zip_key_list, sizeof cz.npc_zip_key_list, zip_keys);
  cz.npc_city_keys = copy_comma_list(cz.npc_city_key_list, sizeof cz.npc_city_key_list, detail.city_keys);
  cz.npc_groups = copy_comma_list(cz.npc_group_list, sizeof cz.npc_group_list, detail.groups);
  cz.npc_finances = copy_comma_list(cz.npc_finance_list, sizeof cz.npc_finance_list, detail.finances);
  return 1;
}

int fill_postal(thread_record& r, int state_key) {
  cityzip_record& cz = r.city_cz;
  city_detail detail;
  const int rows = CtyDetail(state_key, cz.city_key, &detail);
  if (rows < 0) return failed(r, rows, "CtyDetail()");
  cz.city_group = detail.group;
  cz.several_finance = detail.several;
  cz.finance_number = detail.finance;
  copy_cut(cz.finance_list, sizeof cz.finance_list, detail.finance_list);
  // The group and finance fields are stored in cz first, because fill_single_zip works on that
  // same record.
  return fill_single_zip(r, cz, state_key, cz.city_key, 0, "resolve_city()") ? 1 : 0;
}

}  // namespace

int copy_comma_list(char* out, std::size_t size, const char* list) {
  if (size == 0) return 0;
  out[0] = '\0';
  if (list == nullptr || list[0] == '\0') return 0;
  std::size_t length = std::strlen(list);
  if (length >= size) {
    // One byte is kept for the terminator. With "101,205,33" and size 8 the walk starts at index
    // 7, a comma, and keeps "101,205"; with size 7 it goes from index 6 back to 3 and keeps "101".
    // A first item that does not fit leaves length 0, hence an empty list.
    length = size - 1;
    while (length > 0 && list[length] != ',') --length;  // the comma after the last whole item
  }
  std::memcpy(out, list, length);
  out[length] = '\0';
  if (length == 0) return 0;
  int items = 1;
  for (std::size_t i = 0; i < length; ++i) items += out[i] == ',' ? 1 : 0;
  return items;
}

int city_detail_fill(thread_record& r, std::uint8_t* zip_found, int state_key, bool postal) {
  cityzip_record& cz = r.city_cz;
  if (*zip_found != 0) {
    const int rc = ValidCityName4Zip(postal ? 0 : 1, state_key, r.zip_cz.zip_key, postal ? cz.city_name : cz.npc_name);
    if (rc < 0) return failed(r, rc, "ValidCityName4Zip()");
    if (rc > 0) r.lastline.city_valid_for_zip = 1;
    // Clearing *zip_found changes the caller's flag, but the city's own detail is still filled
    // below.
    if (r.lastline.zip_is_unique != 0 && rc == 0) {
      r.lastline.unique_zip_city_invalid = 1;
      *zip_found = 0;
    }
  }
  return postal ? fill_postal(r, state_key) : fill_non_postal(r, state_key);
}
