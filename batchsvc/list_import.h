// Importing a batch input list: count its records, write input.hdr, build
// every burst block, and leave the list at its start for the merge's echo.
// A field over its limit is logged once, in the count (list_reader.h).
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
#include <vector>

#include "batchsvc/job.h"

namespace batchsvc {

inline constexpr int kImportProgressEvery = 100000;
inline constexpr std::string_view kInputHeaderColumns =
    "OV_KEY,OV_COD,OV_OEL,OV_NM1,OV_NM2,OV_AD1,OV_AD2,OV_LST,OV_IMB,OV_SEQ_NO,OV_GRP_NO,OV_BND_NO,OV_BSQ_NO,";

// Imports j.settings.input_path as j.description places its fields into
// j.blocks (j.echo keeps the open list); `progress` gets the number of
// records imported every kImportProgressEvery records.
int import_list(job& j, bool short_svcfile, int spc_delim, const std::function<void(int)>& progress);

// Quality-assurance import: counts and checks the list, then builds one
// block of at most 512 records spread over the list (qa_sample), whose
// name parts are qa_name_part's and whose header has no index; no
// input.hdr. Sets j.qa_named to the records with a name. An empty list
// builds no block. A field over its limit is treated as in a normal import
// (logged, the record sent), so every list a normal run takes is taken.
// Results (logged under "import_open_qa()"):
//   | code | meaning                                               |
//   |------|-------------------------------------------------------|
//   | 0    | imported                                              |
//   | -1   | the list cannot be opened, or a block not built       |
//   | -3   | CSV syntax errors                                     |
//   | -4   | the list cannot be rewound before the block           |
//   | -7   | the list cannot be rewound after it                   |
// Decision: records that would pass a block's 262,144 bytes of record
// text go into a further block, as in a normal import.
int import_list_qa(job& j, int spc_delim);

// The 0-based record numbers a quality-assurance run sends, for a list of
// `count` records: all of up to 512; of 513 records 1 to 512; of more,
// record 0 and then, with n = count - 2, records 1 to n - 1 picked by a
// line-drawing step (error term 1,022 - n; a negative term skips the record
// and adds 1,022, else the record is taken and 1,022 - 2n added); at most
// 512 in all.
std::vector<int> qa_sample(int count);

}  // namespace batchsvc
