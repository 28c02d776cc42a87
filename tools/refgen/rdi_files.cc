/*
 * Checks the universe's RDI business rows and feeds them to a table builder, then offers the
 * result as a writer to run later. Rows must be added before the writer runs, because both work on
 * the same builder. The first bad row stops everything, and no writer is registered.
 */
#include "tools/refgen/rdi_files.h"

#include "refdata/rdi_writer.h"

namespace {

bool digits(const std::string& text, std::size_t n) {
  return text.size() == n && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

universe_rdi_files::universe_rdi_files(const universe& u)
    : zips_(u), builder_(std::make_shared<rdi_tables_builder>()) {}

bool universe_rdi_files::add(const std::vector<u_rdi_business>& rows, std::string& error) {
  for (const u_rdi_business& b : rows) {
    const std::string where = "rdi_business[" + std::to_string(rows_++) + "]: ";
    // The length test comes first, so the prefix looked up is always five digits.
    if (!digits(b.zip4, 9) || zips_.state_of(std::string_view(b.zip4).substr(0, 5)) == nullptr) {
      error = where + "\"" + b.zip4 + "\" is not a ZIP+4 of a ZIP of the universe";
      return false;
    }
    if (!b.delivery_point.empty() && !digits(b.delivery_point, 2)) {
      error = where + "the delivery point \"" + b.delivery_point + "\" is not 2 digits";
      return false;
    }
    std::string why;
    if (!builder_->add({b.zip4, b.delivery_point}, &why)) {
      error = where + why;
      return false;
    }
  }
  return true;
}

data_writer universe_rdi_files::writer() const {
  // The lambda holds its own share of the builder, which keeps the tables alive after the local
  // object in add_rdi_files is gone.
  return {data_folder::dpv, "", "RDI", [builder = builder_](const std::string& folder, std::string* why) {
            return builder->write(folder, why);
          }};
}

bool add_rdi_files(const universe& u, std::vector<data_writer>& writers, std::string& error) {
  universe_rdi_files files(u);
  if (!files.add(u.rdi_business, error)) return false;
  writers.push_back(files.writer());
  return true;
}
