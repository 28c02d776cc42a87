// orvxValidOVD: the check of an input list against the file description
// (OVD) that a batch list service run will read, made before the run.
//
// Of each description line only three blank-separated words count: the
// first (the line "end" gives the record length), the second (a position)
// and the third (a length). The largest position and length of all lines
// are kept.
//
// Thread-safety: any thread.
#pragma once

#include <cstdint>

#include "common/export.h"

// Checks the list (record_length 0: a delimited list with min_fields to
// max_fields fields per record; else a fixed-field list of that length)
// against the description at path. Returns 1 compatible (out empty, or a
// "WARNING: ..." text), 0 incompatible (out holds "INVALID: ..."), 0 with
// "INVALID: Cannot open file description %s" when the file cannot be read.
// out: ORVX_MESSAGE_SIZE (512) bytes.
NUV_EXPORT int32_t orvxValidOVD(const char* path, char* out, const int32_t* record_length,
                                const int32_t* min_fields, const int32_t* max_fields);
