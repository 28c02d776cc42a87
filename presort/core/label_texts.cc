/*
 * Builds the two callbacks that supply label texts: one switches on the kind of destination, the
 * other tells whether a piece's prefix is marked for a 3-digit scheme. Most kinds are looked up
 * from the first piece's ZIP at each call. The two origin kinds depend only on the entry ZIP and
 * come from a cache filled on first use.
 */
#include "presort/core/label_texts.h"

#include <memory>
#include <string>

#include "presort/core/l201a.h"

namespace {

// The entry prefix's two L201A lines, read on first use.
struct origin_lines {
  const labeling_tables* tables = nullptr;
  labeling_columns columns;
  std::string entry_zip;
  bool flats = false;
  bool read = false;
  std::string l201a, mixed;

  void ensure() {
    if (read) return;
    // Set before the reads, so a failed load is neither repeated nor logged again at each label.
    read = true;
    l201a_origin state;
    // This state is separate from the one inside origin_mixed_destination(), which overwrites the
    // start of its own destination with "MXD".
    if (set_l201a(*tables, state, zip_prefix(entry_zip)) == kL201aOk) l201a = state.destination;
    mixed = origin_mixed_destination(*tables, columns, entry_zip, flats).text;
  }
};

}  // namespace

label_lookups labeling_label_lookups(const labeling_tables& tables, const labeling_columns& columns,
                                     std::string_view entry_zip, bool flats) {
  // Held by shared_ptr so that copies of the callback use one cache and the lines are still read
  // only once.
  auto origin = std::make_shared<origin_lines>();
  origin->tables = &tables;
  origin->columns = columns;
  origin->entry_zip = entry_zip;
  origin->flats = flats;
  label_lookups lookups;
  // The tables are captured by reference, the columns by value; only the tables have to outlive
  // the callback.
  lookups.destination = [&tables, columns, origin](label_destination kind, const PIECE& first) -> std::string {
    const std::string_view zip(first.zip5);
    switch (kind) {
      case label_destination::five_digit_line1: return Line1_LTRS_5DG_L00(tables, zip);
      case label_destination::flats_five_digit_line1: return Line1_FLTS_5DG_L00(tables, zip);
      case label_destination::letters_scheme_line1: return Line1_LTRS_5DGS_L012(tables, zip);
      case label_destination::flats_scheme_line1: return Line1_FLTS_5DGS_L012(tables, zip);
      case label_destination::three_digit: return zip3_text(tables, zip);
      case label_destination::three_digit_scheme_label: return scheme3_tray_label(tables, columns, zip).text;
      case label_destination::aadc: return destination_of(tables, columns, destination_level::aadc, zip).text;
      case label_destination::adc: return destination_of(tables, columns, destination_level::adc, zip).text;
      case label_destination::sack_scf: return flats_scf_text(tables, zip);
      case label_destination::origin_l201a: origin->ensure(); return origin->l201a;
      case label_destination::origin_mixed: origin->ensure(); return origin->mixed;
    }
    return {};
  };
  lookups.scheme_marker = [&tables](const PIECE& first) -> std::string {
    return scheme3_marked(tables, first.zip5) ? "S" : "";
  };
  return lookups;
}
