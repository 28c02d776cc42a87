#include "presort/core/pwiz_3602.h"

#include <cstring>
#include <string>

#include "presort/core/report_clock.h"

namespace {

// The limit itself still takes piece rates; 2501 is the first weight at pound rates.
constexpr int32_t kQuarterPound = 2500;

// The leading 7 is the number of rows, in the order of the automation counts below. Rows 5 to 7
// are the SCF parts of rows 1 to 3, each 35 lower: 173 and 138, 208 and 173. The last two lists
// stay empty in tables used without pound rates.
constexpr statement_block_rates kLetterAutoRates{
    7, {173, 208, 208, 228, 138, 173, 173}, {330, 365, 365, 385, 295, 330, 330}, {}, {}};
// Rows are AD, MD and the SCF part of AD, which is again 35 lower: 208 and 173.
constexpr statement_block_rates kLetterNonAutoRates{3, {208, 234, 173}, {365, 391, 330}, {}, {}};
// HP, HD and CR, then their SCF parts, each 35 lower.
constexpr statement_block_rates kLetterRouteRates{6, {168, 170, 396, 133, 135, 361}, {264, 321, 547, 229, 286, 512}, {}, {}};
// For flats the SCF parts are 91 lower: 400 and 309, 577 and 486, 684 and 593.
constexpr statement_block_rates kFlatAutoRates{
    7, {400, 577, 684, 767, 309, 486, 593}, {639, 816, 923, 1006, 548, 725, 832}, {}, {}};
constexpr statement_block_rates kFlatNonAutoRates{
    7, {496, 643, 707, 798, 405, 552, 616}, {735, 882, 946, 1037, 644, 791, 855}, {}, {}};
// Three groups of three rows: no entry discount, SCF (91 lower) and DDU (104 lower than the first
// group), as in 240, 149 and 136.
constexpr statement_block_rates kFlatRouteRates{
    9, {240, 306, 384, 149, 215, 293, 136, 202, 280}, {334, 407, 485, 243, 316, 394, 230, 303, 381}, {}, {}};
// Rows 5 to 7 repeat the piece rates of rows 1 to 3; their discount is in the last two lists,
// where 941 drops to 582 and 1101 to 742.
constexpr statement_block_rates kFlatAutoPoundRates{7,
                                          {122, 276, 374, 446, 122, 276, 374},
                                          {297, 451, 549, 621, 297, 451, 549},
                                          {941, 941, 941, 941, 582, 582, 582},
                                          {1101, 1101, 1101, 1101, 742, 742, 742}};
constexpr statement_block_rates kFlatNonAutoPoundRates{7,
                                             {203, 328, 473, 392, 203, 328, 392},
                                             {480, 627, 691, 782, 389, 536, 600},
                                             {941, 941, 941, 941, 582, 582, 582},
                                             {1101, 1101, 1101, 1101, 742, 742, 742}};
// The three groups share their piece rates and differ only in the last two lists.
constexpr statement_block_rates kFlatRoutePoundRates{9,
                                           {66, 137, 143, 66, 137, 143, 66, 137, 143},
                                           {117, 185, 192, 117, 185, 192, 117, 185, 192},
                                           {511, 511, 769, 278, 278, 473, 198, 198, 469},
                                           {683, 683, 937, 450, 450, 641, 370, 370, 637}};

}  // namespace

std::array<statement_block, kStatementBlocks> pwiz_3602_blocks(const nuv_config_record &config, const rate_counts &c,
                                                               bool non_auto) {
  // Blocks that no branch fills must start out empty, because pwiz_3602 sums and writes all of
  // them.
  std::array<statement_block, kStatementBlocks> blocks{};
  const int32_t w = config.WSP_10000THS;
  const bool nonprofit = config.NON_PROFIT != 0;
  const bool scf = config.SCF_DISCOUNT != 0;
  const bool routes = config.CRIS_SORT != 0;
  // The SCF counts are part of the plain ones. With 1000 pieces, 400 of them SCF, the rows get 600
  // and 400; without SCF_DISCOUNT they get 1000 and 0, so no piece is counted twice.
  const auto dscf = [&c, scf](int index) { return scf ? c[kRateScfOffset + index] : int64_t(0); };
  const bool pound_rates = w > kQuarterPound;
  // Never true together with flats. Above a quarter pound even "STD_LTRS" is priced as flats, and
  // a light run of another CLASS fills no block.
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
    // The pound flag can be a plain false, since letters implies a weight of at most 2500.
    blocks[kLetterAuto] = fill_statement_block(kLetterAutoRates, automation, nonprofit, false, w);
    if (non_auto) {
      blocks[kLetterNonAuto] =
          fill_statement_block(kLetterNonAutoRates, {c[kRateAD] - dscf(kRateAD), c[kRateMD], dscf(kRateAD)}, nonprofit, false, w);
    }
    if (routes) {
      blocks[kLetterRoute] = fill_statement_block(kLetterRouteRates,
                                      {c[kRateHP] - dscf(kRateHP), c[kRateHD] - dscf(kRateHD),
                                       c[kRateCR] - dscf(kRateCR), dscf(kRateHP), dscf(kRateHD), dscf(kRateCR)},
                                      nonprofit, false, w);
    }
  }
  if (flats) {
    blocks[kFlatAuto] =
        fill_statement_block(pound_rates ? kFlatAutoPoundRates : kFlatAutoRates, automation, nonprofit, pound_rates, w);
    if (non_auto) {
      blocks[kFlatNonAuto] =
          fill_statement_block(pound_rates ? kFlatNonAutoPoundRates : kFlatNonAutoRates,
                   {c[kRate5D] - dscf(kRate5D), c[kRate3D] - dscf(kRate3D), c[kRateAD] - dscf(kRateAD), c[kRateMD],
                    dscf(kRate5D), dscf(kRate3D), dscf(kRateAD)},
                   nonprofit, pound_rates, w);
    }
    if (routes) {
      std::array<int64_t, kStatementRows> rows{};
      for (int k = 0; k < 3; ++k) {
        const int64_t ddu = c[kRateDduOffset + k];
        // DDU pieces are part of the SCF pieces, which are part of the plain count. With 1000, 600
        // and 200 the rows are 400, 400 and 200; without SCF_DISCOUNT they are 800, 0 and 200.
        // Either way they add up to 1000.
        rows[size_t(k)] = scf ? c[k] - c[kRateScfOffset + k] : c[k] - ddu;
        rows[size_t(3 + k)] = scf ? c[kRateScfOffset + k] - ddu : 0;
        rows[size_t(6 + k)] = ddu;
      }
      blocks[kFlatRoute] =
          fill_statement_block(pound_rates ? kFlatRoutePoundRates : kFlatRouteRates, rows, nonprofit, pound_rates, w);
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
    // Totals come from the blocks, not from the counts as in pwiz_3600r, so a count that no block
    // takes is missing from both sums.
    total_pieces += b.pieces();
    grand += b.total();
  }
  // Repeats the tests in pwiz_3602_blocks. Change them together, or the flats marks below will
  // disagree with the blocks.
  const bool pound_rates = w > kQuarterPound;
  const bool flats = pound_rates || std::strcmp(config.CLASS, "STD_FLTS") == 0;
  const permit_kind permit = permit_kind_of(config.PERMIT_TYPE);
  const std::string date = report_date_text(report_today());

  statement_record r("pwiz_3602()");
  r.text(config.NON_PROFIT ? "3602N" : "3602R");
  r.line_feed();

  r.permit_holder_fields(config);
  // Contact comes before name here, the reverse of pwiz_3600r, so the two field lists are not
  // interchangeable.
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
  r.mailing_fields(config, date, permit, total_pieces);
  r.field(date);
  r.field(date);
  // One mark for each block in array order, which makes the order of the block indices part of the
  // file format.
  for (const statement_block &b : blocks) r.field(statement_mark(b.pieces() != 0));
  // Blank fields that hold places; without them the grand total and everything after it would
  // move.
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
  // Sacks stand where pwiz_3600r writes its flat trays.
  r.field(std::to_string(in.sacks));
  // True when at least 125 pieces fit in 150000 ten-thousandths, 15 pounds. Integer division sets
  // the edge: 150000 / 1200 = 125 passes, 150000 / 1201 = 124 does not. Testing w first avoids a
  // division by zero, and a zero weight counts as not light.
  const bool light = w > 0 && 150000 / w >= 125;
  // A flats run gets exactly one of these two marks, any other run neither.
  r.field(statement_mark(flats && light));
  r.field(statement_mark(flats && !light));
  r.config_field(config.GHOSTNUM, "GHOSTNUM");
  r.field(std::to_string(in.trays.emm));
  r.config_field(config.CRID, "CRID");
  r.crid2_ending(config);

  const auto empties = [&r](int n) {
    for (int i = 0; i < n; ++i) r.field("");
  };
  // Letters.
  put_piece_rows(r, blocks[kLetterAuto], 7);
  // Five blanks a row stand where the flats blocks write their pound rows, since letters are never
  // priced by the pound.
  empties(7 * 5);
  put_block_total(r, blocks[kLetterAuto]);
  if (blocks[kLetterNonAuto].pieces() != 0) {
    put_piece_rows(r, blocks[kLetterNonAuto], 3);
    put_block_total(r, blocks[kLetterNonAuto]);
  } else {
    // An empty non-automation block shrinks to a bare line end, while the automation and route
    // blocks are written even when empty.
    r.line_feed();
  }
  put_piece_rows(r, blocks[kLetterRoute], 6);
  r.field(statement_mark(blocks[kLetterRoute].pieces() != 0));
  r.line_feed();
  empties(6 * 5);
  put_block_total(r, blocks[kLetterRoute]);
  put_block_total(r, blocks[kLetterRoute]);
  // Flats.
  put_piece_rows(r, blocks[kFlatAuto], 7);
  // The 7 here and the 9 for routes repeat the row counts at the head of the rate tables and have
  // to change with them.
  put_pound_rows(r, blocks[kFlatAuto], 7, w);
  put_block_total(r, blocks[kFlatAuto]);
  if (blocks[kFlatNonAuto].pieces() != 0) {
    put_piece_rows(r, blocks[kFlatNonAuto], 7);
    put_pound_rows(r, blocks[kFlatNonAuto], 7, w);
    put_block_total(r, blocks[kFlatNonAuto]);
  } else {
    r.line_feed();
  }
  put_piece_rows(r, blocks[kFlatRoute], 9);
  r.field(statement_mark(blocks[kFlatRoute].pieces() != 0));
  // The route block breaks its line between piece rows and pound rows, as the letters route block
  // does before its blanks.
  r.line_feed();
  put_pound_rows(r, blocks[kFlatRoute], 9, w);
  put_block_total(r, blocks[kFlatRoute]);
  put_block_total(r, blocks[kFlatRoute]);
  return r.write(pwiz);
}
