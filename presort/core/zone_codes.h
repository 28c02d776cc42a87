// The labeling-list codes that the zone class of a Periodicals container
// compares: a destination's SCF code and ADC code text, from the run's
// loaded tables and class columns.
//
// Thread-safety: the tables are only read; any thread.
#pragma once

#include <string_view>

#include "presort/core/container_zone.h"
#include "presort/core/labeling_lookup.h"

// The codes of the ZIP's 3-digit prefix.
destination_codes labeling_destination_codes(const labeling_tables& tables, const labeling_columns& columns,
                                             std::string_view zip);

// container_zone's piece_codes over the same tables (which must outlive it).
piece_codes_fn labeling_piece_codes(const labeling_tables& tables, const labeling_columns& columns);
