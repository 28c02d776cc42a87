/*
 * Turns a run's piece and tray counts into one tab-separated statement record and writes it to the
 * statement file. The configured CLASS, piece weight and discount switches choose the rate rows,
 * and money is carried in mills until it becomes text. The First-Class builder prices its columns
 * straight from the rate arrays, while the Standard Mail builder first splits the counts into six
 * sections and takes its totals from those. Both builders share the heading and closing helpers,
 * so a field added there shifts both records. An old statement survives a run that writes none
 * unless remove_statement_file is called beforehand.
 */
#include "pave/pave_statements.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include "common/log.h"
#include "common/paths.h"
#include "platform/file.h"
#include "presort/core/pwiz_3600r.h"
#include "presort/core/report_clock.h"

namespace pave {
namespace {

constexpr const char* kOpenLocation = "pwiz_open()";

// First-Class columns 2 to 5 and the sixth column 6.
constexpr int kFirstColumn = 2;
constexpr int kSixthColumn = 6;
constexpr int kFirstClassColumns = 5;

// Mills per piece by column 2 to 6.
constexpr std::array<int64_t, kFirstClassColumns> kCardRates = {257, 268, 268, 274, 280};
constexpr std::array<int64_t, kFirstClassColumns> kLetterRates = {383, 412, 412, 428, 459};
constexpr std::array<int64_t, kFirstClassColumns> kFlatRates = {486, 605, 644, 727, 799};
constexpr int64_t kFlatOunceRate = 150;

// Weights are in ten-thousandths of a pound, so 625 is one ounce. Both limits are inclusive: 2063
// is still piece-rated and 2188 is still priced as a letter.
constexpr int32_t kPieceRatedMax = 2063;   // heavier pieces are pound-rated
constexpr int32_t kLetterPricedMax = 2188;  // heavier letters are priced as flats

constexpr int kScf = kRateScfOffset;
constexpr int kDdu = kRateDduOffset;

// Standard Mail rates: piece-rated rows, pound-rated rows (piece and pound
// rates), nonprofit and regular. Automation letters keep their piece rates
// at pound rates, with a pound rate of 0.
// Pound rates of the automation and non-automation flats: rows 0 to 3, then
// the entry-SCF rows 4 to 6.
constexpr std::array<int64_t, kStatementRows> kFlatPoundN = {775, 775, 775, 775, 562, 562, 562};
constexpr std::array<int64_t, kStatementRows> kFlatPoundR = {907, 907, 907, 907, 694, 694, 694};
constexpr statement_block_rates kAutoLetters{
    7, {138, 163, 163, 173, 110, 135, 135}, {256, 281, 281, 291, 228, 253, 253}, {}, {}};
constexpr statement_block_rates kRouteLetters{4, {124, 209, 99, 177}, {209, 294, 184, 262}, {}, {}};
// The regular piece rates repeat those of kRouteLetters and the regular pound rates are 0, so ten
// regular pieces in row 0 cost 2.090 at a weight of 2100 just as they do below the limit.
constexpr statement_block_rates kRouteLettersPound{
    4, {166, 216, 121, 178}, {209, 294, 184, 262}, {436, 530, 253, 379}, {0, 0, 0, 0}};
constexpr statement_block_rates kNonAutoLetters{3, {174, 184, 146}, {292, 302, 264}, {}, {}};
constexpr statement_block_rates kAutoFlats{
    7, {231, 349, 423, 458, 178, 296, 370}, {405, 523, 597, 632, 352, 470, 544}, {}, {}};
constexpr statement_block_rates kAutoFlatsPound{
    7, {37, 155, 229, 264, 37, 155, 229}, {178, 296, 370, 405, 178, 296, 370}, kFlatPoundN, kFlatPoundR};
constexpr statement_block_rates kRouteFlats{
    6, {166, 216, 121, 178, 103, 169}, {250, 300, 205, 262, 187, 253}, {}, {}};
constexpr statement_block_rates kRouteFlatsPound{6,
                                                 {57, 83, 57, 83, 57, 83},
                                                 {98, 125, 98, 125, 98, 125},
                                                 {436, 530, 253, 379, 184, 341},
                                                 {609, 700, 426, 549, 357, 511}};
constexpr statement_block_rates kNonAutoFlats{
    7, {295, 387, 443, 478, 242, 334, 390}, {469, 561, 617, 652, 416, 508, 564}, {}, {}};
constexpr statement_block_rates kNonAutoFlatsPound{
    7, {101, 193, 249, 284, 101, 193, 249}, {242, 334, 390, 425, 242, 334, 390}, kFlatPoundN, kFlatPoundR};

bool is_class(const nuv_config_record& config, const char* name) { return std::strcmp(config.CLASS, name) == 0; }

// The last five characters of ORIGIN, all of it when shorter.
std::string_view origin_field(const nuv_config_record& config) {
  // The view points into config.ORIGIN, so it must not outlive the record. "ALBANY NY 12208" gives
  // "12208", while "1220" comes back whole.
  const std::string_view origin = config.ORIGIN;
  return origin.size() > 5 ? origin.substr(origin.size() - 5) : origin;
}

// Line 2 from the permit holder to the total weight: First-Class names the
// agent and customer before their contacts, Standard Mail after; the marks
// of the letters and flats classes.
void heading_fields(statement_record& r, const nuv_config_record& config, bool contact_first,
                    const char* letters_class, const char* flats_class, const std::string& date,
                    int64_t total_pieces) {
  r.permit_holder_fields(config, holder_address::po_box_or_street);
  const auto person = [&r, contact_first](const char* name, const char* contact, const char* name_key,
                                          const char* contact_key) {
    // Both forms hold the same two values here and differ just in their order, so the fields after
    // the pair keep the same positions in either form.
    if (contact_first) {
      r.config_field(contact, contact_key);
      r.config_field(name, name_key);
    } else {
      r.config_field(name, name_key);
      r.config_field(contact, contact_key);
    }
  };
  person(config.MA_NAM, config.MA_CONTACT, "MA_NAM", "MA_CONTACT");
  r.config_field(config.MA_ADD, "MA_ADD");
  r.city_field(config.MA_CTY, config.MA_STC, config.MA_ZIP, "MA_CTY");
  r.config_field(config.MA_TEL, "MA_TEL");
  person(config.CUS_NAM, config.CUS_CONTACT, "CUS_NAM", "CUS_CONTACT");
  r.config_field(config.CUS_ADD, "CUS_ADD");
  r.city_field(config.CUS_CTY, config.CUS_STC, config.CUS_ZIP, "CUS_CTY");
  r.config_field(origin_field(config), "ORIGIN");
  r.field(statement_mark(is_class(config, letters_class)));
  r.field(statement_mark(is_class(config, flats_class)));
  // An empty field still writes its TAB. It holds the place between the class marks and the date,
  // and dropping it would move each later field by one.
  r.field("");
  r.mailing_fields(config, date, permit_kind_of(config.PERMIT_TYPE, false), total_pieces);
}

// Line 2 from the grand total to the 2-foot trays.
void closing_fields(statement_record& r, const nuv_config_record& config, int64_t grand, const tray_counts& trays) {
  r.field(dollars_text(grand));
  // The cents total is rounded from the same mills as the field before it: 1234567 gives
  // "$1234.567" and then "$1234.57". Other permit kinds get an empty field, so the positions after
  // it stay put.
  r.field(permit_kind_of(config.PERMIT_TYPE, false) == permit_kind::imprint ? cents_text(grand) : "");
  r.config_field(config.PH_CONTACT, "PH_CONTACT");
  r.config_field(config.PH_TEL, "PH_TEL");
  r.field(std::to_string(trays.one_foot));
  r.field(std::to_string(trays.two_foot));
}

// One First-Class column of a row group.
struct column_texts {
  // The strings start out empty, and a column without pieces is left that way, so it prints as
  // empty fields rather than zeros.
  std::string rate, count, amount;
};

}  // namespace

int64_t ounce_step_fcm_letters(int32_t w) {
  // The second step is 375, not twice 250, so this cannot be written as steps times a rate. A
  // letter of 1251 costs 383 + 250 = 633 mills in column 2.
  if (w <= 1250) return 0;
  return w <= 1875 ? 250 : 375;
}

int64_t ounce_step_flats(int32_t w) { return first_class_ounce_steps(w); }

statement_record pwiz_3600r(const nuv_config_record& config, const statement_tallies& tallies) {
  const int32_t w = config.WSP_10000THS;
  const first_class_group group = first_class_group_of(config);
  // The group's rates: its base rates plus the weight step.
  const bool cards = group == first_class_group::cards;
  const bool letters = group == first_class_group::letters;
  // With no First-Class group the choice falls through to the flat rates, but neither base nor
  // step is read then, because the pricing loop is skipped.
  const std::array<int64_t, kFirstClassColumns>& base = cards ? kCardRates : letters ? kLetterRates : kFlatRates;
  // Flats multiply the ounce rate by their steps: a weight of 2000 has 3 steps, so column 2 costs
  // 486 + 3 x 150 = 936 mills.
  const int64_t step = cards ? 0 : letters ? ounce_step_fcm_letters(w) : kFlatOunceRate * ounce_step_flats(w);

  // Texts of the cards, letters and flats groups by column; only the class's group is computed.
  std::array<std::array<column_texts, kFirstClassColumns>, 3> rows;  // not rows{}: it crashes clang 14
  int64_t presort = 0;
  int64_t sixth = 0;
  if (group != first_class_group::none) {
    // The group's value less one is its index in rows. put_columns reads index 0 as cards, 1 as
    // letters and 2 as flats, so the enumerators have to keep that order, starting at 1.
    const auto g = size_t(static_cast<int>(group) - 1);
    for (int i = 0; i < kFirstClassColumns; ++i) {
      const int64_t pieces = tallies.columns[kFirstColumn + i];
      if (pieces == 0) continue;
      const int64_t rate = base[size_t(i)] + step;
      const int64_t amount = rate * pieces;
      // Card amounts carry a dollar sign and the amounts of letters and flats do not. The number
      // itself goes to the sixth-column sum or the presort sum, which are reported on separate
      // lines.
      rows[g][size_t(i)] = {rate_text(rate), std::to_string(pieces), cards ? dollars_text(amount) : mills_text(amount)};
      (kFirstColumn + i == kSixthColumn ? sixth : presort) += amount;
    }
  }
  const int64_t grand = presort + sixth;
  int64_t total_pieces = 0;
  // Counts columns 2 to 9, although pricing stops at column 6. With 1000 pieces in column 2, 10 in
  // column 6 and 5 in column 8 the total is 1015, while the postage covers 1010.
  for (int c = kFirstColumn; c <= 9; ++c) total_pieces += tallies.columns[c];
  // The date is read once, so the two date fields of the record agree even when the run passes
  // midnight.
  const std::string date = report_date_text(report_today());

  statement_record r("pwiz_3600r()", statement_form::tab);
  r.text("3600R");
  r.line_feed();
  heading_fields(r, config, false, "FCM_LTRS", "FCM_FLTS", date, total_pieces);
  r.field(date);
  r.field(statement_mark(presort != 0));
  r.field(statement_mark(sixth != 0));
  closing_fields(r, config, grand, tallies.trays);
  r.field(std::to_string(tallies.trays.flat));
  r.config_field(config.GHOSTNUM, "GHOSTNUM");
  r.line_feed();

  // Lines 3 and 4: cards (count, amount), then letters and flats (rate, count, amount).
  const auto put_columns = [&r, &rows](int first, int last) {
    // Cards have two fields per column and come first. The four presort columns therefore take 8
    // fields for cards, then 12 for letters and 12 for flats, which puts the subtotal at field 32.
    for (int i = first; i <= last; ++i) {
      r.field(rows[0][size_t(i)].count);
      r.field(rows[0][size_t(i)].amount);
    }
    for (size_t g = 1; g < 3; ++g) {
      for (int i = first; i <= last; ++i) {
        r.field(rows[g][size_t(i)].rate);
        r.field(rows[g][size_t(i)].count);
        r.field(rows[g][size_t(i)].amount);
      }
    }
  };
  const int sixth_index = kSixthColumn - kFirstColumn;
  put_columns(0, sixth_index - 1);
  r.field(dollars_text(presort));
  r.field(statement_mark(presort != 0));
  r.line_feed();
  put_columns(sixth_index, sixth_index);
  r.field(dollars_text(sixth));
  r.field(statement_mark(sixth != 0));
  // No line feed follows the sixth-column line, so the record ends with the TAB after its mark.
  return r;
}

std::array<statement_block, kStatementBlocks> standard_sections(const nuv_config_record& config,
                                                                const rate_counts& c) {
  // Value initialization matters: a section that is not filled below must report no pieces and add
  // nothing to the totals of pwiz_3602.
  std::array<statement_block, kStatementBlocks> sections{};
  const int32_t w = config.WSP_10000THS;
  const bool nonprofit = config.NON_PROFIT != 0;
  const bool scf = config.SCF_DISCOUNT != 0;
  const bool routes = config.CRIS_SORT != 0;
  const bool non_auto = config.NON_AUTO != 0;
  const bool pound_rated = w > kPieceRatedMax;
  // Letters and flats cannot both be true. A STD_LTRS piece of 2189 fails this test and is
  // pound-rated, so it moves to the flats sections; a piece-rated job of some other CLASS fills no
  // section.
  const bool letters = is_class(config, "STD_LTRS") && w <= kLetterPricedMax;
  // Decision: pound-rated pieces of any other CLASS are priced as flats, as the rule reads.
  const bool flats = pound_rated ? !letters : is_class(config, "STD_FLTS");
  // Gives 0 without the discount, so the subtractions below need no second case. With 100 pieces
  // in column 2, 40 of them entry-SCF, the rows become 60 and 40 with the discount, and 100 and 0
  // without it.
  const auto s = [&c, scf](int column) { return scf ? c[kScf + column] : int64_t(0); };
  const auto section = [&](const statement_block_rates& piece, const statement_block_rates& pound,
                           const std::array<int64_t, kStatementRows>& rows) {
    return fill_statement_block(pound_rated ? pound : piece, rows, nonprofit, pound_rated, w);
  };

  // The order must match the rate tables: four ordinary rows, then the entry-SCF rows of columns 2
  // to 4. Column 5 has no entry-SCF row.
  const std::array<int64_t, kStatementRows> automation{c[2] - s(2), c[3] - s(3), c[4] - s(4), c[5],
                                                       s(2),        s(3),        s(4)};
  if (letters) {
    // The same table serves both weights, yet fill_statement_block still gets the pound-rated
    // flag, so heavier letters appear in the pound rows at an unchanged price.
    sections[kLetterAuto] = section(kAutoLetters, kAutoLetters, automation);
    if (routes) sections[kLetterRoute] = section(kRouteLetters, kRouteLettersPound, {c[0] - s(0), c[1] - s(1), s(0), s(1)});
    // Non-automation letters have no pound-rated rows.
    if (non_auto && !pound_rated)
      sections[kLetterNonAuto] = fill_statement_block(kNonAutoLetters, {c[8] - s(8), c[9], s(8)}, nonprofit, false, w);
  }
  if (flats) {
    sections[kFlatAuto] = section(kAutoFlats, kAutoFlatsPound, automation);
    if (routes) {
      // The entry-ZIP pieces are a part of the entry-SCF pieces, so with the discount they come
      // off that row and not off the first. For 50 pieces with 20 SCF and 5 ZIP the rows hold 30,
      // 15 and 5; without the discount, 45, 0 and 5.
      const int64_t d0 = c[kDdu + 0];
      const int64_t d1 = c[kDdu + 1];
      const std::array<int64_t, kStatementRows> rows =
          scf ? std::array<int64_t, kStatementRows>{c[0] - s(0), c[1] - s(1), s(0) - d0, s(1) - d1, d0, d1}
              : std::array<int64_t, kStatementRows>{c[0] - d0, c[1] - d1, 0, 0, d0, d1};
      sections[kFlatRoute] = section(kRouteFlats, kRouteFlatsPound, rows);
    }
    if (non_auto) {
      sections[kFlatNonAuto] = section(kNonAutoFlats, kNonAutoFlatsPound,
                                       {c[6] - s(6), c[7] - s(7), c[8] - s(8), c[9], s(6), s(7), s(8)});
    }
  }
  return sections;
}

statement_record pwiz_3602(const nuv_config_record& config, const statement_tallies& tallies) {
  const int32_t w = config.WSP_10000THS;
  const std::array<statement_block, kStatementBlocks> sections = standard_sections(config, tallies.columns);
  int64_t total_pieces = 0;
  int64_t grand = 0;
  // The totals come from the sections and not from the raw counts, so pieces whose section was not
  // computed are missing from the piece total as well as from the postage.
  for (const statement_block& b : sections) {
    total_pieces += b.pieces();
    grand += b.total();
  }
  const std::string date = report_date_text(report_today());
  const bool flats = is_class(config, "STD_FLTS");
  // Decision: a weight of 0 or below (no division) counts as 125 pieces or more.
  const bool by_pieces = w <= 0 || 150000 / w >= 125;

  statement_record r("pwiz_3602()", statement_form::tab);
  r.text(config.NON_PROFIT ? "3602N" : "3602R");
  r.line_feed();
  heading_fields(r, config, true, "STD_LTRS", "STD_FLTS", date, total_pieces);
  r.field(date);
  r.field(date);
  for (const statement_block& b : sections) r.field(statement_mark(b.pieces() != 0));
  // These hold fields 36 to 42, so that the grand total lands on field 43.
  for (int i = 0; i < 7; ++i) r.field("");
  closing_fields(r, config, grand, tallies.trays);
  r.field(std::to_string(tallies.sacks));
  // Both marks follow the configured CLASS, not the pricing, so letters priced as flats get
  // neither. At 1200 the whole-number division gives 125 and marks the first; at 1201 it gives 124
  // and marks the second.
  r.field(statement_mark(flats && by_pieces));
  r.field(statement_mark(flats && !by_pieces));
  r.config_field(config.GHOSTNUM, "GHOSTNUM");
  r.line_feed();

  // A section line of piece rows, pound rows, subtotal and mark.
  const auto rows_and_total = [&r, w](const statement_block& b, int rows, bool pound_rows) {
    put_piece_rows(r, b, rows);
    if (pound_rows) put_pound_rows(r, b, rows, w);
    put_block_total(r, b);
  };
  // The three lines of a carrier-route section.
  const auto route_lines = [&r, w](const statement_block& b, int rows) {
    put_piece_rows(r, b, rows);
    // The piece rows need their own mark and line feed here, whereas put_block_total ends its line
    // itself. Calling it twice is what puts the repeated subtotal on a third line.
    r.field(statement_mark(b.pieces() != 0));
    r.line_feed();
    put_pound_rows(r, b, rows, w);
    put_block_total(r, b);
    put_block_total(r, b);
  };
  rows_and_total(sections[kLetterAuto], 7, true);
  rows_and_total(sections[kLetterNonAuto], 3, false);
  r.line_feed();
  route_lines(sections[kLetterRoute], 4);
  rows_and_total(sections[kFlatAuto], 7, true);
  rows_and_total(sections[kFlatNonAuto], 7, true);
  r.line_feed();
  route_lines(sections[kFlatRoute], 6);
  return r;
}

namespace {

// Removes the file at path; where the folder refuses the removal, empties
// it instead, so that no statement is left in it either way.
void discard_statement(const std::string& path) {
  if (!platform::remove_file(path.c_str()) && errno != ENOENT) (void)::truncate(path.c_str(), 0);
}

}  // namespace

bool remove_statement_file() {
  const std::string path = nuv_map_path(kStatementFile);
  if (platform::remove_file(path.c_str()) || errno == ENOENT) return true;
  // The log call comes before truncate, because truncate may overwrite the errno that explains the
  // failed removal.
  NUVLogErr(-1, kOpenLocation, "ERROR: remove(pwiz.dat) failed", std::strerror(errno));
  (void)::truncate(path.c_str(), 0);
  return false;
}

bool write_statement(const pave_run& run, const statement_tallies& tallies) {
  // Having nothing to write counts as success. This return and the next leave an existing file
  // untouched.
  if (run.cls != kClassFirstClass && run.cls != kClassStandard) return true;
  if (nuv_config.CLASS[0] == '\0') return true;
  // The run's class picks the form, while CLASS picks the rows inside it, so a Standard Mail run
  // with a First-Class CLASS still writes a 3602 form.
  const statement_record record =
      run.cls == kClassFirstClass ? pwiz_3600r(nuv_config, tallies) : pwiz_3602(nuv_config, tallies);
  const std::string path = nuv_map_path(kStatementFile);
  std::FILE* file = platform::open_file(path.c_str(), "wb");
  if (file == nullptr) {
    NUVLogErr(-1, kOpenLocation, ("OPEN ERROR: " + path).c_str(), std::strerror(errno));
    return false;
  }
  const bool written = record.write(file);
  // The stream is closed even after a failed write, and buffered data may first fail to reach the
  // disk here, so success needs both results.
  if (!platform::close_stream(file)) {
    NUVLogErr(-1, kOpenLocation, "ERROR: close(pwiz.dat) failed", std::strerror(errno));
  } else if (written) {
    return true;
  }
  discard_statement(path);  // no partial statement is left
  return false;
}

}  // namespace pave
