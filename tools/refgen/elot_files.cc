/*
 * Turns the eLOT routes of the states into one file in memory for each ZIP section. Each route is
 * checked and converted, then put under the first two digits of its ZIP; when all states are done,
 * each section is encoded as a whole. The caller can also run the two halves itself, adding routes
 * state by state into the same sections before the files are made.
 */
#include "tools/refgen/elot_files.h"

#include <cstdio>
#include <map>
#include <span>

#include "refdata/elot_writer.h"

namespace {

bool digits(const std::string& text, std::size_t n) {
  return text.size() == n && text.find_first_not_of("0123456789") == std::string::npos;
}

// The writer's route for a description route; false with error set.
bool route_of(const u_state& st, const u_elot_route& d, const std::string& where, elot_route* r, std::string& error) {
  bool known_zip = false;
  for (const u_zip& z : st.zips) known_zip = known_zip || z.zip == d.zip;
  if (!known_zip) {
    error = where + ": ZIP " + d.zip + " is not a ZIP of " + st.code;
    return false;
  }
  // Only the length and the three digits are checked here; the first character goes to the encoder
  // as it stands. C001 becomes type C and number 1.
  if (d.route.size() != 4 || !digits(d.route.substr(1), 3)) {
    error = where + ": route must be a type letter and three digits";
    return false;
  }
  r->zip = std::stoi(d.zip);
  r->type = d.route[0];
  r->number = std::stoi(d.route.substr(1));
  for (size_t i = 0; i < d.entries.size(); ++i) {
    const u_elot_entry& e = d.entries[i];
    if (!digits(e.addon_low, 4) || !digits(e.addon_high, 4)) {
      error = where + ".entries[" + std::to_string(i) + "]: add-ons are four digits";
      return false;
    }
    r->entries.push_back(
        {std::stoi(e.addon_low), std::stoi(e.addon_high), e.point_low, e.point_high, e.sequence, e.direction});
  }
  // Encoding the route alone finds its faults while its place is known.
  std::vector<uint8_t> alone;
  // The encoded bytes are thrown away. The same route is encoded again with its section, where an
  // error could name only the section.
  if (!elot_encode_section(std::span(r, 1), &alone, &error)) {
    error = where + ": " + error;
    return false;
  }
  return true;
}

}  // namespace

bool add_elot_routes(const u_state& st, const std::string& where, elot_sections& sections, std::string& error) {
  for (size_t i = 0; i < st.elot.size(); ++i) {
    elot_route r;
    if (!route_of(st, st.elot[i], where + ".elot[" + std::to_string(i) + "]", &r, error)) return false;
    // ZIP 10001 goes into section 10. Routes of different states with the same prefix meet in one
    // section.
    sections[r.zip / 1000].push_back(std::move(r));
  }
  return true;
}

bool add_elot_section_files(const elot_sections& sections, const std::string& version, std::vector<data_file>& files,
                            std::string& error) {
  for (const auto& [nn, routes] : sections) {
    data_file f{data_folder::elot, "", {}};
    char name[32];
    // The section is padded to two digits: version 0125 and section 5 give ML0125.Z05.
    std::snprintf(name, sizeof name, "ML%s.Z%02d", version.c_str(), nn);
    f.name = name;
    if (!elot_encode_section(routes, &f.bytes, &error)) {
      error = "elot section " + std::to_string(nn) + ": " + error;
      return false;
    }
    files.push_back(std::move(f));
  }
  return true;
}

bool add_elot_files(const universe& u, const std::string& version, std::vector<data_file>& files, std::string& error) {
  elot_sections sections;
  for (size_t s = 0; s < u.states.size(); ++s) {
    if (!add_elot_routes(u.states[s], "states[" + std::to_string(s) + "]", sections, error)) return false;
  }
  // Runs only after the routes of every state are collected, since a section may still grow until
  // the last state.
  return add_elot_section_files(sections, version, files, error);
}
