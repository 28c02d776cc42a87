// Sort order of match records.
#include <cstring>

#include "dedupe/dup_record.h"

namespace {

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// A missing piece sorts before a present one.
int compare_piece(std::string_view a, std::string_view b) {
  if (a.empty() != b.empty()) return a.empty() ? -1 : 1;
  return sign(a.compare(b));
}

}  // namespace

int dup_key_compare(const DUP_RECORD& a, const DUP_RECORD& b) {
  if (int c = sign(std::strcmp(a.zip5, b.zip5))) return c;
  if (int c = sign(a.address_key().compare(b.address_key()))) return c;
  if (a.highrise != b.highrise) return a.highrise ? -1 : 1;
  // ZIP+4 comes before the address pieces only outside high-rises. High-rise records at one
  // address key form one run whatever their ZIP+4, so there it only breaks the last ties.
  if (!a.highrise) {
    if (int c = sign(std::strcmp(a.zip4, b.zip4))) return c;
  }
  for (int p = 0; p < 3; ++p) {
    if (int c = compare_piece(a.address_part(p), b.address_part(p))) return c;
  }
  return sign(std::strcmp(a.zip4, b.zip4));
}

// Does not return 0: a new record equal to a sorted one counts as greater, so it belongs after it
// and equal records can keep their order of arrival.
int compare_dup_records(const DUP_RECORD* new_record, const DUP_RECORD* sorted_record) {
  const int c = dup_key_compare(*new_record, *sorted_record);
  return c != 0 ? c : 1;
}
