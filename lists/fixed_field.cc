/*
 * Moves fixed-length records between the list and the shared address record of lists(), using the
 * 1-based offsets and lengths of the file description. Reading checks the whole line first, then
 * copies out each described field. Building starts from a blank record and places values in a set
 * order, where a later value overwrites an earlier one on the same bytes. The result level decides
 * whether input overlays or CASS values fill the shared columns. When building fails, the output
 * string holds the error text instead of a record.
 */
#include "lists/fixed_field.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "lists/delimited_record.h"
#include "lists/field_ids.h"
#include "lists/field_text.h"
#include "lists/line_reader.h"
#include "lists/list_context.h"
#include "lists/record_errors.h"
#include "lists/user_flags.h"

namespace {

// Copies a field of the line with its trailing white space dropped. False (logged)
// when what is left is longer than the store.
bool copy_field(const std::string& line, int offset, int length, char* to, int store, int32_t id, uint32_t record) {
  // A field that does not lie wholly inside the line is skipped as a success and its store is left
  // alone. With a 10-byte line, offset 9 and length 3 end at byte 11, so nothing is copied, not
  // even the two bytes that exist.
  if (offset < 1 || length < 1 || std::size_t(offset - 1 + length) > line.size()) return true;
  const char* from = line.c_str() + offset - 1;
  const int n = fcmn_trimmed_length(from, length);
  // The trimmed length is what counts, so a wide column with a short value passes. One byte of the
  // store is kept for the NUL.
  if (n > store - 1) {
    field_length_error("Fixed", "read_fixed_field()", record, id, n, store - 1,
                       std::string(from, std::size_t(n)).c_str());
    return false;
  }
  std::memcpy(to, from, std::size_t(n));
  to[n] = '\0';
  return true;
}

void report(const char* text) {
  NUVLogErr(-1, "read_fixed_field()", text, nullptr);
  nuv_print(lists().msg, nullptr, "%s\n", text);
}

}  // namespace

int read_fixed_field(uint32_t record_number, bool join_flags) {
  lists_context& c = lists();
  address_record& r = c.record;
  const imp_def& def = c.file_desc;
  clear_address_record(r);
  r.record_number = record_number;
  char line[kLongestFixedRecord + 2];
  char text[512];
  // Cleared so that the errno in the message below is not left over from an earlier call.
  errno = 0;
  int stored = 0;
  if (ztgets(line, sizeof line, c.imp_fp, c.line_end_mode, &stored) == nullptr) {
    // A null result without a stream error is the normal end of the list, so nothing is logged.
    if (std::ferror(c.imp_fp) == 0) return kFixedEof;
    std::snprintf(text, sizeof text, "ERROR: %s fgets() rec=%d errno=%d %s\n", "read_fixed_field()",
                  int(record_number) + 1, errno, std::strerror(errno));
    report(text);
    return kFixedReadError;
  }
  const std::size_t length = std::size_t(stored);
  // Searches the stored length rather than up to the first NUL, and comes before the copies
  // because the stores are NUL-terminated text that would end early at such a byte. Record and
  // byte are both reported counting from 1.
  if (const void* nul = std::memchr(line, '\0', length)) {
    std::snprintf(text, sizeof text, "ERROR: %s NUL byte rec=%d byte=%d", "read_fixed_field()", int(record_number) + 1,
                  int(static_cast<const char*>(nul) - line) + 1);
    report(text);
    return kFixedNulByte;
  }
  // The length must match exactly. In a shorter or longer line the described offsets could point
  // at the wrong data.
  if (length != std::size_t(def.record_length)) {
    std::snprintf(text, sizeof text, "ERROR: %s length rec=%d file-record-length=%d desc-record-length=%d",
                  "read_fixed_field()", int(record_number) + 1, int(length), int(def.record_length));
    report(text);
    return kFixedWrongLength;
  }
  c.fixed_record.assign(line, length);
  const std::string& rec = c.fixed_record;
  // The failures are gathered with &=, which still makes each call, so one pass logs every field
  // that is too long up to the user-defined ones before the record is refused.
  bool ok = true;
  for (int id = 1; id <= kFieldSlots; ++id) {
    const int f = id - 1;
    // A column of the field's own wins. The overlay position is used only when there is none, and
    // only for ids up to kOverlaySlots.
    if (def.field_column[f] != -1) {
      ok &= copy_field(rec, def.field_offset[f], def.field_length[f], r.field[f], kFieldValueSize, id, record_number);
    } else if (id <= kOverlaySlots && def.overlay_column[f] != -1) {
      ok &=
          copy_field(rec, def.overlay_offset[f], def.overlay_length[f], r.field[f], kFieldValueSize, id, record_number);
    }
  }
  // General line g has the id -(g + 1), so slot 0 is id -1 and slot 3 is id -4.
  for (int g = 0; g < kGeneralSlots; ++g) {
    if (def.general_column[g] != -1) {
      ok &= copy_field(rec, def.general_offset[g], def.general_length[g], r.general[g], kFieldValueSize, -(g + 1),
                       record_number);
    } else if (def.general_overlay_column[g] != -1) {
      ok &= copy_field(rec, def.general_overlay_offset[g], def.general_overlay_length[g], r.general[g], kFieldValueSize,
                       -(g + 1), record_number);
    }
  }
  for (int k = 0; k < kDpvSlots; ++k) {
    if (def.dpv_column[k] != -1)
      ok &= copy_field(rec, def.dpv_offset[k], def.dpv_length[k], r.dpv[k], kShortValueSize, 101 + k, record_number);
  }
  for (int k = 0; k < kLacsSlots; ++k) {
    if (def.lacs_column[k] != -1)
      ok &= copy_field(rec, def.lacs_offset[k], def.lacs_length[k], r.lacs[k], kShortValueSize, 201 + k, record_number);
  }
  for (int k = 0; k < kPaveSlots; ++k) {
    if (def.pave_column[k] != -1)
      ok &= copy_field(rec, def.pave_offset[k], def.pave_length[k], c.pave[k], kPaveValueSize, kIdFirstPave + k,
                       record_number);
  }
  for (int k = 0; k < def.udf_count; ++k) {
    ok &= copy_field(rec, def.udf_offset[k], def.udf_length[k], r.udf[k], kUdfValueSize, kIdUdf + k, record_number);
  }
  if (!ok) return kFixedFieldTooLong;
  // Flags come last and stop at the first failure, unlike the fields above, because each value may
  // be joined as soon as it is copied.
  for (int k = 0; k < def.flag_count; ++k) {
    if (!copy_field(rec, def.flag_offset[k], def.flag_length[k], r.flag_value[k], kFieldValueSize, kIdFirstFlag + k,
                    record_number)) {
      return kFixedFieldTooLong;
    }
    if (!join_flags) continue;
    // A single flag needs no name: its value becomes USER Flags as it stands. Two or more are
    // joined with their names, and that text can outgrow the field.
    if (def.flag_count == 1) {
      std::memcpy(r.field[kIdUserFlags - 1], r.flag_value[0], kFieldValueSize);
    } else if (join_user_flag(r, def.flag_name[k], r.flag_value[k]) != 0) {
      std::snprintf(text, sizeof text, "ERROR: %s user-flag overflow rec=%d flag=(%s) off=%d len=%d data=(%s)",
                    "read_fixed_field()", int(record_number) + 1, def.flag_name[k], int(def.flag_offset[k]),
                    int(def.flag_length[k]), r.flag_value[k]);
      report(text);
      return kFixedFlagOverflow;
    }
  }
  return 0;
}

// Writes only the bytes of value. The blanks after it are those already in out, so the caller must
// supply a blank record or pad the value. "AB" at offset 3 with length 5 changes bytes 3 and 4 and
// leaves 5 to 7 as they were.
int set_fixed_field(std::string& out, const char* value, const char* name, int offset, int length) {
  const std::size_t n = std::strlen(value);
  if (offset < 1 || std::size_t(offset - 1 + length) > out.size() || n > std::size_t(length)) {
    const address_record& r = lists().record;
    char text[1200];
    std::snprintf(text, sizeof text, "%s ERROR: overflow record=%d key=(%s) field=(%s) off=%d len=%d data(%s)",
                  "set_fixed_field()", int(r.record_number) + 1, r.field[kIdClientKey - 1], name, offset, length,
                  value);
    // The record being built is lost here, so no further value may be placed in out after a
    // failure.
    out = text;
    return -1;
  }
  out.replace(std::size_t(offset - 1), n, value);
  return 0;
}

void split_delivery_line() {
  lists_context& c = lists();
  const imp_def& def = c.file_desc;
  address_record& r = c.record;
  char* line = r.field[kIdCassDeliveryLine - 1];
  const int declared = def.field_length[kIdCassDeliveryLine - 1];
  const int split = r.delivery_split;
  // Past this test the text is longer than declared and split is at most declared, so line + split
  // lies inside the text. With 20 declared, a 30-character line and a split of 18, the first 18
  // stay and 12 move. A second call changes nothing, since the line now fits.
  if (int(std::strlen(line)) <= declared || split > declared) return;
  std::snprintf(r.field[kIdCassDeliveryLine2 - 1], kFieldValueSize, "%s", line + split);
  line[split] = '\0';
}

namespace {

// Places values and remembers the first failure in code. After that each placement does nothing,
// which keeps the error text in out intact and lets the caller test code once after many steps.
struct builder {
  std::string& out;
  const imp_def& def;
  address_record& r;
  int code = 0;
  bool place(const char* value, const char* name, int offset, int length, int step) {
    // An offset of 0 or less means the value has no place in the record, which is not an error.
    if (code != 0 || offset <= 0) return code == 0;
    if (set_fixed_field(out, value, name, offset, length) != 0) code = step;
    return code == 0;
  }
  // Places the record's own value of the id unless the caller passes another text. An id without a
  // column is passed over.
  void field(int id, int step, const char* value = nullptr) {
    const int f = id - 1;
    if (def.field_column[f] == -1) return;
    place(value != nullptr ? value : r.field[f], field_name(id), def.field_offset[f], def.field_length[f], step);
  }
};

// Ids that are written only at result level 3 or above: ZIP+4, delivery point, check digit,
// barcode, default, address type and the two LOT fields.
bool exact_only(int id) {
  return id == 26 || id == 29 || id == 30 || id == 32 || id == 36 || id == 37 || id == 41 || id == 42;
}

}  // namespace

int create_fixed_field(std::string& out) {
  lists_context& c = lists();
  const imp_def& def = c.file_desc;
  address_record& r = c.record;
  const int level = r.result_digit;
  // Runs before anything is placed because it changes two fields of the address record that are
  // written further down.
  if (level != 0 && def.split_candidate) split_delivery_line();
  out.assign(std::size_t(def.record_length), ' ');
  builder b{out, def, r};
  for (int g = 0; g < kGeneralSlots; ++g) {
    if (def.general_column[g] != -1)
      b.place(r.general[g], field_name(-(g + 1)), def.general_offset[g], def.general_length[g], kBuildGeneral);
  }
  const bool firm_text = r.firm_source != nullptr && r.firm_source[0] != '\0';
  for (int id = 1; id <= kOverlaySlots; ++id) {
    // The firm's source text replaces the stored firm only when the firm has no overlay position.
    if (id == kIdFirm && firm_text && def.overlay_column[kIdFirm - 1] == -1) {
      b.field(id, kBuildInputFields, r.firm_source);
    } else {
      b.field(id, kBuildInputFields);
    }
  }
  // These three are written at each level, so the CASS loop below leaves them out.
  b.field(kIdCassErrorCode, kBuildUserFields);
  b.field(kIdPmb, kBuildUserFields);
  b.field(kIdCassEws, kBuildUserFields);
  if (level == 0) {
    for (int g = 0; g < kGeneralSlots; ++g) {
      if (def.general_overlay_column[g] != -1) {
        b.place(r.general[g], field_name(-(g + 1)), def.general_overlay_offset[g], def.general_overlay_length[g],
                kBuildOverlayGeneral);
      }
    }
    // Starts at 2, so the client key is not placed through an overlay.
    for (int id = 2; id <= kOverlaySlots; ++id) {
      const int f = id - 1;
      if (def.overlay_column[f] != -1)
        b.place(r.field[f], field_name(id), def.overlay_offset[f], def.overlay_length[f], kBuildOverlayFields);
    }
    const int dl = kIdCassDeliveryLine - 1;
    if (r.pobox_line[0] != '\0' && def.field_column[dl] != -1) {
      // Padded to the full field because placing writes only the value's own bytes; the tail of a
      // longer text already there would otherwise show. An 8-character box line in a 30-byte field
      // gets 22 blanks.
      std::string padded = r.pobox_line;
      if (padded.size() < std::size_t(def.field_length[dl])) padded.resize(std::size_t(def.field_length[dl]), ' ');
      b.place(padded.c_str(), field_name(kIdCassDeliveryLine), def.field_offset[dl], def.field_length[dl], kBuildPoBox);
    }
    // The city needs rebuilding only when one side holds city and state in one field and the other
    // does not.
    if (def.field_column[kIdCassCity - 1] != -1 && def.cass_city_state_joined != def.city_state_joined) {
      std::string city;
      if (!overlay_city(city)) {
        char text[400];
        std::snprintf(
            text, sizeof text,
            "%s ERROR: Overlay of (CASS) city with (INPUT) agregate-city-state parse failure=%d key=(%s) field (%d/%d)",
            "create_fixed_field()", int(r.record_number) + 1, r.field[kIdClientKey - 1],
            int(def.field_offset[kIdCassCity - 1]), int(def.field_length[kIdCassCity - 1]));
        out = text;
        return kBuildCityParse;
      }
      b.field(kIdCassCity, kBuildOverlayCity, city.c_str());
    }
  } else {
    for (int id = 16; id <= 46; ++id) {
      if (id == kIdCassErrorCode || id == kIdPmb || id == kIdUserFlags || id == kIdCassEws) continue;
      if (exact_only(id) && level < 3) continue;
      if (id == kIdCassFirm) {
        const char* firm = r.field[kIdCassFirm - 1];
        // The CASS firm stands when it has text and the address type begins with 'F'. Otherwise an
        // overlaid, non-empty input firm takes its place, from the source text if there is any.
        // Without such an overlay the CASS firm is written even when empty.
        if (!(firm[0] != '\0' && r.field[kIdCassAddressType - 1][0] == 'F') && def.overlay_column[kIdFirm - 1] != -1 &&
            r.field[kIdFirm - 1][0] != '\0') {
          firm = firm_text ? r.firm_source : r.field[kIdFirm - 1];
        }
        b.field(id, kBuildCassFirm, firm);
        continue;
      }
      b.field(id, kBuildCassFields);
    }
  }
  // At a result level other than 0 the described DPV fields are all written. At level 0 only the
  // footnotes are, and id 101 joins them when the footnotes are exactly AAF1 or AAU1.
  const bool all_dpv = level != 0 && def.dpv_count != 0;
  for (int k = 0; k < kDpvSlots; ++k) {
    if (def.dpv_column[k] == -1) continue;
    const int id = 101 + k;
    const char* foot = r.dpv[kIdDpvFootnotes - 101];
    const bool wanted = all_dpv || id == kIdDpvFootnotes ||
                        (id == 101 && (std::strcmp(foot, "AAF1") == 0 || std::strcmp(foot, "AAU1") == 0));
    if (wanted) b.place(r.dpv[k], field_name(id), def.dpv_offset[k], def.dpv_length[k], kBuildDpv);
  }
  if (def.lacs_count != 0) {
    for (int k = 0; k < kLacsSlots; ++k) {
      if (def.lacs_column[k] != -1)
        b.place(r.lacs[k], field_name(201 + k), def.lacs_offset[k], def.lacs_length[k], kBuildLacs);
    }
  }
  for (int k = 0; k < kPaveSlots; ++k) {
    if (def.pave_column[k] != -1)
      b.place(c.pave[k], field_name(kIdFirstPave + k), def.pave_offset[k], def.pave_length[k], kBuildPave);
  }
  // Must come before the hyphen, which is written straight into out and would land in the error
  // text.
  if (b.code != 0) return b.code;
  const int zip = kIdCassZip - 1, zip4 = kIdCassZip4 - 1;
  // The position counts from 1, and 0 means no hyphen. It is written only between a 5-digit-long
  // ZIP and a 4-digit-long add-on, so a record with an empty ZIP+4 keeps the byte as it was.
  if (def.hyphen_position != 0 && std::strlen(r.field[zip]) == 5 && std::strlen(r.field[zip4]) == 4 &&
      std::size_t(def.hyphen_position) <= out.size()) {
    out[std::size_t(def.hyphen_position - 1)] = '-';
  }
  for (int k = 0; k < def.flag_count; ++k) {
    if (def.flag_name[k][0] != '\0')
      b.place(r.flag_value[k], def.flag_name[k], def.flag_offset[k], def.flag_length[k], kBuildFlags);
  }
  for (int k = 0; k < def.udf_count; ++k) {
    b.place(r.udf[k], def.udf_name[k], def.udf_offset[k], def.udf_length[k], kBuildUdfs);
  }
  if (b.code != 0) return b.code;
  if (out.size() != std::size_t(def.record_length)) {
    char text[200];
    std::snprintf(text, sizeof text, "%s ERROR: buflen=%d vs. imp_def.record_length=%d", "create_fixed_field()",
                  int(out.size()), int(def.record_length));
    out = text;
    return kBuildLength;
  }
  return 0;
}
