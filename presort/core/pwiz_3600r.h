// The First-Class Mail postage statement data (PS Form 3600-R, permit
// imprint) that a First-Class run writes to pwiz.dat after its rate
// summary. The list-processing library reads it back: the first line names
// the form, every further line becomes one statement page.
//
// One row group is filled, by CLASS and CARDS: cards ("FCM_LTRS" with
// CARDS), letters ("FCM_LTRS") or flats ("FCM_FLTS"); another CLASS fills
// none. Four automation rows take rate_counts 3 to 6 (5B, 3B, AB, MB), the
// single-price row rate_counts 7. Piece rates in mills:
//   group                  row 1   row 2   row 3   row 4   single price
//   cards                  357     378     378     390     406
//   letters, w <= 1250     507     547     547     571     553
//   letters, w > 1250      1187    1227    1227    1251    1233
//   flats                  h-459   h-253   h-192   h-56    h
// with h = 1300 + 240 x s, s the whole ounces (625) above the first: 0 for
// w up to 625, 1 up to 1250, ..., 11 up to 7500, 12 above.
//
// A row with no pieces leaves its texts empty; so do the automation and
// single-price totals of a block without pieces. The grand total is always
// written.
//
// Record (every field followed by ':'; "\r\n" where shown):
//   line 1  "3600R" \r\n
//   line 2  PH_PERMIT, PH_NAM, PH_CONTACT, PH_POB, permit holder's city line,
//           empty, PH_TEL, MA_NAM, MA_CONTACT, MA_ADD, agent's city line,
//           MA_TEL, CUS_NAM, CUS_CONTACT, CUS_ADD, customer's city line,
//           entry ZIP5, letters mark ("FCM_LTRS"), flats mark ("FCM_FLTS"),
//           empty, date, MAILID, permit imprint mark, precanceled stamps
//           mark, postage meter mark, weight per piece, total pieces
//           (rate_counts 3 to 10), total weight, date, automation mark,
//           single-price mark, grand total "$%lld.%03lld", the grand total
//           in cents (permit imprint only, else empty), PH_CONTACT, MA_TEL
//           (PH_TEL when empty), 1-ft, 2-ft and flat trays ("%u"),
//           GHOSTNUM, EMM trays ("%d"), CRID; then the CRID2 ending
//           (statement_record.h) and \r\n
//   line 3  cards rows 1-4 (count, "$" amount); letters rows 1-4 (rate,
//           count, amount); flats rows 1-4 (rate, count, amount);
//           automation total ("$"); automation mark; \r\n
//   line 4  cards single price (count, "$" amount); letters (rate, count,
//           amount); flats (rate, count, amount); single-price total ("$");
//           single-price mark; no line end
// Dates are report_today() as "%02d/%02d/%02d".
//
// Thread-safety: runs once per run on the run's thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/config.h"
#include "presort/core/rate_counts.h"
#include "presort/core/tag_label.h"

enum class first_class_group : uint8_t { none, cards, letters, flats };

// The group that CLASS and CARDS fill.
first_class_group first_class_group_of(const nuv_config_record& config);

// The whole ounces (625) of piece weight w above the first: 0 for w up to
// 625, 1 up to 1250, ..., 11 up to 7500, 12 above.
int64_t first_class_ounce_steps(int32_t w);

// h of the flats rates for piece weight w.
int64_t first_class_flats_h(int32_t w);

// The piece rates (mills) of rows 1 to 4 and the single-price row; all 0
// for group none.
std::array<int64_t, 5> first_class_rates(first_class_group group, int32_t w);

// Writes the record to pwiz (open for writing; the program closes it).
// entry_zip: the run's entry ZIP5. The weight w is config.WSP_10000THS.
// False when the record cannot be written (logged by statement_record).
[[nodiscard]] bool pwiz_3600r(std::FILE* pwiz, const nuv_config_record& config, const rate_counts& counts,
                              const tray_counts& trays, std::string_view entry_zip);
