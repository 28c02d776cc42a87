// The Standard Mail postage statement data (PS Form 3602) that a Standard
// Mail run writes to pwiz.dat after its rate summary. The form id is
// "3602N" with NON_PROFIT, else "3602R"; every rate has a nonprofit (N) and
// a regular (R) value.
//
// Blocks filled (rate_counts as in rate_counts.h; s = SCF_DISCOUNT):
//   w <= 2500  CLASS "STD_LTRS": the letters blocks; "STD_FLTS": the flats
//              blocks; piece rates only
//   w >  2500  the flats blocks, piece and pound rates, whatever the class
//   carrier-route blocks only with CRIS_SORT; non-automation blocks only
//   when the input held non-automation pieces
// Row counts (a DSCF count is 0 without s; "-x" applies only with s):
//   letters automation   3-14, 4-15, 5-16, 6, 14, 15, 16
//   letters non-auto     9-20, 10, 20
//   letters carrier rt   0-11, 1-12, 2-13, 11, 12, 13
//   flats automation     3-14, 4-15, 5-16, 6, 14, 15, 16
//   flats non-auto       7-18, 8-19, 9-20, 10, 18, 19, 20
//   flats carrier rt     origin, DSCF, DDU for HD+, HD, Basic:
//                        with s: 0-11.. / 11-22.. / 22..; without: 0-22.. / 0
//                        / 22..
// Piece rates in mills (N / R) and pound rates in mills per pound:
//   letters automation   173 208 208 228 138 173 173 / 330 365 365 385 295 330
//   330 letters non-auto     208 234 173 / 365 391 330 letters carrier rt   168
//   170 396 133 135 361 / 264 321 547 229 286 512 flats automation     400 577
//   684 767 309 486 593 / 639 816 923 1006 548 725 832 flats non-auto       496
//   643 707 798 405 552 616 / 735 882 946 1037 644 791 855 flats carrier rt 240
//   306 384 149 215 293 136 202 280 / 334 407 485 243 316 394 230 303 381
//   pound-rate flats (w > 2500):
//   automation  piece    122 276 374 446 122 276 374 / 297 451 549 621 297 451
//   549
//               pound    941 x4, 582 x3 / 1101 x4, 742 x3
//   non-auto    piece    203 328 473 392 203 328 392 / 480 627 691 782 389 536
//   600
//               pound    941 x4, 582 x3 / 1101 x4, 742 x3
//   carrier rt  piece    66 137 143 (origin, DSCF, DDU) / 117 185 192
//               pound    511 511 769 278 278 473 198 198 469 / 683 683 937 450
//               450 641 370 370 637
// A row's amount is rate x count, plus (pound rate x count x w + 5000) /
// 10000 at pound rates; a block's total is the sum of its rows; the grand
// total is the sum of the blocks. A row of no pieces is empty.
//
// Record (every field followed by ':'; each line ends with \r\n):
//   1  "3602N" or "3602R"
//   2  PH_PERMIT, PH_NAM, PH_CONTACT, PH_POB, permit holder's city line,
//      empty, PH_TEL, MA_CONTACT, MA_NAM, MA_ADD, agent's city line, MA_TEL,
//      CUS_CONTACT, CUS_NAM, CUS_ADD, customer's city line, entry ZIP5,
//      letters mark, flats mark, empty, date, MAILID, permit imprint,
//      precanceled stamps and postage meter marks, weight per piece, total
//      pieces, total weight, date, date, the marks of the letters
//      automation, non-automation and carrier-route blocks and of the flats
//      ones, 7 empty, grand total "$", grand total in cents (permit imprint
//      only), PH_CONTACT, MA_TEL (PH_TEL when empty), 1-ft trays, 2-ft
//      trays, sacks, flats weight marks (150000 / w >= 125, else), GHOSTNUM,
//      EMM trays, CRID, then the CRID2 ending (statement_record.h)
//   3  letters automation: 7 x (count, amount), 35 empty, total, mark
//   4  letters non-automation with pieces: 3 x (count, amount), total,
//      mark; else nothing
//   5  letters carrier route: 6 x (count, amount), mark
//   6  30 empty, letters carrier-route total, mark
//   7  letters carrier-route total, mark
//   8  flats automation: 7 piece-rate rows (count, amount), 7 pound-rate
//      rows (count, piece amount, pounds, pound amount, row amount), total,
//      mark
//   9  flats non-automation with pieces: as line 8; else nothing
//   10 flats carrier route: 9 piece-rate rows (count, amount), mark
//   11 its 9 pound-rate rows (5 fields each), total, mark
//   12 flats carrier-route total, mark
// Only the rows of the rate kind that applies are filled. Amounts and
// totals are written without '$'.
//
// Thread-safety: runs once per run on the run's thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/config.h"
#include "presort/core/rate_counts.h"
#include "presort/core/statement_block.h"
#include "presort/core/tag_label.h"

enum statement_block_kind : int {
  kLetterAuto,
  kLetterNonAuto,
  kLetterRoute,
  kFlatAuto,
  kFlatNonAuto,
  kFlatRoute,
  kStatementBlocks,
};

// The six blocks for the configuration (CLASS, WSP_10000THS, NON_PROFIT,
// SCF_DISCOUNT, CRIS_SORT) and the counts; non_auto: the input held
// non-automation pieces. Blocks that are not filled have no pieces.
std::array<statement_block, kStatementBlocks> pwiz_3602_blocks(const nuv_config_record &config,
                                                               const rate_counts &counts, bool non_auto);

struct pwiz_3602_input {
  const nuv_config_record &config;
  const rate_counts &counts;
  const tray_counts &trays;
  int32_t sacks = 0;
  std::string_view entry_zip;
  bool non_auto = false;
};

// Writes the record to pwiz (open for writing; the program closes it).
// False when it cannot be written (logged by statement_record).
[[nodiscard]] bool pwiz_3602(std::FILE *pwiz, const pwiz_3602_input &input);
