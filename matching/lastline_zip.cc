/*
 * Reads the ZIP from the last token and resolves it into the record's ZIP context. read_zip_form
 * splits the text into ZIP and add-on, then Zip2CtyState looks the ZIP up; when it has no row,
 * zip_move_state searches the ZIP-move tables of the candidate states. The ZIP token and the ZIP
 * texts in r.words are set only once one of the two has succeeded. A database failure is logged,
 * marks the record and ends the resolution.
 */
#include "matching/lastline_zip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/state_table.h"
#include "common/word_shape.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"
#include "refdata/zip_state_lookups.h"

namespace {

constexpr const char* kWhere = "ResolveZipcode()";

// Tests just the first `length` characters, through a terminated copy, since more text may follow:
// of "12345-6789" the 5 before the dash and the 4 after it are tested apart. Lengths of 16 or more
// don't fit the copy and count as not numeric.
bool numeric(const char* text, std::size_t length) {
  char part[16] = {};
  if (length >= sizeof part) return false;
  std::memcpy(part, text, length);
  return fcmn_is_numeric(part) == static_cast<int>(length);
}

void keep_addon(const char* addon, zip_form* out) {
  if (std::strcmp(addon, "0000") != 0 && std::strcmp(addon, "9999") != 0) copy_cut(out->addon, sizeof out->addon, addon);
}

// The first state among the ZIP's candidate states whose ZIP-move table
// holds it; -1 none, -2 after a failed count (logged).
int zip_move_state(const char* zip) {
  char codes[ZIP_STATES_CODES_SIZE];
  std::uint8_t keys[STATE_COUNT];
  const int candidates = zip_states(zip, codes, keys);
  for (int i = 0; i < candidates; ++i) {
    sql_statement s;
    // The column is compared as a number, so leading zeros drop out: "00501" is looked up as 501.
    s.addf("SELECT count(*) FROM zmv_%d WHERE zp5=%d", keys[i], std::atoi(zip));
    int missing = 0;
    const int count = sql_count(s, "zipmove_ape()", &missing);
    // A failed count ends the search at once, so that it is not mistaken for "no state has it".
    if (count < 0) {
      sql_log(count, kWhere, "zipmove_ape()");
      return -2;
    }
    if (count > 0) return keys[i];
  }
  return -1;
}

}  // namespace

// The ZIP text is not among the fields copied; ResolveZipcode sets it separately.
void take_zip_city_state(cityzip_record& cz, const zip_city_state& z) {
  cz.state_key = z.state_key;
  cz.city_key = z.city_key;
  cz.zip_key = z.zip_key;
  cz.finance_number = z.finance;
  cz.city_group = z.group;
  cz.unique_zip = z.unique_zip;
  cz.service_class_16 = z.service_class_16;
  cz.several_finance = z.several_finance;
  copy_cut(cz.city_name, sizeof cz.city_name, z.city_name);
  copy_cut(cz.state_code, sizeof cz.state_code, z.state_code);
  cz.abbreviation_key = z.abbreviation_key;
  copy_cut(cz.abbreviation, sizeof cz.abbreviation, z.abbreviation);
}

bool read_zip_form(char* token, std::size_t token_size, zip_form* out) {
  *out = zip_form{};
  const std::size_t n = std::strlen(token);
  if (n == 10 && token[5] == '-' && numeric(token, 5) && numeric(token + 6, 4)) {
    std::memcpy(out->zip, token, 5);
    keep_addon(token + 6, out);
  } else if (n == 9 && numeric(token, 9)) {
    std::memcpy(out->zip, token, 5);
    keep_addon(token + 5, out);
  } else if (n == 5 && numeric(token, 5)) {
    std::memcpy(out->zip, token, 5);
  } else if ((n == 3 || n == 4) && numeric(token, n)) {
    // "501" becomes "00501". The token is rewritten too, so whoever reads it afterwards sees five
    // digits; its buffer needs room for six bytes.
    std::snprintf(out->zip, sizeof out->zip, "%05d", std::atoi(token));
    copy_cut(token, token_size, out->zip);
  } else {
    return false;
  }
  return true;
}

int ResolveZipcode(thread_record& r) {
  const int last = r.analysis.token_count - 1;
  if (last < 0) return 0;
  zip_form form;
  if (!read_zip_form(r.tokens[last].text, sizeof r.tokens[last].text, &form)) return 0;

  lastline_state& l = r.lastline;
  cityzip_record& cz = r.zip_cz;
  // Cleared before the lookup, so that an early return can't leave the state or city of a former
  // ZIP behind.
  cz.state_code[0] = '\0';
  cz.city_name[0] = '\0';
  zip_city_state found;
  const int rc = Zip2CtyState(form.zip, &found);
  if (rc < 0) {
    sql_log(rc, kWhere, "Zip2CtyState()");
    r.data_failure = 1;
    return 0;
  }
  if (rc > 0) {
    take_zip_city_state(cz, found);
    copy_cut(cz.zip_code, sizeof cz.zip_code, form.zip);
    l.zip_move_state = -1;
  } else {
    l.zip_not_loaded = 1;
    // Set before the ZIP-move search, so it holds even when that finds nothing. With no ZIP token,
    // state_by_code and state_by_name then look just before this token.
    r.analysis.state_token = static_cast<std::int8_t>(last);
    l.zip_move_state = zip_move_state(form.zip);
    if (l.zip_move_state < 0) {
      // Only -2, a failed query, marks the record; -1 just means that no table holds the ZIP.
      if (l.zip_move_state == -2) r.data_failure = 1;
      cityzip_init(cz);
      return 0;
    }
    cz.state_key = l.zip_move_state;
    ape_to_state(l.zip_move_state, cz.state_code);
    // Its ZIP text is what the street search follows the moves from.
    copy_cut(cz.zip_code, sizeof cz.zip_code, form.zip);
  }
  r.analysis.zip_token = static_cast<std::int8_t>(last);
  copy_cut(r.words.zip5, sizeof r.words.zip5, form.zip);
  if (!cityzip_has_group(cz) && cz.unique_zip == 0 && cz.several_finance == 0) {
    copy_cut(cz.single_zip, sizeof cz.single_zip, form.zip);
    cz.single_zip_key = cz.zip_key;
  }
  if (cz.unique_zip != 0) {
    l.zip_is_unique = 1;
    copy_cut(l.unique_zip, sizeof l.unique_zip, form.zip);
    copy_cut(cz.single_zip, sizeof cz.single_zip, form.zip);
  }
  if (form.addon[0] != '\0') {
    copy_cut(l.zip4_addon, sizeof l.zip4_addon, form.addon);
    copy_cut(r.words.zip4, sizeof r.words.zip4, form.addon);
  }
  return 1;
}
