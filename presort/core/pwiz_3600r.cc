#include "presort/core/pwiz_3600r.h"

#include <cstring>
#include <string>

#include "presort/core/report_clock.h"
#include "presort/core/statement_record.h"

namespace {

constexpr int kRows = 5;  // four automation rows and the single-price row
constexpr int kSingleRow = 4;
constexpr int kOunce = 625;  // ten-thousandths of a pound
// The limit belongs to the lighter rates: 1250 is priced from kLetterRates, 1251 from
// kHeavyLetterRates.
constexpr int kHeavyLetter = 1250;

// Columns: rows 1 to 4, single price (mills per piece).
constexpr std::array<int64_t, kRows> kCardRates = {357, 378, 378, 390, 406};
constexpr std::array<int64_t, kRows> kLetterRates = {507, 547, 547, 571, 553};
constexpr std::array<int64_t, kRows> kHeavyLetterRates = {1187, 1227, 1227, 1251, 1233};
// Flats: h less these.
constexpr std::array<int64_t, kRows> kFlatDiscounts = {459, 253, 192, 56, 0};

// rate_counts of each row.
constexpr std::array<int, kRows> kRowCounts = {kRate5B, kRate3B, kRateAB, kRateMB, kRate5D};

// One filled or empty row of a group.
struct row_texts {
  // Empty texts are still written as fields, so a row without pieces keeps its place and later
  // fields do not shift.
  std::string rate, count, amount;
};

row_texts row_of(int64_t rate, int64_t count, int64_t amount, bool dollar_amount) {
  if (count == 0) return {};
  // 1000 pieces at 507 mills are 507000 mills, shown as "507.000" or, with dollar_amount, as
  // "$507.000".
  return {rate_text(rate), std::to_string(count), dollar_amount ? dollars_text(amount) : mills_text(amount)};
}

}  // namespace

first_class_group first_class_group_of(const nuv_config_record& config) {
  if (std::strcmp(config.CLASS, "FCM_LTRS") == 0) {
    return config.CARDS ? first_class_group::cards : first_class_group::letters;
  }
  if (std::strcmp(config.CLASS, "FCM_FLTS") == 0) return first_class_group::flats;
  return first_class_group::none;
}

int64_t first_class_ounce_steps(int32_t w) {
  // Rounds up to started ounces, then drops the first: 626 gives 1250 / 625 - 1 = 1, and 1251
  // gives 1875 / 625 - 1 = 2. The test for w <= kOunce keeps a zero weight from giving -1, and the
  // cast comes before the addition so that a large w cannot overflow.
  const int64_t steps = w <= kOunce ? 0 : (static_cast<int64_t>(w) + kOunce - 1) / kOunce - 1;
  return steps > 12 ? 12 : steps;
}

int64_t first_class_flats_h(int32_t w) { return 1300 + 240 * first_class_ounce_steps(w); }

std::array<int64_t, 5> first_class_rates(first_class_group group, int32_t w) {
  switch (group) {
    case first_class_group::none: return {};
    case first_class_group::cards: return kCardRates;
    case first_class_group::letters: return w <= kHeavyLetter ? kLetterRates : kHeavyLetterRates;
    case first_class_group::flats: {
      std::array<int64_t, kRows> rates{};
      const int64_t h = first_class_flats_h(w);
      // The last discount is 0, which makes the single-price rate h itself. For w = 626, h is 1540
      // and row 2 costs 1540 - 253 = 1287 mills.
      for (int i = 0; i < kRows; ++i) rates[i] = h - kFlatDiscounts[i];
      return rates;
    }
  }
  return {};
}

bool pwiz_3600r(std::FILE* pwiz, const nuv_config_record& config, const rate_counts& counts, const tray_counts& trays,
                std::string_view entry_zip) {
  const int32_t w = config.WSP_10000THS;
  const first_class_group group = first_class_group_of(config);
  const std::array<int64_t, kRows> rates = first_class_rates(group, w);

  // Rows of the cards, letters and flats groups; only the selected one has pieces.
  std::array<std::array<row_texts, kRows>, 3> rows;  // not rows{}: it crashes clang 14
  int64_t automation = 0;
  int64_t automation_pieces = 0;
  int64_t single = 0;
  const int64_t single_pieces = group == first_class_group::none ? 0 : counts[kRowCounts[kSingleRow]];
  if (group != first_class_group::none) {
    // Turns cards, letters and flats into 0, 1 and 2. put_rows relies on these places, so the
    // order of the enumerators must not change.
    const int g = static_cast<int>(group) - 1;
    for (int i = 0; i < kRows; ++i) {
      const int64_t pieces = counts[kRowCounts[i]];
      const int64_t amount = rates[i] * pieces;
      rows[g][i] = row_of(rates[i], pieces, amount, group == first_class_group::cards);
      if (i == kSingleRow) {
        single = amount;
      } else {
        automation += amount;
        automation_pieces += pieces;
      }
    }
  }
  const int64_t grand = automation + single;
  int64_t total_pieces = 0;
  // Covers more rates than the five priced rows and does not depend on the group, so the total can
  // exceed the pieces shown in the rows.
  for (int i = kRate5B; i <= kRateMD; ++i) total_pieces += counts[i];

  const permit_kind permit = permit_kind_of(config.PERMIT_TYPE);
  const std::string date = report_date_text(report_today());

  statement_record r("pwiz_3600r()");
  r.text("3600R");
  r.line_feed();

  r.permit_holder_fields(config);
  r.config_field(config.MA_NAM, "MA_NAM");
  r.config_field(config.MA_CONTACT, "MA_CONTACT");
  r.config_field(config.MA_ADD, "MA_ADD");
  r.city_field(config.MA_CTY, config.MA_STC, config.MA_ZIP, "MA_CTY");
  r.config_field(config.MA_TEL, "MA_TEL");
  r.config_field(config.CUS_NAM, "CUS_NAM");
  r.config_field(config.CUS_CONTACT, "CUS_CONTACT");
  r.config_field(config.CUS_ADD, "CUS_ADD");
  r.city_field(config.CUS_CTY, config.CUS_STC, config.CUS_ZIP, "CUS_CTY");
  r.config_field(entry_zip, "ORIGIN");
  r.field(statement_mark(std::strcmp(config.CLASS, "FCM_LTRS") == 0));
  r.field(statement_mark(std::strcmp(config.CLASS, "FCM_FLTS") == 0));
  r.field("");
  r.mailing_fields(config, date, permit, total_pieces);
  r.field(date);
  r.field(statement_mark(automation != 0));
  r.field(statement_mark(single != 0));
  r.field(dollars_text(grand));
  r.field(permit == permit_kind::imprint ? cents_text(grand) : "");
  r.config_field(config.PH_CONTACT, "PH_CONTACT");
  // Exactly one telephone field is written either way, which keeps the fields after it in place.
  if (config.MA_TEL[0] != '\0') {
    r.config_field(config.MA_TEL, "MA_TEL");
  } else {
    r.config_field(config.PH_TEL, "PH_TEL");
  }
  r.field(std::to_string(trays.one_foot));
  r.field(std::to_string(trays.two_foot));
  r.field(std::to_string(trays.flat));
  r.config_field(config.GHOSTNUM, "GHOSTNUM");
  r.field(std::to_string(trays.emm));
  r.config_field(config.CRID, "CRID");
  r.crid2_ending(config);

  // Lines 3 and 4: cards (count, amount), then letters and flats (rate, count, amount).
  const auto put_rows = [&r, &rows](int first, int last) {
    for (int i = first; i <= last; ++i) {
      r.field(rows[0][i].count);
      r.field(rows[0][i].amount);
    }
    for (int g = 1; g < 3; ++g) {
      for (int i = first; i <= last; ++i) {
        r.field(rows[g][i].rate);
        r.field(rows[g][i].count);
        r.field(rows[g][i].amount);
      }
    }
  };
  put_rows(0, kSingleRow - 1);
  // Goes by pieces, while the mark after it goes by the amount. Both agree for positive counts
  // because no rate is 0.
  r.field(automation_pieces == 0 ? "" : dollars_text(automation));
  r.field(statement_mark(automation != 0));
  r.line_feed();
  put_rows(kSingleRow, kSingleRow);
  r.field(single_pieces == 0 ? "" : dollars_text(single));
  r.field(statement_mark(single != 0));
  return r.write(pwiz);
}
