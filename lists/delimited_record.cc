/*
 * Moves records between delimited text and the shared context that lists() returns. read_delimited
 * reads one record with fscan_csv and passes each column to set_delimited_field, once for its own
 * id and once for its overlay id, after clearing the fields of the previous record.
 * create_delimited goes the other way: it walks the same column description, picks a value for
 * each column by id and result level, and appends it through qualify_field. Field ids count from
 * 1, so id n is at index n - 1 of the record's field array.
 */
#include "lists/delimited_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "common/word_shape.h"
#include "lists/field_ids.h"
#include "lists/field_text.h"
#include "lists/header_translation.h"
#include "lists/list_context.h"
#include "lists/record_errors.h"
#include "lists/user_flags.h"

namespace {

constexpr int kLongestValue = 8192;

// Splits a joined "ZIP-ZIP4" or 9-digit ZIP into CASS Zip Code and Zip+4.
void split_zip4(address_record& r) {
  char* zip = r.field[kIdCassZip - 1];
  char* zip4 = r.field[kIdCassZip4 - 1];
  // The work is done on a copy because both fields are rewritten from it, and printing a buffer
  // into itself is undefined.
  char text[11] = {};
  const std::size_t n = strnlen(zip, 10);  // a longer text is cut to 10
  std::memcpy(text, zip, n);
  zip4[0] = '\0';
  if (n == 5 && fcmn_is_numeric(text) == 5) return;
  // 12345-6789 becomes 12345 and 6789.
  if (n == 10 && text[5] == '-') {
    text[5] = '\0';
    if (fcmn_is_numeric(text) == 5 && fcmn_is_numeric(text + 6) == 4) {
      std::snprintf(zip, kFieldValueSize, "%s", text);
      std::snprintf(zip4, kFieldValueSize, "%s", text + 6);
      return;
    }
  } else if (n == 9 && fcmn_is_numeric(text) == 9) {
    // The last four digits must be copied out first, because the NUL written at text[5] overwrites
    // the first of them.
    std::snprintf(zip4, kFieldValueSize, "%s", text + 5);
    text[5] = '\0';
    std::snprintf(zip, kFieldValueSize, "%s", text);
    return;
  }
  // A text of no accepted form leaves both fields empty.
  zip[0] = '\0';
}

int store_user_flag(lists_context& c, int n, const char* value, int mode) {
  const imp_def& def = c.file_desc;
  address_record& r = c.record;
  std::snprintf(r.flag_value[n], kFieldValueSize, "%s", value);
  // With a single flag, its value is the whole user flags field, whatever the mode.
  if (def.flag_count == 1) {
    std::snprintf(r.field[kIdUserFlags - 1], kFieldValueSize, "%s", value);
    return 0;
  }
  if ((mode & kJoinFlags) == 0) return 0;
  return join_user_flag(r, def.flag_name[n], value);
}

}  // namespace

// Returns 0 also for ids that are not stored: the excluded ranges, PAVE ids without kPaveFields,
// and ids that have no slot. A null value is stored as empty text.
int set_delimited_field(int32_t id, const char* value, int mode) {
  lists_context& c = lists();
  char copy[kLongestValue + 1];
  std::snprintf(copy, sizeof copy, "%s", value != nullptr ? value : "");
  const int n = fcmn_trimmed_length(copy, int(std::strlen(copy)));
  copy[n] = '\0';
  if (id == 0 || (id >= 47 && id < kIdFirstFlag) || id == 105 || id == 106) return 0;
  if (id >= kIdFirstPave && id <= kIdLastPave && (mode & kPaveFields) == 0) return 0;
  int size = 0;
  char* slot = address_slot(c.record, c.pave, id, &size);
  if (slot == nullptr) return 0;
  // One byte of the slot is kept for the NUL. A value that is too long is logged and leaves the
  // slot as it was.
  if (n > size - 1) {
    field_length_error("Delimited", "set_delimited_field()", c.record.record_number, id, n, size - 1, copy);
    return -1;
  }
  if (id >= kIdFirstFlag && id < kIdFirstFlag + kMaxFlags) return store_user_flag(c, id - kIdFirstFlag, copy, mode);
  std::memcpy(slot, copy, std::size_t(n) + 1);
  // Runs after the copy because split_zip4 reads the ZIP from the record. It also resets the Zip+4
  // field, whatever that held.
  if (id == kIdCassZip && c.file_desc.cass_zip_plus4_joined) split_zip4(c.record);
  return 0;
}

// Returns 0 when all columns were stored, -3 when at least one was refused, -1 for a syntax error,
// -2 for an overflow and -9999 at the end of the file. In header mode the result is that of
// load_header.
int read_delimited(uint32_t record_number, int mode, bool header_mode, const char* copy_path) {
  lists_context& c = lists();
  // The first record raises the setting itself, so later users of nuv_config see the raised value
  // too.
  if (record_number == 0 && nuv_config.SPC_DELIM < kListCsv.raise_to) nuv_config.SPC_DELIM = kListCsv.raise_to;
  c.csv.record_number = record_number;
  clear_address_record(c.record);
  c.record.record_number = record_number;
  const int longest = csv_longest(kListCsv, nuv_config.SPC_DELIM);
  const int got = fscan_csv(c.imp_fp, c.csv, nuv_config.DFLD_DELIM, nuv_config.DFLD_QUAL, longest);
  char text[160];
  if (got == kCsvEof) return -9999;
  if (got == kCsvSyntax) {
    std::snprintf(text, sizeof text, kListCsv.syntax_text, int(record_number) + 1, c.csv.error_pos + 1);
    NUVLogErr(-1, "read_delimited()", text, c.csv.raw.c_str());
    return -1;
  }
  if (got == kCsvOverflow) {
    std::snprintf(text, sizeof text, kListCsv.overflow_text, int(record_number) + 1, int(nuv_config.SPC_DELIM));
    NUVLogErr(-2, "read_delimited()", text, nullptr);
    return -2;
  }
  if (header_mode) {
    c.delimited_header = c.csv.raw;
    NUVLog("header record", c.delimited_header.c_str(), nullptr);
    return load_header(got, copy_path);
  }
  const imp_def& def = c.file_desc;
  bool failed = false;
  // Surplus columns in the file are ignored, and described columns the record lacks stay cleared.
  // The store has no start for a field past kCsvMaxFields.
  const int columns = std::min(std::min(def.field_count, got), kCsvMaxFields);
  for (int col = 0; col < columns; ++col) {
    const int32_t id = def.column_id[col];
    if (id == kIdSkip) continue;
    const std::string value(c.csv.field(col));
    // A refused value does not end the loop, so the remaining columns are still stored.
    if (id != 0 && set_delimited_field(id, value.c_str(), mode) != 0) failed = true;
    const int32_t overlay = def.column_overlay_id[col];
    if (overlay != 0 && set_delimited_field(overlay, value.c_str(), mode) != 0) failed = true;
  }
  return failed ? -3 : 0;
}

// Converts the input city to the other layout: separate city and state are joined with a blank,
// and a joined text loses its state.
bool overlay_city(std::string& city) {
  const lists_context& c = lists();
  const address_record& r = c.record;
  const std::string input_city = r.field[kIdCity - 1];
  const std::string state = r.field[kIdState - 1];
  if (!c.file_desc.city_state_joined) {
    city = input_city + " " + state;
    return true;
  }
  const std::size_t n = input_city.size();
  // A joined text must end in a blank and two characters: RENO NV has length 7 and a blank at
  // index 4, which gives RENO. Otherwise city is left untouched.
  if (n < 3 || input_city[n - 3] != ' ') return false;
  city = input_city.substr(0, n - 3);
  return true;
}

// Returns the length of the record, which has no line end, or -1 with an error message in out
// instead of the record.
int create_delimited(std::string& out) {
  lists_context& c = lists();
  const imp_def& def = c.file_desc;
  address_record& r = c.record;
  out.clear();
  const int level = r.result_digit;
  for (int col = 0; col < def.field_count && col < kDescMaxLines; ++col) {
    // The delimiter is written before the skip test, so a skipped column still appears as an empty
    // one and later columns keep their places.
    if (col > 0 && nuv_config.DFLD_DELIM != '\0') out.push_back(nuv_config.DFLD_DELIM);
    const int32_t id = def.column_id[col];
    const int32_t source = def.column_overlay_id[col];
    std::string value;
    int size = 0;
    if (id == kIdSkip) {
      continue;
    } else if (id == 0 || (id >= 1 && id <= 15) || id == kIdCassErrorCode || id == kIdPmb || id == kIdCassEws ||
               id == 45 || id == 46 || id < 0 || id > 46) {
      // A column with id 0 has no field of its own and takes its overlay's value.
      const int32_t from = id != 0 ? id : source;
      if (const char* slot = address_slot(r, c.pave, from, &size)) value = slot;
    } else if (id == kIdCassFirm) {
      if (level >= 1 && r.field[kIdCassFirm - 1][0] != '\0') {
        value = r.field[kIdCassFirm - 1];
      } else if (source == kIdFirm) {
        // The firm_source text, when set, takes precedence over the stored input firm.
        value = r.firm_source != nullptr ? r.firm_source : r.field[kIdFirm - 1];
      }
    } else if (level == 0) {
      // At level 0 the CASS columns fall back on input data; without an overlay id, the column is
      // usually left empty.
      if (id == kIdCassDeliveryLine && r.pobox_line[0] != '\0') {
        value = r.pobox_line;
      } else if (id == kIdCassCity && source == kIdCity && def.cass_city_state_joined != def.city_state_joined) {
        // Reached only when exactly one of the two layouts joins city and state, so the input text
        // cannot be copied as it stands.
        if (!overlay_city(value)) {
          char text[400];
          std::snprintf(
              text, sizeof text,
              "%s ERROR: Overlay of (CASS) city with (INPUT) agregate-city-state parse failure=%d key=(%s) field "
              "(%d/%d)",
              "create_delimited()", int(r.record_number), r.field[kIdClientKey - 1], col + 1, id);
          out = text;
          return -1;
        }
      } else if (source != 0) {
        if (const char* slot = address_slot(r, c.pave, source, &size)) value = slot;
      }
    } else {
      // These ids are written only from level 3 up; below that their columns are empty.
      static constexpr int32_t kExactOnly[] = {26, 29, 30, 32, 36, 37, 41, 42};
      const bool exact = std::find(std::begin(kExactOnly), std::end(kExactOnly), id) != std::end(kExactOnly);
      if (exact && level < 3) {
        value.clear();
      } else if ((id == kIdCassUrbanization || id == kIdCassBuilding) && def.urb_building_overlay) {
        // Both columns get the same value: the urbanization, or the building when there is none.
        value = r.field[kIdCassUrbanization - 1][0] != '\0' ? r.field[kIdCassUrbanization - 1]
                                                            : r.field[kIdCassBuilding - 1];
      } else {
        // The earlier branches leave only ids 16 to 44 here, so the index is never negative.
        value = r.field[id - 1];
      }
    }
    qualify_field(out, value, nuv_config.DFLD_DELIM, nuv_config.DFLD_QUAL);
  }
  return int(out.size());
}
