#include "presort/core/pwiz_3602.h"

#include <cstring>
#include <string>

#include "presort/core/report_clock.h"
#include "presort/core/statement_record.h"

namespace {

constexpr int32_t kQuarterPound = 2500;

// The rates of one block, nonprofit and regular.
struct block_rates {
  int rows;
  std::array<int64_t, kStatementRows> piece_n, piece_r, pound_n, pound_r;
};

constexpr block_rates kLetterAutoRates{
    7, {173, 208, 208, 228, 138, 173, 173}, {330, 365, 365, 385, 295, 330, 330}, {}, {}};
constexpr block_rates kLetterNonAutoRates{3, {208, 234, 173}, {365, 391, 330}, {}, {}};
constexpr block_rates kLetterRouteRates{6, {168, 170, 396, 133, 135, 361}, {264, 321, 547, 229, 286, 512}, {}, {}};
constexpr block_rates kFlatAutoRates{
    7, {400, 577, 684, 767, 309, 486, 593}, {639, 816, 923, 1006, 548, 725, 832}, {}, {}};
constexpr block_rates kFlatNonAutoRates{
    7, {496, 643, 707, 798, 405, 552, 616}, {735, 882, 946, 1037, 644, 791, 855}, {}, {}};
constexpr block_rates kFlatRouteRates{
    9, {240, 306, 384, 149, 215, 293, 136, 202, 280}, {334, 407, 485, 243, 316, 394, 230, 303, 381}, {}, {}};
constexpr block_rates kFlatAutoPoundRates{7,
                                          {122, 276, 374, 446, 122, 276, 374},
                                          {297, 451, 549, 621, 297, 451, 549},
                                          {941, 941, 941, 941, 582, 582, 582},
                                          {1101, 1101, 1101, 1101, 742, 742, 742}};
constexpr block_rates kFlatNonAutoPoundRates{7,
                                             {203, 328, 473, 392, 203, 328, 392},
                                             {480, 627, 691, 782, 389, 536, 600},
                                             {941, 941, 941, 941, 582, 582, 582},
                                             {1101, 1101, 1101, 1101, 742, 742, 742}};
constexpr block_rates kFlatRoutePoundRates{9,
                                           {66, 137, 143, 66, 137, 143, 66, 137, 143},
                                           {117, 185, 192, 117, 185, 192, 117, 185, 192},
                                           {511, 511, 769, 278, 278, 473, 198, 198, 469},
                                           {683, 683, 937, 450, 450, 641, 370, 370, 637}};

statement_block block_of(const block_rates &rates, const std::array<int64_t, kStatementRows> &counts, bool nonprofit,
                         bool pound_rates, int32_t w) {
  statement_block b;
  b.rows = rates.rows;
  b.pound_rates = pound_rates;
  for (int i = 0; i < rates.rows; ++i) {
    const int64_t n = counts[size_t(i)] > 0 ? counts[size_t(i)] : 0;
    b.count[size_t(i)] = n;
    b.piece_amount[size_t(i)] = (nonprofit ? rates.piece_n : rates.piece_r)[size_t(i)] * n;
    if (pound_rates)
      b.pound_amount[size_t(i)] = pound_amount_mills((nonprofit ? rates.pound_n : rates.pound_r)[size_t(i)], n, w);
  }
  return b;
}

std::string count_text(int64_t n) { return n == 0 ? std::string() : std::to_string(n); }
std::string amount_text(int64_t n, int64_t mills) { return n == 0 ? std::string() : mills_text(mills); }

}  // namespace

int64_t statement_block::pieces() const {
  int64_t n = 0;
  for (int i = 0; i < rows; ++i) n += count[size_t(i)];
  return n;
}

int64_t statement_block::total() const {
  int64_t mills = 0;
  for (int i = 0; i < rows; ++i) mills += piece_amount[size_t(i)] + pound_amount[size_t(i)];
  return mills;
}

std::array<statement_block, kStatementBlocks> pwiz_3602_blocks(const nuv_config_record &config, const rate_counts &c,
                                                               bool non_auto) {
  std::array<statement_block, kStatementBlocks> blocks{};
  const int32_t w = config.WSP_10000THS;
  const bool nonprofit = config.NON_PROFIT != 0;
  const bool scf = config.SCF_DISCOUNT != 0;
  const bool routes = config.CRIS_SORT != 0;
  const auto dscf = [&c, scf](int index) { return scf ? c[kRateScfOffset + index] : int64_t(0); };
  const bool pound_rates = w > kQuarterPound;
  const bool letters = !pound_rates && std::strcmp(config.CLASS, "STD_LTRS") == 0;
  const bool flats = pound_rates || std::strcmp(config.CLASS, "STD_FLTS") == 0;

  const std::array<int64_t, kStatementRows> automation{c[kRate5B] - dscf(kRate5B),
                                                       c[kRate3B] - dscf(kRate3B),
                                                       c[kRateAB] - dscf(kRateAB),
                                                       c[kRateMB],
                                                       dscf(kRate5B),
                                                       dscf(kRate3B),
                                                       dscf(kRateAB)};
  if (letters) {
    blocks[kLetterAuto] = block_of(kLetterAutoRates, automation, nonprofit, false, w);
    if (non_auto) {
      blocks[kLetterNonAuto] =
          block_of(kLetterNonAutoRates, {c[kRateAD] - dscf(kRateAD), c[kRateMD], dscf(kRateAD)}, nonprofit, false, w);
    }
    if (routes) {
      blocks[kLetterRoute] = block_of(kLetterRouteRates,
                                      {c[kRateHP] - dscf(kRateHP), c[kRateHD] - dscf(kRateHD),
                                       c[kRateCR] - dscf(kRateCR), dscf(kRateHP), dscf(kRateHD), dscf(kRateCR)},
                                      nonprofit, false, w);
    }
  }
  if (flats) {
    blocks[kFlatAuto] =
        block_of(pound_rates ? kFlatAutoPoundRates : kFlatAutoRates, automation, nonprofit, pound_rates, w);
    if (non_auto) {
      blocks[kFlatNonAuto] =
          block_of(pound_rates ? kFlatNonAutoPoundRates : kFlatNonAutoRates,
                   {c[kRate5D] - dscf(kRate5D), c[kRate3D] - dscf(kRate3D), c[kRateAD] - dscf(kRateAD), c[kRateMD],
                    dscf(kRate5D), dscf(kRate3D), dscf(kRateAD)},
                   nonprofit, pound_rates, w);
    }
    if (routes) {
      std::array<int64_t, kStatementRows> rows{};
      for (int k = 0; k < 3; ++k) {
        const int64_t ddu = c[kRateDduOffset + k];
        rows[size_t(k)] = scf ? c[k] - c[kRateScfOffset + k] : c[k] - ddu;
        rows[size_t(3 + k)] = scf ? c[kRateScfOffset + k] - ddu : 0;
        rows[size_t(6 + k)] = ddu;
      }
      blocks[kFlatRoute] =
          block_of(pound_rates ? kFlatRoutePoundRates : kFlatRouteRates, rows, nonprofit, pound_rates, w);
    }
  }
  return blocks;
}

bool pwiz_3602(std::FILE *pwiz, const pwiz_3602_input &in) {
  const nuv_config_record &config = in.config;
  const int32_t w = config.WSP_10000THS;
  const std::array<statement_block, kStatementBlocks> blocks = pwiz_3602_blocks(config, in.counts, in.non_auto);
  int64_t total_pieces = 0;
  int64_t grand = 0;
  for (const statement_block &b : blocks) {
    total_pieces += b.pieces();
    grand += b.total();
  }
  const bool pound_rates = w > kQuarterPound;
  const bool flats = pound_rates || std::strcmp(config.CLASS, "STD_FLTS") == 0;
  const permit_kind permit = permit_kind_of(config.PERMIT_TYPE);
  const std::string date = report_date_text(report_today());

  statement_record r("pwiz_3602()");
  r.text(config.NON_PROFIT ? "3602N" : "3602R");
  r.line_feed();

  r.permit_holder_fields(config);
  r.config_field(config.MA_CONTACT, "MA_CONTACT");
  r.config_field(config.MA_NAM, "MA_NAM");
  r.config_field(config.MA_ADD, "MA_ADD");
  r.city_field(config.MA_CTY, config.MA_STC, config.MA_ZIP, "MA_CTY");
  r.config_field(config.MA_TEL, "MA_TEL");
  r.config_field(config.CUS_CONTACT, "CUS_CONTACT");
  r.config_field(config.CUS_NAM, "CUS_NAM");
  r.config_field(config.CUS_ADD, "CUS_ADD");
  r.city_field(config.CUS_CTY, config.CUS_STC, config.CUS_ZIP, "CUS_CTY");
  r.config_field(in.entry_zip, "ORIGIN");
  r.field(statement_mark(std::strcmp(config.CLASS, "STD_LTRS") == 0));
  r.field(statement_mark(std::strcmp(config.CLASS, "STD_FLTS") == 0));
  r.field("");
  r.field(date);
  r.config_field(config.MAILID, "MAILID");
  r.field(statement_mark(permit == permit_kind::imprint));
  r.field(statement_mark(permit == permit_kind::precanceled_stamps));
  r.field(statement_mark(permit == permit_kind::postage_meter));
  r.field(piece_weight_text(w));
  r.field(std::to_string(total_pieces));
  r.field(pounds_text(total_pieces * w));
  r.field(date);
  r.field(date);
  for (const statement_block &b : blocks) r.field(statement_mark(b.pieces() != 0));
  for (int i = 0; i < 7; ++i) r.field("");
  r.field(dollars_text(grand));
  r.field(permit == permit_kind::imprint ? cents_text(grand) : "");
  r.config_field(config.PH_CONTACT, "PH_CONTACT");
  if (config.MA_TEL[0] != '\0') {
    r.config_field(config.MA_TEL, "MA_TEL");
  } else {
    r.config_field(config.PH_TEL, "PH_TEL");
  }
  r.field(std::to_string(in.trays.one_foot));
  r.field(std::to_string(in.trays.two_foot));
  r.field(std::to_string(in.sacks));
  const bool light = w > 0 && 150000 / w >= 125;
  r.field(statement_mark(flats && light));
  r.field(statement_mark(flats && !light));
  r.config_field(config.GHOSTNUM, "GHOSTNUM");
  r.field(std::to_string(in.trays.emm));
  r.config_field(config.CRID, "CRID");
  r.crid2_ending(config);

  const auto empties = [&r](int n) {
    for (int i = 0; i < n; ++i) r.field("");
  };
  const auto piece_rows = [&r](const statement_block &b, int rows) {
    for (int i = 0; i < rows; ++i) {
      const bool filled = !b.pound_rates && b.count[size_t(i)] != 0;
      r.field(filled ? count_text(b.count[size_t(i)]) : "");
      r.field(filled ? mills_text(b.piece_amount[size_t(i)]) : "");
    }
  };
  const auto pound_rows = [&r, w](const statement_block &b, int rows) {
    for (int i = 0; i < rows; ++i) {
      const int64_t n = b.pound_rates ? b.count[size_t(i)] : 0;
      r.field(count_text(n));
      r.field(amount_text(n, b.piece_amount[size_t(i)]));
      r.field(n == 0 ? "" : pounds_text(n * w));
      r.field(amount_text(n, b.pound_amount[size_t(i)]));
      r.field(amount_text(n, b.piece_amount[size_t(i)] + b.pound_amount[size_t(i)]));
    }
  };
  const auto total_and_mark = [&r](const statement_block &b) {
    r.field(amount_text(b.pieces(), b.total()));
    r.field(statement_mark(b.pieces() != 0));
    r.line_feed();
  };

  // Letters.
  piece_rows(blocks[kLetterAuto], 7);
  empties(7 * 5);
  total_and_mark(blocks[kLetterAuto]);
  if (blocks[kLetterNonAuto].pieces() != 0) {
    piece_rows(blocks[kLetterNonAuto], 3);
    total_and_mark(blocks[kLetterNonAuto]);
  } else {
    r.line_feed();
  }
  piece_rows(blocks[kLetterRoute], 6);
  r.field(statement_mark(blocks[kLetterRoute].pieces() != 0));
  r.line_feed();
  empties(6 * 5);
  total_and_mark(blocks[kLetterRoute]);
  total_and_mark(blocks[kLetterRoute]);
  // Flats.
  piece_rows(blocks[kFlatAuto], 7);
  pound_rows(blocks[kFlatAuto], 7);
  total_and_mark(blocks[kFlatAuto]);
  if (blocks[kFlatNonAuto].pieces() != 0) {
    piece_rows(blocks[kFlatNonAuto], 7);
    pound_rows(blocks[kFlatNonAuto], 7);
    total_and_mark(blocks[kFlatNonAuto]);
  } else {
    r.line_feed();
  }
  piece_rows(blocks[kFlatRoute], 9);
  r.field(statement_mark(blocks[kFlatRoute].pieces() != 0));
  r.line_feed();
  pound_rows(blocks[kFlatRoute], 9);
  total_and_mark(blocks[kFlatRoute]);
  total_and_mark(blocks[kFlatRoute]);
  return r.write(pwiz);
}
