// The constant table of the AMS-II tables (amsii_schema_tables.cc); read it
// through amsii_schema.h.
#pragma once

#include <cstddef>

#include "refdata/amsii_schema.h"

extern const amsii_table_def kAmsiiTables[];
extern const std::size_t kAmsiiTableCount;
