// Checks the truth of a generated universe (scale_universe.h) against the
// built data through the system's own readers, not the generator's lists:
// for each truth line
//
// | reader                         | must give                                |
// |--------------------------------|------------------------------------------|
// | Apz2CtyZip, Aps2Str, Apu2Urb   | the ZIP with its city; the street in the |
// | (AMS-II lookups)               | ZIP by its words and urbanization        |
// | Zip4RangeLookup (ZIP+4 file)   | a hit with the add-on and route for the  |
// |                                | number (the secondary for units) in the  |
// |                                | block of the street, highrise or firm    |
// |                                | row, the ZIP's PO boxes or the route     |
// | dpv_interface                  | the dpv letter and the CMRA, vacant and  |
// |                                | no-stat flags; a nonpoint not confirmed  |
// |                                | (N), or, a unit of a building's range    |
// |                                | that is no point, S: the building's      |
// |                                | number confirmed, not the unit           |
// | rdi_lookup                     | R or B                                   |
// | elot_section, elot_code        | the eLOT code                            |
// | lax_set_key, lax_sha_hsl       | lacs: the old line known, leading to the |
// |                                | ZIP, add-on and delivery point           |
//
// REQUIRES: the AMS-II settings (NUV_AMS_USER, NUV_AMS_PASSWORD,
// NUV_AMS_DATABASE) name the universe's database on the target's server;
// no other reference data is open in the process. The check opens the
// data files itself (the DPV main table in file mode) and closes them all
// before it returns.
//
// Thread-safety: uses the calling thread's AMS-II connection and the
// process-wide reference data; one call at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/refgen/amsii_writer.h"

struct truth_check_request {
  std::string out_dir;  // the universe's output folder (truth.tsv or truth.tsv.gz, the data folders)
  std::string version;  // its data version, MMYY
  db_target target;     // the server and database
  int64_t limit = 0;    // lines to check, spread evenly over the truth; 0: every line
};

struct truth_check_report {
  int64_t checked = 0;
  std::map<std::string, int64_t> per_kind;  // lines checked per kind
  std::map<std::string, int64_t> per_dpv;   // lines checked per dpv letter of the truth
  int64_t failed = 0;
  std::vector<std::string> failures;  // the first 20: the line and what did not hold
};

// Returns true with the report filled (failures included), or false with
// error set when the check could not run (a file or the database missing).
bool check_truth(const truth_check_request& request, truth_check_report* report, std::string& error);
