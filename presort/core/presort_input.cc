/*
 * Turns a CSV list into two ordered trees of pieces plus a reject file. The read loop notes where
 * a record starts, scans it and hands it to one function that classifies, filters, builds and
 * places it. Counts and trees live in the caller's presort_pieces, and a negative code from a step
 * ends the loop.
 */
#include "presort/core/presort_input.h"

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "lists/csv_reader.h"
#include "lists/setleaf.h"
#include "lists/list_record.h"
#include "presort/core/piece_keys.h"
#include "presort/core/piece_order.h"
#include "presort/core/presort_rejects.h"

namespace {

constexpr char kQualifier = '"';
constexpr char kDelimiter = ',';

// Logs and hands the code back, so a caller can report and leave in one statement.
int64_t fail(int64_t code, const char* text, const char* detail) {
  NUVLogErr(int(code), "read_delimited()", text, detail);
  return code;
}

// Category 4 with filter 8: 8 >> 3 & 1 is 1, so it is selected. Category 0 stops before the shift,
// whose count would be -1.
bool selected(int category, int32_t filter) { return category > 0 && (uint32_t(filter) >> (category - 1) & 1u) != 0; }

// Takes one record: a piece in its tree, or a line of rejects.csv.
int64_t take_record(const csv_store& record, int64_t offset, int32_t filter, std::FILE* rejects,
                    const zone_table* zones, presort_pieces& pieces) {
  const std::string_view code = record.field(kOvCod);
  int piece_class = piece_class_of_category(code.empty() ? '\0' : code[0]);
  int reason = kRejectNone;
  if (piece_class < 0) {
    reason = kRejectIntegrity;
    const std::string key(record.field(kOvKey));
    NUVLog(reject_reason_text(reason), key.c_str(), std::string(code).c_str());
  } else if (!selected(code[0] - '0', filter)) {
    reason = kRejectNotSelected;
  } else {
    PIECE piece;
    piece.offset = offset;
    // The tree is chosen from piece_class as it stands after this call.
    reason = read_piece_keys(record, &piece_class, &piece);
    if (reason == kRejectNone && zones != nullptr && !zone_of_zip(*zones, piece.zip5)) {
      reason = kRejectNoZone;
      NUVLog(reject_reason_text(reason), std::string(record.field(kOvKey)).c_str(), piece.zip5);
    }
    if (reason == kRejectNone) {
      const bool automation = piece_class == kPieceAutomation;
      LIMB** tree = automation ? &pieces.automation : &pieces.nonautomation;
      // The counters below move only after the leaf is in place, so they match the trees even when
      // memory runs out.
      if (setleaf(&piece, sizeof piece, tree, automation ? compare_auto_pieces : compare_nonauto_pieces) == nullptr) {
        return fail(kReadNoMemory, "ERROR: malloc(PIECE)", nullptr);
      }
      ++(automation ? pieces.automation_count : pieces.nonautomation_count);
      pieces.non_auto = pieces.non_auto || !automation;
      return 0;
    }
  }
  // record_number counts from 0 and the reject line from 1.
  if (!write_reject(rejects, record.field(kOvKey), int64_t(record.record_number) + 1, reason)) {
    return fail(kReadRejectsError, "ERROR: rejects.csv write", kRejectsFile);
  }
  ++pieces.rejected;
  return 0;
}

}  // namespace

presort_pieces::~presort_pieces() { release_pieces(*this); }

void release_pieces(presort_pieces& pieces) {
  freelimb(pieces.automation, 1);
  freelimb(pieces.nonautomation, 1);
  // Cleared so that the destructor does not free the same trees again after an explicit release.
  pieces.automation = pieces.nonautomation = nullptr;
  pieces.records = pieces.automation_count = pieces.nonautomation_count = pieces.rejected = 0;
  pieces.non_auto = false;
}

int64_t read_delimited(std::FILE* list, int32_t filter, std::FILE* rejects, presort_pieces& pieces,
                       const zone_table* zones) {
  csv_store record;
  const int longest = csv_longest(kListCsv, nuv_config.SPC_DELIM);
  char text[160];
  for (;;) {
    // Must come before the scan, which moves the file position past the record.
    const off_t offset = ftello(list);
    record.record_number = uint32_t(pieces.records);
    const int got = fscan_csv(list, record, kDelimiter, kQualifier, longest);
    if (got == kCsvEof) break;
    if (got == kCsvSyntax) {
      std::snprintf(text, sizeof text, kListCsv.syntax_text, int(pieces.records) + 1, record.error_pos + 1);
      return fail(kReadSyntax, text, std::string(record.field(kOvKey)).c_str());
    }
    if (got == kCsvOverflow) {
      std::snprintf(text, sizeof text, kListCsv.overflow_text, int(pieces.records) + 1, int(nuv_config.SPC_DELIM));
      return fail(kReadOverflow, text, nullptr);
    }
    ++pieces.records;
    if (const int64_t r = take_record(record, int64_t(offset), filter, rejects, zones, pieces); r < 0) return r;
  }
  // The scan's end result alone does not tell a read error from the real end of the list.
  if (std::ferror(list)) return fail(kReadListError, "ERROR: read_delimited.fread()", nullptr);
  // Forces buffered lines out now, so that a full disk fails the read.
  if (std::fflush(rejects) != 0) return fail(kReadRejectsError, "ERROR: rejects.csv write", kRejectsFile);
  return pieces.automation_count;
}
