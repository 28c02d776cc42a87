// The postage statement data of a PAVE run: PS Form 3600 data for
// First-Class Mail, PS Form 3602 data for Standard Mail, in the statement
// file $NUV_ROOT/tmp/pwiz.dat, fields separated by TAB (each field followed
// by one TAB, lines ended by LF where told; statement_record.h, form tab).
// Periodicals write no statement. Which rate rows are filled follows the
// configured CLASS; the record is written only when CLASS is set.
//
// Statement columns (rate_counts indices, filled by the container
// builders): pieces per column c at index c (0 large carrier routes, 1
// small carrier routes, 2 five-digit, 3 three-digit, 4 AADC or ADC, 5 mixed,
// 6 to 9 non-automation flats and letters), the entry-SCF part s of column c
// at 11 + c, the entry-ZIP part d of Standard flats carrier-route column c
// (0, 1) at 22 + c.
//
// PS Form 3600 (mills per piece, by column 2, 3, 4, 5 and the sixth column 6):
//   cards   (FCM_LTRS, CARDS)  257 268 268 274 280
//   letters (FCM_LTRS)         383 412 412 428 459, each + L
//   flats   (FCM_FLTS)         486 605 644 727 799, each + 150 x F
//   L = ounce_step_fcm_letters, F = ounce_step_flats.
// Record:
//   1  "3600R"
//   2  PH_PERMIT, PH_NAM, PH_CONTACT, address (PH_POB, else PH_ADD), city
//      line, empty, PH_TEL, MA_NAM, MA_CONTACT, MA_ADD, city line, MA_TEL,
//      CUS_NAM, CUS_CONTACT, CUS_ADD, city line, origin (the last five
//      characters of ORIGIN), letters mark, flats mark, empty, date, MAILID,
//      permit imprint, precanceled stamps and postage meter marks, piece
//      weight, total pieces (c2..c9), total weight, date, presort mark,
//      column-6 mark, grand total "$", cents total (permit imprint only),
//      PH_CONTACT, PH_TEL, 1-foot, 2-foot and flat trays, GHOSTNUM
//   3  columns 2-5: cards (count, "$" amount); letters (rate, count,
//      amount); flats (rate, count, amount); presort subtotal "$"; mark
//   4  column 6 the same; column-6 subtotal "$"; mark; no line end
//
// PS Form 3602 ("3602N" with NON_PROFIT, else "3602R"): a piece weight up
// to 2063 is piece-rated, above it pound-rated; letters above 2188 are
// priced by the flats rows. Sections and their rows (the entry-SCF rows
// are 0 without SCF_DISCOUNT, and "- s" applies only with it):
//   automation letters   STD_LTRS             c2-s2 c3-s3 c4-s4 c5 s2 s3 s4
//   non-automation ltrs  STD_LTRS, NON_AUTO   c8-s8 c9 s8 (piece rates only)
//   carrier-route ltrs   STD_LTRS, CRIS_SORT  c0-s0 c1-s1 s0 s1
//   automation flats     STD_FLTS             as automation letters
//   non-automation flats STD_FLTS, NON_AUTO   c6-s6 c7-s7 c8-s8 c9 s6 s7 s8
//   carrier-route flats  STD_FLTS, CRIS_SORT  SCF_DISCOUNT: c0-s0 c1-s1
//                        s0-d0 s1-d1 d0 d1; without: c0-d0 c1-d1 - - d0 d1
// (the rates are the tables of pave_statements.cc). Record lines: 1 the
// form id; 2 the heading fields (as 3600 line 2 with the agent's and the
// customer's contact before the name, the date twice, the six section
// marks, seven empty fields, grand total, cents total, PH_CONTACT, PH_TEL,
// 1-foot trays, 2-foot trays, sacks, the 125-piece and 15-pound marks,
// GHOSTNUM); 3 automation letters (7 piece rows, 7 pound rows, subtotal,
// mark); 4 non-automation letters (3 piece rows, subtotal, mark); 5 empty;
// 6 carrier-route letters piece rows, mark; 7 its pound rows, subtotal,
// mark; 8 its subtotal, mark; 9 and 10 automation and non-automation flats
// as line 3; 11 empty; 12 to 14 carrier-route flats as 6 to 8 (6 rows).
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <array>
#include <cstdint>

#include "common/config.h"
#include "pave/pave_run.h"
#include "presort/core/pwiz_3602.h"
#include "presort/core/rate_counts.h"
#include "presort/core/statement_record.h"
#include "presort/core/tag_label.h"

namespace pave {

// The statement file, in its original form (mapped onto NUV_ROOT).
inline constexpr const char* kStatementFile = "C:\\NUV\\tmp\\pwiz.dat";

// What the run counted for its statement.
struct statement_tallies {
  const rate_counts& columns;  // statement columns (module comment)
  const tray_counts& trays;    // trays labelled, by kind
  int32_t sacks = 0;           // sacks closed
};

// The First-Class letters weight step L in mills: 0 up to 1250, 250 up to
// 1875, 375 above.
int64_t ounce_step_fcm_letters(int32_t w);
// The First-Class flats ounce steps F: 0 up to 625, 1 up to 1250, ..., 12
// above 7500.
int64_t ounce_step_flats(int32_t w);

// The records, built from the configuration (CLASS, CARDS, WSP_10000THS,
// NON_PROFIT, SCF_DISCOUNT, CRIS_SORT, NON_AUTO, PERMIT_TYPE and the
// names) and the tallies; dates are report_today().
statement_record pwiz_3600r(const nuv_config_record& config, const statement_tallies& tallies);
statement_record pwiz_3602(const nuv_config_record& config, const statement_tallies& tallies);

// The six Standard Mail sections (statement_block_kind order); sections
// that are not computed have no pieces.
std::array<statement_block, kStatementBlocks> standard_sections(const nuv_config_record& config,
                                                                const rate_counts& columns);

// Removes the statement file, so that no earlier run's statement outlives
// a run that fails. False, logging "ERROR: remove(pwiz.dat) failed" under
// "pwiz_open()", when a file is there and cannot be removed (it is then
// emptied where it can be, so that its statement is gone all the same).
[[nodiscard]] bool remove_statement_file();

// Writes the run's statement (First-Class: 3600, Standard Mail: 3602;
// Periodicals and an empty CLASS: none) to the statement file and closes
// it. False when it cannot be created, written or closed ("OPEN ERROR:
// PATH" under "pwiz_open()", the write or close failure under the form's
// writer); the file is then removed, so no partial statement is left.
[[nodiscard]] bool write_statement(const pave_run& run, const statement_tallies& tallies);

}  // namespace pave
