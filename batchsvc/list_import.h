// Importing a batch input list: count its records, write input.hdr, build
// every burst block, and leave the list at its start for the merge's echo.
//
// Results (each failure logged under "import_open()"):
//   | code | meaning                                               |
//   |------|-------------------------------------------------------|
//   | 0    | imported                                              |
//   | -1   | the list cannot be opened, or input.hdr not written   |
//   | -2   | CSV syntax errors in a delimited list                 |
//   | -3   | the list cannot be rewound before the blocks          |
//   | -5   | a block over its limit                                |
//   | -8   | the list cannot be rewound for the merge              |
//
// input.hdr: "OV_KEY,OV_COD,OV_OEL,OV_NM1,OV_NM2,OV_AD1,OV_AD2,OV_LST,
// OV_IMB,OV_SEQ_NO,OV_GRP_NO,OV_BND_NO,OV_BSQ_NO," then, without
// SHORT_SVCFILE, the first record's fields (or "fixed_field_input"); no
// line end. An empty list writes none.
//
// Thread-safety: runs before the threads start.
#pragma once

#include <functional>
#include <string>

#include "batchsvc/job.h"

namespace batchsvc {

inline constexpr int kImportProgressEvery = 100000;
inline constexpr std::string_view kInputHeaderColumns =
    "OV_KEY,OV_COD,OV_OEL,OV_NM1,OV_NM2,OV_AD1,OV_AD2,OV_LST,OV_IMB,OV_SEQ_NO,OV_GRP_NO,OV_BND_NO,OV_BSQ_NO,";

// Imports j.settings.input_path as j.description places its fields into
// j.blocks (j.echo keeps the open list); `progress` gets the number of
// records imported every kImportProgressEvery records.
int import_list(job& j, bool short_svcfile, int spc_delim, const std::function<void(int)>& progress);

}  // namespace batchsvc
