#include "tools/refgen/rdi_files.h"

#include "refdata/rdi_writer.h"

namespace {

bool digits(const std::string& text, std::size_t n) {
  return text.size() == n && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool add_rdi_files(const universe& u, std::vector<data_writer>& writers, std::string& error) {
  const universe_zips zips(u);
  std::vector<rdi_business> rows;
  for (std::size_t i = 0; i < u.rdi_business.size(); ++i) {
    const u_rdi_business& b = u.rdi_business[i];
    const std::string where = "rdi_business[" + std::to_string(i) + "]: ";
    if (!digits(b.zip4, 9) || zips.state_of(std::string_view(b.zip4).substr(0, 5)) == nullptr) {
      error = where + "\"" + b.zip4 + "\" is not a ZIP+4 of a ZIP of the universe";
      return false;
    }
    if (!b.delivery_point.empty() && !digits(b.delivery_point, 2)) {
      error = where + "the delivery point \"" + b.delivery_point + "\" is not 2 digits";
      return false;
    }
    rows.push_back({b.zip4, b.delivery_point});
  }
  writers.push_back({data_folder::dpv, "", "RDI", [rows](const std::string& folder, std::string* why) {
                       return rdi_write_files(folder, rows, why);
                     }});
  return true;
}
