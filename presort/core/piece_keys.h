// Piece keys: the sort and grouping values of one coded-list record
// (LIST_RECORD fields 1, 5 and 6), with the checks that keep every read
// inside its field.
//
// Automation piece (categories 4 to 8); the last line ends "ZIP5-ZIP4":
//   ZIP5         the 5 characters that begin 10 before the end of the last line
//   ZIP+4        its last 4 characters; both must be digits
//   with CRIS_SORT also:
//   route        the value of the " R=" tag: exactly 4 characters up to the
//                next blank or the end of the field
//   eLOT         the " E=" tag: the direction letter and 4 digits
//   county       with COUNTY configured: the state is the 2 characters 13
//                before the end of the last line; when it is the configured
//                state and " C=" is present, its digits are the county number
//   primary      the word after " BOX " in the delivery line, else its first
//                word, cut to 66 characters
// Non-automation piece (categories 1 to 3):
//   ZIP5         the last 5 characters of the last line, digits
//   county       with COUNTY configured and " C=" present: 2 characters of
//                state, then the county number's digits
// A check that fails drops the piece; its title, "AUTO-PRESORT Integrity
// Failure" or "PRESORT Integrity Failure", is logged with the key field and
// the last line. Tags are looked for with their leading blank, as the
// result text writes them, so a tag's letters inside another value never
// count.
//
// Settings read from nuv_config: CRIS_SORT, COUNTY, COUNTY_STATE,
// COUNTY_NUMBER.
#pragma once

#include <string_view>

#include "lists/csv_reader.h"
#include "presort/core/presort_records.h"

enum piece_class : int { kPieceDropped = 0, kPieceNonAutomation = 1, kPieceAutomation = 2 };

// Why a record is not presorted: the reason code and text of rejects.csv.
enum reject_reason : int {
  kRejectNone = 0,
  kRejectNotSelected = 1,    // "not selected": category 0 or its filter bit off
  kRejectAutoIntegrity = 2,  // "AUTO-PRESORT Integrity Failure"
  kRejectIntegrity = 3,      // "PRESORT Integrity Failure" (also a category other than 0 to 8)
  kRejectNoZone = 4,         // "no zone for ZIP prefix": Periodicals, a prefix the zone chart cannot price
};

// The text of a reject reason; "" for kRejectNone and unknown codes.
const char* reject_reason_text(int reason);

// The piece class of a category digit '0' to '8' (category 0:
// kPieceDropped), or -1 for any other character.
int piece_class_of_category(char category);

// Fills *piece from the current record. REQUIRES: *piece_class is
// kPieceAutomation or kPieceNonAutomation. Returns kRejectNone, or the
// integrity reason with *piece_class set to kPieceDropped (the failure is
// logged). piece->offset is left as the caller set it.
[[nodiscard]] int read_piece_keys(const csv_store& record, int* piece_class, PIECE* piece);
