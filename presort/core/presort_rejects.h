// rejects.csv: every coded-list record that is not presorted, so that every
// run reconciles (records = presorted + rejected). One line per record,
// ended CR LF, fields CSV-quoted as the coded list's:
//
//   column  content
//   1       the record's key (LIST_RECORD field 0)
//   2       its record number in the input list, from 1
//   3       the reason code (piece_keys.h: 1 not selected, 2 and 3
//           integrity failures, 4 no zone)
//   4       the reason text ("not selected", "AUTO-PRESORT Integrity
//           Failure", "PRESORT Integrity Failure", "no zone for ZIP
//           prefix")
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

inline constexpr const char* kRejectsFile = "rejects.csv";

// Appends one line to `out`. False when the write fails.
[[nodiscard]] bool write_reject(std::FILE* out, std::string_view key, int64_t record_number, int reason);
