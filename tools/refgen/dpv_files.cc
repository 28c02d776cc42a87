/*
 * Checks the DPV part of a universe description and turns it into a writer for the output step.
 * The states' ZIPs first decide which two-digit prefixes are served, and the constructor adds a
 * section for each of them. Points and replacements are then checked one by one and handed to the
 * builder, which keeps the tables. The writer shares that builder, so the tables live on after the
 * object that filled them.
 */
#include "tools/refgen/dpv_files.h"

#include <algorithm>
#include <string_view>

#include "common/state_table.h"
#include "refdata/dpv_writer.h"

namespace {

// The number of states with ZIPs from which the open finds the service
// area complete (the AMS-II status reader's rule).
constexpr int kCompleteServiceArea = 60;

// Fixes both length and alphabet, so a text that passes can be cut by position and given to
// std::stoi without an exception.
bool digits(const std::string& text, std::size_t n) {
  return text.size() == n && text.find_first_not_of("0123456789") == std::string::npos;
}

// The table entry is a list of state codes separated by tabs, and each code is compared whole. For
// the last code find returns npos, which makes substr take the rest of the text.
bool prefix_lists_state(int prefix, const std::string& code) {
  std::string_view codes = zip_prefix_states[prefix];
  while (!codes.empty()) {
    const std::size_t tab = codes.find('\t');
    if (codes.substr(0, tab) == code) return true;
    if (tab == std::string_view::npos) break;
    codes.remove_prefix(tab + 1);
  }
  return false;
}

// Checks a ZIP+4 of the description: 9 digits whose ZIP is in the universe
// and whose section the open reads. Returns "" or what is wrong.
std::string zip4_fault(const universe_zips& zips, const std::array<bool, 100>& served, const std::string& zip4) {
  // This check comes first because the ones below cut the text at fixed positions. For 100010001
  // they look up ZIP 10001 and prefix 10.
  if (!digits(zip4, 9)) return "\"" + zip4 + "\" is not a ZIP+4 of 9 digits";
  if (zips.state_of(std::string_view(zip4).substr(0, 5)) == nullptr)
    return "ZIP " + zip4.substr(0, 5) + " is not a ZIP of the universe";
  if (!served[static_cast<std::size_t>(std::stoi(zip4.substr(0, 2)))]) {
    return "ZIP " + zip4.substr(0, 5) + " lies in a section that the open does not serve";
  }
  return "";
}

}  // namespace

bool universe_complete_service_area(const universe& u) {
  const auto with_zips =
      std::count_if(u.states.begin(), u.states.end(), [](const u_state& s) { return !s.zips.empty(); });
  return with_zips >= kCompleteServiceArea;
}

std::array<bool, 100> universe_served_prefixes(const universe& u) {
  std::array<bool, 100> served{};
  if (universe_complete_service_area(u)) {
    served.fill(true);
    return served;
  }
  for (const u_state& st : u.states) {
    if (st.zips.empty()) continue;
    int low = 99999, high = 0;
    for (const u_zip& z : st.zips) {
      if (!digits(z.zip, 5)) continue;
      low = std::min(low, std::stoi(z.zip));
      high = std::max(high, std::stoi(z.zip));
    }
    // ZIPs 10001 and 14201 give prefixes 10 to 14, and of these only the ones whose list names the
    // state are marked. If no ZIP had five digits, low and high keep their starting values and the
    // loop would run from 99 to 0, so it does nothing.
    for (int p = low / 1000; p <= high / 1000 && p < 100; ++p) {
      if (prefix_lists_state(p, st.code)) served[static_cast<std::size_t>(p)] = true;
    }
  }
  return served;
}

universe_dpv_files::universe_dpv_files(const universe& u)
    : served_(universe_served_prefixes(u)),
      zips_(u),
      builder_(std::make_shared<dpv_files_builder>(universe_complete_service_area(u))) {
  std::string unused;
  for (int p = 0; p < 100; ++p) {
    if (served_[static_cast<std::size_t>(p)]) (void)builder_->add_section(p, &unused);  // 0 to 99: never refused
  }
}

bool universe_dpv_files::add_points(const std::vector<u_dpv_point>& points, std::string& error) {
  for (const u_dpv_point& p : points) {
    // The counter belongs to the object, so numbering goes on across calls: after a first call
    // with three points, the next one begins at dpv.points[3].
    const std::string where = "dpv.points[" + std::to_string(points_++) + "]: ";
    if (const std::string fault = zip4_fault(zips_, served_, p.zip4); !fault.empty()) {
      error = where + fault;
      return false;
    }
    if (!p.secondary.empty() && p.secondary[0] == ' ') {
      error = where + "a secondary may not begin with a blank";
      return false;
    }
    std::string why;
    if (!builder_->add_point({p.zip4, p.primary, p.designator, p.secondary, p.cmra, p.vacant, p.no_stat}, &why)) {
      error = where + why;
      return false;
    }
  }
  return true;
}

bool universe_dpv_files::add_replacements(const std::vector<u_dpv_replacement>& replacements, std::string& error) {
  for (std::size_t i = 0; i < replacements.size(); ++i) {
    const u_dpv_replacement& r = replacements[i];
    const std::string where = "dpv.replacements[" + std::to_string(i) + "]: ";
    std::string fault = zip4_fault(zips_, served_, r.zip4);
    if (fault.empty() && !digits(r.addon, 4)) fault = "the add-on \"" + r.addon + "\" is not 4 digits";
    // The set spans all calls, and a failed insert means the ZIP+4 was there already. The
    // conversion runs only when the earlier checks passed, and nine digits always fit into 32
    // bits.
    if (fault.empty() && !replaced_.insert(static_cast<uint32_t>(std::stoul(r.zip4))).second) {
      fault = "ZIP+4 " + r.zip4 + " is replaced twice";
    }
    if (!fault.empty()) {
      error = where + fault;
      return false;
    }
    builder_->add_replacement({static_cast<uint32_t>(std::stoul(r.zip4)), static_cast<uint16_t>(std::stoi(r.addon))});
  }
  return true;
}

data_writer universe_dpv_files::writer() const {
  // The lambda holds its own shared pointer to the builder, which add_dpv_files needs because its
  // local object is gone when the files are written. Points added after this call still reach the
  // output.
  return {data_folder::dpv, "", "DPV", [builder = builder_](const std::string& folder, std::string* why) {
            return builder->write(folder, why);
          }};
}

bool add_dpv_files(const universe& u, std::vector<data_writer>& writers, std::string& error) {
  universe_dpv_files files(u);
  if (!files.add_points(u.dpv.points, error) || !files.add_replacements(u.dpv.replacements, error)) return false;
  writers.push_back(files.writer());
  return true;
}
