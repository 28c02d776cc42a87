#include "installer/region_table.h"

// Columns: region code, the state codes of its regional database file.
const install_region install_regions[4] = {
    {"NS", "NY MA RI NH ME VT CT NJ AE PA DE DC VA MD WV KY OH IN MI IA WI MN SD ND IL MO KS NE"},
    {"SS", "PR VI NC SC GA FL AA AL TN MS LA AR OK TX NM"},
    {"WS", "MT CO WY ID UT AZ NV CA AP HI AS GU PW FM MP MH OR WA AK"},
    {"CA", "PR VI"},
};

const install_region* find_install_region(std::string_view code) {
  for (const install_region& r : install_regions) {
    if (r.code == code) return &r;
  }
  return nullptr;
}
