/*
 * Builds the two RDI bit tables in memory from rows and writes them to a folder. A row without a
 * delivery point sets bits in the ZIP+4 table, and a row with one sets bits only in the point
 * table. All rows are added before anything is written, so a malformed row leaves the folder
 * untouched.
 */
#include "refdata/rdi_writer.h"

#include <algorithm>

#include "common/sha256.h"
#include "refdata/dpv_hashed_writer.h"
#include "refdata/rdi_format.h"

namespace rf = rdi_format;

namespace {

// Is true for an empty text, so the caller checks the length as well.
bool digits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

rdi_tables_builder::rdi_tables_builder()
    : zip4_table_(std::make_unique<hashed_table_image>(rf::kZip4TableSize)),
      point_table_(std::make_unique<hashed_table_image>(rf::kPointTableSize)) {}

rdi_tables_builder::~rdi_tables_builder() = default;

bool rdi_tables_builder::add(const rdi_business& r, std::string* error) {
  if (r.zip4.size() != rf::kZip4KeyLength || !digits(r.zip4) ||
      !(r.delivery_point.empty() || (r.delivery_point.size() == 2 && digits(r.delivery_point)))) {
    *error = "RDI row " + r.zip4 + " " + r.delivery_point +
             ": a ZIP+4 of 9 digits and an empty or two-digit "
             "delivery point";
    return false;
  }
  uint8_t digest[kSha20Size];
  const std::string key = r.zip4 + r.delivery_point;
  sha20(key.data(), key.size(), digest);
  (r.delivery_point.empty() ? *zip4_table_ : *point_table_).set_bits(digest);
  return true;
}

// Stops at the first failure; when the second write fails, the first file has already been
// written.
bool rdi_tables_builder::write(const std::string& folder, std::string* error) const {
  return zip4_table_->write(folder + "/" + rf::kZip4Name, error) &&
         point_table_->write(folder + "/" + rf::kPointName, error);
}

bool rdi_write_files(const std::string& folder, const std::vector<rdi_business>& rows, std::string* error) {
  rdi_tables_builder b;
  for (const rdi_business& r : rows) {
    if (!b.add(r, error)) return false;
  }
  return b.write(folder, error);
}
