// The labeling-list texts of the container tag labels, from the run's
// loaded tables: label_lookups (tag_label.h) over labeling_lookup.h and
// the origin's L201A line.
//
//   label destination          text
//   five_digit_line1           Line1_LTRS_5DG_L00 of the first piece's ZIP5
//   flats_five_digit_line1     Line1_FLTS_5DG_L00
//   letters_scheme_line1       Line1_LTRS_5DGS_L012
//   flats_scheme_line1         Line1_FLTS_5DGS_L012
//   three_digit                the 3-digit prefix's destination text
//   three_digit_scheme_label   the 3-digit scheme tray label of the class
//   aadc, adc                  the AADC or ADC destination text of the class
//   sack_scf                   the flats-sack SCF text
//   origin_l201a               the entry prefix's L201A destination line
//   origin_mixed               origin_mixed_destination (l201a.h): the same
//                              line with "MXD" as its first three
//                              characters, else the entry ZIP's mixed ADC
// The two origin lines are read once, at the first label that needs them;
// a line that cannot be read gives an empty text (the read logs why).
//
// Thread-safety: the lookups belong to one run on one thread; the tables
// (which must outlive them) are only read.
#pragma once

#include <string_view>

#include "presort/core/labeling_lookup.h"
#include "presort/core/tag_label.h"

// `flats`: the run's shape, as for origin_mixed_destination.
label_lookups labeling_label_lookups(const labeling_tables& tables, const labeling_columns& columns,
                                     std::string_view entry_zip, bool flats);
