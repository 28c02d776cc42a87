/*
 * Writes one rejected record as a comma-separated line of key, record number, reason code and
 * reason text, and returns true only when fwrite took every byte.
 */
#include "presort/core/presort_rejects.h"

#include <string>

#include "lists/csv_reader.h"
#include "presort/core/piece_keys.h"

bool write_reject(std::FILE* out, std::string_view key, int64_t record_number, int reason) {
  std::string line;
  qualify_field(line, key, ',', '"');
  line += ',' + std::to_string(record_number) + ',' + std::to_string(reason) + ',';
  qualify_field(line, reject_reason_text(reason), ',', '"');
  line += "\r\n";
  return std::fwrite(line.data(), 1, line.size(), out) == line.size();
}
