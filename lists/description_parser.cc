/*
 * Turns description text, one "id position length comment" line per field, into an imp_def record.
 * parse_description runs the steps in a fixed order: split the lines, check comments, decide the
 * type, mark overlays, register each line in its slot, then check lengths and compose addresses.
 * The steps share one parse_run, and later ones rely on earlier ones: registration needs the type
 * and the overlay marks. The first error ends the parse and leaves the record marked kDescInvalid.
 */
#include "lists/description_parser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "lists/description_codes.h"
#include "lists/description_parser_internal.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"

namespace {

struct desc_line {
  int32_t id = 0;
  int32_t position = 0;
  int32_t length = 0;
  char comment[kCommentSize] = {};
  // Set on a line whose place the next line takes over; that next line gets overlaying. A line can
  // carry both marks, as when CASS urbanization lies over a general line and CASS building over
  // both.
  bool overlaid = false;
  bool overlaying = false;
};

// The parse of one text: the lines and what the steps found.
struct parse_run {
  imp_def& def;
  bool verbose;
  int* bad_line;
  std::vector<desc_line> lines;

  // Marking the record invalid matters beyond this call: a later quiet parse of the same text then
  // runs in full and does not take the shortcut. The code is handed back so that callers can
  // return it directly.
  int fail(int code, int line) {
    if (bad_line != nullptr) *bad_line = line;
    def.type = kDescInvalid;
    return code;
  }
  template <class... Args>
  int error(int code, int line, const char* format, Args... args) {
    // Only the message depends on verbose; the code, the line number and the invalid type are set
    // either way.
    if (verbose) nuv_print(lists().note, "^", format, args...);
    return fail(code, line);
  }
  template <class... Args>
  void note(const char* format, Args... args) {
    if (verbose) nuv_print(lists().note, nullptr, format, args...);
  }
};

// Cuts the next blank-separated integer off *cursor. Only the id may be
// negative; every number has at most 9 digits.
bool desc_line_int(parse_run& run, const char** cursor, int line_no, bool signed_ok, int32_t* value) {
  // From "-3 1 40 NAME" the first call takes -3 and leaves the cursor at " 1 40 NAME". On failure
  // the cursor and the value stay untouched, and the error is already recorded.
  const char* p = *cursor;
  while (*p == ' ') ++p;
  if (*p == '\0') {
    run.error(kDescBadLine, line_no, "Bad file description line (%d) -- not enough fields", line_no);
    return false;
  }
  const char* start = p;
  if (signed_ok && *p == '-') ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  // Nine digits give at most 999,999,999, which fits in int32_t. A number must end at a blank or
  // at the end of the line, so "12a" is refused and not read as 12.
  if (p == digits || p - digits > 9 || (*p != ' ' && *p != '\0')) {
    run.error(kDescBadLine, line_no, "Bad file description line (%d) -- not an integer", line_no);
    return false;
  }
  *value = int32_t(std::strtol(start, nullptr, 10));
  *cursor = p;
  return true;
}

// Splits the text into lines: each ends at LF (a CR before it dropped) or
// at the end of the text; empty lines are skipped.
int read_lines(parse_run& run, const char* text) {
  const char* p = text;
  while (*p != '\0') {
    const char* lf = std::strchr(p, '\n');
    const char* end = lf != nullptr ? lf : p + std::strlen(p);
    const char* next = lf != nullptr ? lf + 1 : end;
    const char* stop = (end > p && end[-1] == '\r') ? end - 1 : end;
    // Only a truly empty line is skipped. A line of blanks goes on and fails as having not enough
    // fields.
    if (stop == p) {
      p = next;
      continue;
    }
    // Skipped lines are not counted, so a reported line number can be lower than the line's place
    // in the file.
    const int line_no = int(run.lines.size()) + 1;
    if (line_no > kDescMaxLines) {
      return run.error(kDescTooManyLines, line_no, "Description has more than %d lines", kDescMaxLines);
    }
    std::string line(p, stop);
    fcmn_squeeze(line.data());
    // The squeeze works inside the buffer and cannot change the string's own size, so the size is
    // set again from the NUL.
    line.resize(std::strlen(line.c_str()));
    const char* cursor = line.c_str();
    desc_line d;
    if (!desc_line_int(run, &cursor, line_no, true, &d.id) ||
        !desc_line_int(run, &cursor, line_no, false, &d.position) ||
        !desc_line_int(run, &cursor, line_no, false, &d.length)) {
      // desc_line_int has already recorded the error, so only the code is returned.
      return kDescBadLine;
    }
    while (*cursor == ' ') ++cursor;
    // The array starts zeroed and its last byte is never written, so a longer comment is cut and
    // still ends in a NUL.
    std::strncpy(d.comment, cursor, kCommentSize - 1);
    run.lines.push_back(d);
    p = next;
  }
  return kDescOk;
}

// Only verbose parsing refuses duplicates, so a stored description loaded quietly may hold them.
// The comparison respects case, and two empty comments count as equal. The later line of the pair
// is the one reported.
int check_comments(parse_run& run) {
  if (!run.verbose) return kDescOk;
  for (std::size_t j = 1; j < run.lines.size(); ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      const desc_line& a = run.lines[i];
      const desc_line& b = run.lines[j];
      if (std::strcmp(a.comment, b.comment) != 0) continue;
      // These two may share one place in the record, so they may share a comment as well.
      const bool urb_pair = (a.id == kIdCassUrbanization && b.id == kIdCassBuilding) ||
                            (a.id == kIdCassBuilding && b.id == kIdCassUrbanization);
      if (urb_pair) continue;
      return run.error(kDescBadLine, int(j) + 1, "Column Comment Duplicate - %s - first '%s' at off=%d len=%d",
                       b.comment, a.comment, a.position, a.length);
    }
  }
  return kDescOk;
}

// The smallest and largest numbers decide: no zero length or position means fixed, all lengths
// zero means delimited, and all lengths and positions zero means dBASE. A mix of zero and non-zero
// lengths is refused, and so is a zero position among non-zero lengths.
int decide_type(parse_run& run) {
  imp_def& def = run.def;
  int32_t min_len = INT32_MAX, max_len = INT32_MIN, min_pos = INT32_MAX, max_pos = INT32_MIN, last_byte = 0;
  for (const desc_line& d : run.lines) {
    min_len = std::min(min_len, d.length);
    max_len = std::max(max_len, d.length);
    min_pos = std::min(min_pos, d.position);
    max_pos = std::max(max_pos, d.position);
    // The END line marks the record length; it is not a field of its own.
    if (d.id != kIdEnd && d.length > 0) last_byte = std::max(last_byte, d.position + d.length - 1);
  }
  const int n = int(run.lines.size());
  if (n == 0) return run.error(kDescInvalidFormat, 0, "Invalid Format.");
  if (min_len != 0 && min_pos != 0) {
    for (int i = 0; i < n; ++i) {
      const desc_line& d = run.lines[i];
      // With nine digits each, the two numbers add up to at most 1,999,999,998, so the sum cannot
      // overflow. A field at 4,090 of length 7 ends at 4,096 and just fits.
      if (d.position + d.length - 1 > kLongestFixedRecord) {
        return run.error(kDescBeyondRecord, i + 1, "Field ends beyond byte %d - %s", kLongestFixedRecord, d.comment);
      }
    }
    int end_line = -1;
    for (int i = 0; i < n; ++i) {
      // With several END lines the last one counts.
      if (run.lines[i].id == kIdEnd) end_line = i;
    }
    if (end_line < 0) return run.error(kDescEndMissing, n, "End-of-Record Missing");
    // The END line gives the record length as its position. Fields at 1 of length 30 and at 31 of
    // length 2 end at byte 32, so END must stand at 32.
    def.record_length = run.lines[end_line].position;
    if (def.record_length != last_byte) {
      return run.error(kDescBadRecordLength, end_line + 1, "End-of-Record - bad fixed-field record length");
    }
    def.type = kDescFixed;
  } else if (min_len == 0 && max_len == 0) {
    if (min_pos == 0 && max_pos == 0) {
      def.type = kDescDbase;
    } else {
      int32_t before = 0;
      for (int i = 0; i < n; ++i) {
        if (run.lines[i].position > before + 1) {
          return run.error(kDescSkippedColumn, i, "Delimited-Field - skipped field not declared after - %s",
                           i > 0 ? run.lines[i - 1].comment : "");
        }
        before = run.lines[i].position;
      }
      def.type = kDescDelimited;
    }
  } else {
    return run.error(kDescInvalidFormat, 0, "Invalid Format.");
  }
  // Counts lines for now; register_lines lowers it for delimited descriptions, where lines can
  // share a column.
  def.field_count = n;
  return kDescOk;
}

// The reason a line may not overlay the one before it, or nullptr.
const char* overlay_check(parse_run& run, const desc_line& a, const desc_line& b) {
  // An overlay must cover exactly the same place, so a partial overlap is an error whatever the
  // fields are.
  if (a.position != b.position || a.length != b.length) return "- Overlay Field Dimensions Invalid";
  const char cls = field_type(a.id);
  if (cls == kClassGeneral) {
    static constexpr int32_t kGeneralOverlays[] = {kIdCassUrbanization, kIdCassBuilding, kIdCassDeliveryLine,
                                                   kIdCassLastLine,     kIdCassFirm,     kIdCassDeliveryLine2};
    return std::ranges::find(kGeneralOverlays, b.id) != std::end(kGeneralOverlays)
               ? nullptr
               : "- Illegal GEN Address Line Overlay";
  }
  if (a.id == kIdCassUrbanization) {
    if (b.id != kIdCassBuilding) return "- Illegal CASS PR-URB Overlay";
    // The check also records which special overlay was found. register_lines leaves the slot work
    // to its own test, and overlay_notes reads this mark.
    run.def.urb_building_overlay = 1;
    return nullptr;
  }
  if (a.id == kIdFirm) {
    if (b.id != kIdCassFirm) return "- Illegal CASS Firm-Name Overlay";
    run.def.firm_overlay = 1;
    return nullptr;
  }
  const bool input = (a.id >= kIdUrbanization && a.id <= kIdZip) || a.id == kIdLastLine;
  // An input field of id n may be overlaid only by id n + 13, its CASS counterpart.
  if (input && b.id == a.id + 13) return nullptr;
  return "- Input/CASS Overlay Must Be Same Field Type";
}

// Only neighbouring lines are compared, so an overlaying line has to follow directly on the line
// it covers.
int check_overlays(parse_run& run, int32_t min_pos) {
  const int n = int(run.lines.size());
  for (int i = 0; i + 1 < n; ++i) {
    desc_line& a = run.lines[i];
    desc_line& b = run.lines[i + 1];
    // END is exempt because its position is the last byte of the record, which lies inside a
    // field. Descriptions with a zero position have no places to compare.
    if (field_type(a.id) == kClassEndOrSkip || min_pos == 0 || b.id == kIdEnd) continue;
    // A field at 10 of length 5 covers 10 to 14, so a next line at 14 overlaps and one at 15 does
    // not. A line that goes back to an earlier position also counts as overlapping and is then
    // refused, as the positions differ.
    if (!(b.position < a.position + a.length || b.position == a.position)) continue;
    if (const char* reason = overlay_check(run, a, b)) {
      return run.error(kDescInvalidOverlay, i + 2, "Invalid Overlay - %s overlays %s %s", b.comment, a.comment, reason);
    }
    a.overlaid = true;
    b.overlaying = true;
  }
  return kDescOk;
}

void copy_comment(char (&to)[kCommentSize], const char* from) {
  std::strncpy(to, from, kCommentSize - 1);
  to[kCommentSize - 1] = '\0';
}

// One declaration slot: column, offset, length and comment.
struct slot {
  // -1 while the slot is free. Offset and length are filled only for fixed descriptions.
  int32_t* column;
  int32_t* offset;
  int32_t* length;
  char* comment;
};

// Gives each line its slot and, for delimited text, fills the map from column to field id. Returns
// the number of skipped columns or a negative error code. The index of each line stored is kept in
// declared, for compose_addresses.
int register_lines(parse_run& run, declared_lines& declared) {
  imp_def& def = run.def;
  const bool fixed = def.type == kDescFixed;
  const bool delimited = def.type == kDescDelimited;
  int shared = 0;  // CASS lines that overlay another line and so share its column
  int skipped = 0;
  const int n = int(run.lines.size());
  for (int i = 0; i < n; ++i) {
    const desc_line& d = run.lines[i];
    const int line_no = i + 1;
    const char cls = field_type(d.id);
    // An overlaying CASS line takes the column of the line before it. With a firm line at i = 1
    // and the CASS firm over it at i = 2, shared becomes 1 and both get column 1, counted from 0.
    if (cls == kClassCass && d.overlaying) ++shared;
    const int column = i - shared;
    auto place = [&](slot s, int dup_code, int id) -> int {
      // A taken slot means the same field was declared twice; the message names the comment of the
      // first one.
      if (*s.column != -1) {
        return run.error(dup_code, line_no, "Field type %s previously referenced by %s", field_name(d.id), s.comment);
      }
      *s.column = column;
      if (fixed) {
        *s.offset = d.position;
        *s.length = d.length;
      }
      std::memcpy(s.comment, d.comment, kCommentSize);
      if (delimited && id != 0) def.column_id[column] = id;
      return kDescOk;
    };
    auto overlay_into = [&](slot s, int dup_code) -> int {
      const int code = place(s, dup_code, 0);
      if (code == kDescOk && delimited) {
        // The column remembers the covered field here, and column_id stays 0 until the CASS line
        // that follows writes its own id into the same column.
        def.column_overlay_id[column] = d.id;
        def.column_id[column] = 0;
      }
      return code;
    };
    // A field of id 1 to 46 in its own slot, or (overlaid) in the overlay slot of ids 1 to 15.
    auto field_slot = [&](bool overlaid, int dup_overlaid, int dup_plain) -> int {
      const int f = d.id - 1;
      if (overlaid) {
        const int code = overlay_into(
            {&def.overlay_column[f], &def.overlay_offset[f], &def.overlay_length[f], def.overlay_comment[f]},
            dup_overlaid);
        if (code == kDescOk) declared.overlay[f] = i;
        return code;
      }
      const int code = place({&def.field_column[f], &def.field_offset[f], &def.field_length[f], def.field_comment[f]},
                             dup_plain, d.id);
      if (code == kDescOk) declared.field[f] = i;
      return code;
    };
    int code = kDescOk;
    switch (cls) {
      case kClassUser:
        // Firm is the only user field that overlay_check lets another line cover.
        code = field_slot(d.id == kIdFirm && d.overlaid, kDescDupOverlaidFirm, kDescDupUser);
        ++def.user_count;
        break;
      case kClassInput:
        code = field_slot(d.overlaid, kDescDupOverlaidInput, kDescDupInput);
        ++def.input_count;
        break;
      case kClassGeneral: {
        // General ids run downwards from -1, so id -1 is slot 0 and id -3 is slot 2.
        const int g = -d.id - 1;
        if (d.overlaid) {
          code = overlay_into({&def.general_overlay_column[g], &def.general_overlay_offset[g],
                               &def.general_overlay_length[g], def.general_overlay_comment[g]},
                              kDescDupOverlaidGeneral);
        } else {
          code = place({&def.general_column[g], &def.general_offset[g], &def.general_length[g], def.general_comment[g]},
                       kDescDupGeneral, d.id);
        }
        ++def.input_count;
        break;
      }
      case kClassCass:
        // Building over CASS urbanization gets no slot and no count of its own: it shares the
        // column, and urb_building_overlay already tells of it.
        if (d.id == kIdCassBuilding && d.overlaying && i > 0 && run.lines[i - 1].id == kIdCassUrbanization) break;
        code = field_slot(false, kDescDupCass, kDescDupCass);
        ++def.cass_count;
        break;
      case kClassDpv: {
        const int k = d.id - kIdFirstDpv;
        code =
            place({&def.dpv_column[k], &def.dpv_offset[k], &def.dpv_length[k], def.dpv_comment[k]}, kDescDupDpv, d.id);
        // DPV fields, like the LACS ones below, count as CASS fields too, so the CASS figure in
        // the summary includes them.
        ++def.cass_count;
        ++def.dpv_count;
        break;
      }
      case kClassLacs: {
        const int k = d.id - kIdFirstLacs;
        code = place({&def.lacs_column[k], &def.lacs_offset[k], &def.lacs_length[k], def.lacs_comment[k]}, kDescDupLacs,
                     d.id);
        ++def.cass_count;
        ++def.lacs_count;
        break;
      }
      case kClassPave: {
        // The class alone does not bound the id. This test keeps the index inside the PAVE arrays:
        // 326 gives slot 0 and 357 gives slot 31.
        if (d.id < kIdFirstPave || d.id > kIdLastPave) {
          return run.error(kDescPaveOutOfRange, line_no, "PAVE field id %d outside %d-%d - %s", d.id, int(kIdFirstPave),
                           int(kIdLastPave), d.comment);
        }
        const int k = d.id - kIdFirstPave;
        code = place({&def.pave_column[k], &def.pave_offset[k], &def.pave_length[k], def.pave_comment[k]}, kDescDupPave,
                     d.id);
        ++def.pave_count;
        break;
      }
      case kClassFlags: {
        // User flags have no id of their own slot: each takes the next free one and is known by
        // its comment. The limit is tested before anything is written.
        const int k = def.flag_count;
        if (k >= kMaxFlags) {
          return run.error(kDescTooManyFlags, line_no, "User Flags - more than %d - %s", kMaxFlags, d.comment);
        }
        copy_comment(def.flag_name[k], d.comment);
        def.flag_column[k] = column;
        def.flag_offset[k] = d.position;
        def.flag_length[k] = d.length;
        if (delimited) def.column_id[column] = kIdFirstFlag + k;
        ++def.flag_count;
        break;
      }
      case kClassUdf: {
        const int k = def.udf_count;
        if (k >= kMaxUdfs) {
          return run.error(kDescTooManyUdfs, line_no, "User Defined Fields - more than %d - %s", kMaxUdfs, d.comment);
        }
        copy_comment(def.udf_name[k], d.comment);
        def.udf_offset[k] = d.position;
        def.udf_length[k] = d.length;
        // The slot number is added to the base id, so the column leads back to the right
        // user-defined field.
        if (delimited) def.column_id[column] = kIdUdf + k;
        ++def.udf_count;
        break;
      }
      case kClassEndOrSkip:
        if (d.id == kIdEnd && !fixed) {
          return run.error(kDescEndNotFixed, line_no, "End-of-Record - valid only for fixed-field - %s", d.comment);
        }
        if (d.id == kIdSkip) {
          if (!delimited) {
            return run.error(kDescSkipNotDelimited, line_no, "Skip Record - valid only for delimited-field - %s",
                             d.comment);
          }
          // A skipped column keeps its place in the map, so the columns after it stay aligned.
          def.column_id[column] = kIdSkip;
          ++skipped;
        }
        break;
      default:
        return run.error(kDescUnknownType, line_no, "Unknown Field Type - %s", d.comment);
    }
    if (code != kDescOk) return code;
  }
  if (delimited) def.field_count = n - shared;
  // The count is never negative, so it can share the return value with the error codes.
  return skipped;
}

struct length_rule {
  int32_t id;
  // Allowed lengths; 0 fills the places not used.
  int32_t lengths[3];
  int code;
  const char* text;
};

// Fixed-field lengths that the readers and writers rely on.
constexpr length_rule kLengthRules[] = {
    {kIdState, {2, 0, 0}, kDescStateLength, "State-code - length must be 2 - %s"},
    {kIdCassState, {2, 0, 0}, kDescStateLength, "State-code - length must be 2 - %s"},
    {kIdZip, {5, 9, 10}, kDescZipLength, "ZIP-code - length must be either 5, 9 or 10 - %s"},
    {kIdCassZip, {5, 9, 10}, kDescZipLength, "ZIP-code - length must be either 5, 9 or 10 - %s"},
    {kIdCassZip4, {4, 0, 0}, kDescZip4Length, "ZIP+4 - length must be 4 - %s"},
    {kIdCassCarrierRoute, {4, 0, 0}, kDescRouteLength, "Carrier Route - length must be 4 - %s"},
    {kIdCassDeliveryPoint, {2, 3, 0}, kDescDeliveryPointLength, "Delivery Point - length must be 2 or 3 - %s"},
    {kIdCassCheckDigit, {1, 0, 0}, kDescCheckDigitLength, "Check Digit - length must be 1 - %s"},
    {kIdCassBarcode, {65, 0, 0}, kDescBarcodeLength, "IMb - length must be 65 - %s"},
};

int check_fixed_lengths(parse_run& run) {
  imp_def& def = run.def;
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    const desc_line& d = run.lines[i];
    for (const length_rule& rule : kLengthRules) {
      if (rule.id != d.id) continue;
      // A zero length is refused separately, since it would otherwise match the filler in the
      // table.
      if (std::ranges::find(rule.lengths, d.length) == std::end(rule.lengths) || d.length == 0) {
        return run.error(rule.code, int(i) + 1, rule.text, d.comment);
      }
    }
    // Lengths 2 and 3 both pass, but only 3 sets the mark.
    if (d.id == kIdCassDeliveryPoint && d.length == 3) def.dp_with_check_digit = 1;
  }
  run.note("Fixed-field length=(%d)", def.record_length);
  const int zip = kIdCassZip - 1, zip4 = kIdCassZip4 - 1;
  // A ZIP of five bytes at 50 fills 50 to 54. ZIP+4 at 56 then leaves byte 55 free, and that
  // becomes the hyphen position.
  if (def.field_column[zip] != -1 && def.field_column[zip4] != -1 &&
      def.field_offset[zip4] == def.field_offset[zip] + 6) {
    def.hyphen_position = def.field_offset[zip] + 5;
    run.note(" Implicit hyphen between ZIP-code and ZIP+4");
  }
  run.note("\n");
  return kDescOk;
}

void overlay_notes(parse_run& run) {
  int overlays = 0;
  for (const desc_line& d : run.lines) overlays += d.overlaying ? 1 : 0;
  if (overlays == 0) return;
  imp_def& def = run.def;
  run.note("+--+ Overlays +--+ %s", "\n");
  if (def.firm_overlay) {
    run.note("CASS Firm Name/USER Firm/Recipient Name Overlay %s", "\n");
    --overlays;
  }
  if (def.urb_building_overlay) {
    run.note("CASS Urbanization/Building Name Overlay %s", "\n");
    --overlays;
  }
  // What remains after the firm and urbanization overlays are taken off: with three overlays, one
  // of them firm, this prints 2.
  if (overlays > 0) run.note("(%d)  (INPUT)/(CASS) Export Overlays %s", overlays, "\n");
}

void summary_notes(parse_run& run) {
  const imp_def& def = run.def;
  run.note("Summary: User(%d) Input(%d) CASS(%d) DPV(%d) LACS(%d)", def.user_count, def.input_count, def.cass_count,
           def.dpv_count, def.lacs_count);
  if (def.pave_count > 0) run.note(" PAVE(%d)", def.pave_count);
  if (def.udf_count > 0) run.note(" User Defined(%d)", def.udf_count);
  if (def.flag_count > 0) run.note(" User Flags(%d)", def.flag_count);
  run.note("\n");
}

}  // namespace

// Fills def from text and sets *bad_line to 0 first, so it stays 0 on success. A null text is
// parsed as an empty one, which has no lines and is refused.
int parse_description(imp_def& def, const char* text, int* bad_line, bool verbose) {
  if (bad_line != nullptr) *bad_line = 0;
  if (text == nullptr) text = "";
  const std::size_t size = std::strlen(text);
  parse_run run{def, verbose, bad_line, {}};
  // The text and its NUL must fit def.text, so this comes before the copy. The old text stays in
  // the record, but its type becomes invalid.
  if (size >= std::size_t(kDescTextSize)) {
    return run.error(kDescTextTooLong, 0, "Description too long - (%d) characters, at most %d", int(size),
                     kDescTextSize - 1);
  }
  // A quiet reload of the text the record holds from a good parse.
  if (!verbose && def.type != kDescInvalid && std::strcmp(def.text, text) == 0) return kDescOk;
  // From here the old description is gone. If a later step fails, the record holds the new text
  // with an invalid type, which the shortcut above does not accept.
  imp_def_reset(def);
  std::memcpy(def.text, text, size + 1);

  if (int code = read_lines(run, text); code != kDescOk) return code;
  if (int code = check_comments(run); code != kDescOk) return code;
  if (int code = decide_type(run); code != kDescOk) return code;
  int32_t min_pos = INT32_MAX;
  for (const desc_line& d : run.lines) min_pos = std::min(min_pos, d.position);
  // Done before the overlay check, so an unknown id is reported as such and not as an illegal
  // overlay.
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    if (field_type(run.lines[i].id) == kClassNone) {
      return run.error(kDescUnknownType, int(i) + 1, "Unknown Field Type - %s", run.lines[i].comment);
    }
  }
  if (int code = check_overlays(run, min_pos); code != kDescOk) return code;
  declared_lines declared;
  // -1 stands for a field not declared, because 0 is already the index of the first line.
  std::ranges::fill(declared.field, -1);
  std::ranges::fill(declared.overlay, -1);
  const int skipped = register_lines(run, declared);
  if (skipped < 0) return skipped;
  if (def.type == kDescFixed) {
    if (int code = check_fixed_lengths(run); code != kDescOk) return code;
  } else if (def.type == kDescDbase) {
    run.note("dBASE table\n");
  } else {
    run.note("Delimited-field field_count=(%d)", def.field_count);
    if (skipped > 0) run.note(" skipped=(%d)", skipped);
    run.note("\n");
  }
  overlay_notes(run);
  bool untaken[kGeneralSlots] = {};
  if (int code = compose_addresses(def, declared, verbose, bad_line, untaken); code != kDescOk) {
    // compose_addresses works on def without the parse_run, so the record is marked invalid here.
    def.type = kDescInvalid;
    return code;
  }
  summary_notes(run);
  if (verbose && def.type == kDescFixed && def.field_column[kIdCassDeliveryLine - 1] != -1 &&
      def.field_column[kIdCassDeliveryLine2 - 1] != -1) {
    // Set only by verbose parsing; a quiet parse of the same text does not set it.
    def.split_candidate = 1;
    run.note("%s%sSplit Delivery-Line Candidate", "", "");
    run.note("\n");
  }
  // Comes last, as it needs the finished slots and the general lines that compose_addresses
  // reports in untaken.
  build_raw_recipe(def, untaken);
  return kDescOk;
}
