/*
 * Looks up a ZIP's SCF and ADC codes in the labeling tables, directly or through a callback that
 * takes the ZIP from a piece.
 */
#include "presort/core/zone_codes.h"

#include <string>

destination_codes labeling_destination_codes(const labeling_tables& tables, const labeling_columns& columns,
                                             std::string_view zip) {
  destination_codes codes;
  codes.scf_code = std::to_string(scf_code(tables, zip));
  codes.adc_code = destination_of(tables, columns, destination_level::adc, zip).code_text;
  return codes;
}

piece_codes_fn labeling_piece_codes(const labeling_tables& tables, const labeling_columns& columns) {
  // The columns are copied, the tables only referenced.
  return [&tables, columns](const PIECE& piece) {
    return labeling_destination_codes(tables, columns, std::string_view(piece.zip5));
  };
}
