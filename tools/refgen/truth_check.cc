/*
 * Checks the truth lines of a built universe against what the system's own lookups answer.
 * check_truth reads the chosen lines, connects to the database, opens the data files, loads the
 * AMS-II rows of the states concerned into maps, and then has check_line compare each line with
 * the ZIP+4, DPV, RDI, eLOT and LACSLink results. The database connection and the data files are
 * state outside these functions, so they must be open before the first lookup and are closed
 * together at the end. A line that does not hold is counted in the report; only a failure to read,
 * connect or open makes the check itself fail.
 */
#include "tools/refgen/truth_check.h"

#include <mysql.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include "common/state_table.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_schema.h"
#include "refdata/city_lookups.h"
#include "refdata/dpv_format.h"
#include "refdata/dpv_interface.h"
#include "refdata/dpv_tables.h"
#include "refdata/elot.h"
#include "refdata/lacs_data.h"
#include "refdata/lacs_lookup.h"
#include "refdata/lookup_scope.h"
#include "refdata/rdi.h"
#include "refdata/street_lookups.h"
#include "refdata/zip4_block.h"
#include "refdata/zip4_scan.h"

namespace {

// Bounds the texts in the report only; the failed count goes on past it.
constexpr std::size_t kFailuresKept = 20;

// Keeps empty fields, so columns stay aligned with the header: "a", TAB, TAB, "b" gives "a", ""
// and "b". An empty line gives one empty field.
std::vector<std::string> split(const std::string& line, char at) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(at, start);
    // On the last field end is npos; the huge length that results is cut by substr to the rest of
    // the line.
    out.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// Reads the truth (truth.tsv, else truth.tsv.gz; gzread reads both) in
// chunks, handing each line to `line` with its number (0: the header).
template <typename Line>
bool each_truth_line(const std::string& dir, Line line, std::string& error) {
  std::string path = dir + "/truth.tsv";
  if (!std::filesystem::exists(path)) path += ".gz";
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) {
    error = "cannot read " + path;
    return false;
  }
  // Holds the tail of a chunk whose newline has not arrived yet, so a line that spans two reads is
  // handed on whole.
  std::string pending;
  std::vector<char> buffer(1 << 20);
  int64_t number = 0;
  int n;
  while ((n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    pending.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      // The view points into pending and is good only during the call; a callback that keeps the
      // text must copy it.
      line(number++, std::string_view(pending).substr(start, end - start));
    }
    // Done once per chunk, after its last whole line, rather than per line, which would move the
    // rest of the buffer each time.
    pending.erase(0, start);
  }
  // gzread gives 0 at the end of the data and a negative number on an error, so the loop's last n
  // tells the two apart.
  const bool ok = n == 0;
  gzclose(in);
  if (!ok) error = "cannot read " + path;
  return ok;
}

// The header and the lines to check: `limit` lines spread evenly over the
// truth, or every line.
bool read_truth(const std::string& dir, int64_t limit, std::string* header, std::vector<std::string>* lines,
                std::string& error) {
  // Starts at -1 so that the header brings it to 0: total is then the number of lines after the
  // header, and a truth with no line at all stays negative.
  int64_t total = -1;
  if (!each_truth_line(dir, [&](int64_t, std::string_view) { ++total; }, error)) return false;
  if (total < 0) {
    error = "the truth of " + dir + " is empty";
    return false;
  }
  // A limit of 0, a negative one, or one not below the total means every line.
  const int64_t count = limit > 0 && limit < total ? limit : total;
  int64_t next = 0;  // the next chosen line's index among the lines to check
  // A second pass, since the spacing needs the total. With 10 lines and a count of 3 the chosen
  // numbers are 1 + 0, 1 + 10/3 = 4 and 1 + 20/3 = 7. When count equals total the formula gives 1
  // + next, which is every line.
  return each_truth_line(
      dir,
      [&](int64_t number, std::string_view text) {
        if (number == 0) {
          *header = text;
        } else if (next < count && number == 1 + next * total / count) {
          lines->emplace_back(text);
          ++next;
        }
      },
      error);
}

// The rows of a statement, each split at TAB; NULL as "".
class listing {
 public:
  bool connect(const db_target& t, std::string& error) {
    conn_.reset(mysql_init(nullptr));
    // Without this the client library takes "localhost" to mean the Unix socket and ignores the
    // port.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(conn_.get(), MYSQL_OPT_PROTOCOL, &protocol);
    if (mysql_real_connect(conn_.get(), t.host.c_str(), t.user.c_str(), t.password.c_str(), t.database.c_str(), t.port,
                           nullptr, 0) == nullptr) {
      error = "connect to " + t.host + ": " + mysql_error(conn_.get());
      return false;
    }
    return true;
  }
  bool rows(const std::string& sql, std::vector<std::vector<std::string>>* out, std::string& error) {
    out->clear();
    if (mysql_query(conn_.get(), sql.c_str()) != 0) {
      error = sql + ": " + mysql_error(conn_.get());
      return false;
    }
    // The result is fetched whole, so the connection is free for the next statement as soon as
    // this one returns.
    MYSQL_RES* r = mysql_store_result(conn_.get());
    if (r == nullptr) return true;
    const unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
      std::vector<std::string> fields;
      for (unsigned i = 0; i < n; ++i) fields.emplace_back(row[i] != nullptr ? row[i] : "");
      out->push_back(std::move(fields));
    }
    mysql_free_result(r);
    return true;
  }

 private:
  // The deleter closes the connection on every way out of the owner, also after a failed connect,
  // whose handle is still needed for mysql_error.
  std::unique_ptr<MYSQL, void (*)(MYSQL*)> conn_{nullptr, mysql_close};
};

// What the AMS-II lookups give, by the words of a truth line.
struct lookups {
  struct street {
    // A range of -1 stands for a NULL rng.
    int aps = 0, rng = -1;
  };
  std::map<std::string, street> streets;             // ZIP|predir|name|suffix|postdir|urbanization
  std::map<std::string, std::string> city_of_zip;
  std::map<std::string, int> state_of_zip;
  std::map<std::string, int> box_block;              // ZIP -> zp5.rng
  std::map<std::string, int> route_block;            // ZIP|RR 5 -> rhc.rng
  std::map<std::string, int> highrise_block;         // ZIP|aps|sno|unit -> rng
  std::map<std::string, int> firm_block;             // ZIP|aps|firm -> rng (firms of kind 1, which have ranges)
};

// The one place that sets the order of the words: read_lookups stores under this key and
// check_line searches with it, so both must pass the same fields, with "" for an absent one.
std::string street_key(const std::string& zip, const std::string& predir, const std::string& name,
                       const std::string& suffix, const std::string& postdir, const std::string& urb) {
  return zip + "|" + predir + "|" + name + "|" + suffix + "|" + postdir + "|" + urb;
}

// Reads the lookups of the states.
bool read_lookups(listing& db, const std::set<int>& state_keys, lookups* l, std::string& error) {
  for (const int key : state_keys) {
    const std::string k = std::to_string(key);
    // Aps2Str and Apu2Urb below take no state key, so the thread's scope has to name the state
    // before they are called.
    thread_lookup_scope().state_key = key;
    // Made anew for each state and filled from the ZIP rows first, because the street, highrise
    // and route rows below name their ZIP only by apz.
    std::map<int, std::string> zip_of_apz;
    std::vector<std::vector<std::string>> list;
    // IFNULL matters here and below: listing turns NULL into "", on which std::stoi would throw.
    if (!db.rows("SELECT zp5, apz, IFNULL(rng, -1) FROM zp5_" + k, &list, error)) return false;
    for (const auto& z : list) {
      char zip[8];
      // The number column has lost its leading zeros, while the truth writes five digits: 501
      // becomes "00501".
      std::snprintf(zip, sizeof zip, "%05d", std::stoi(z[0]));
      apz_city c;
      if (Apz2CtyZip(key, std::stoi(z[1]), &c) != 0) {
        error = std::string("Apz2CtyZip failed for ") + zip;
        return false;
      }
      l->city_of_zip[zip] = c.city_name;
      l->state_of_zip[zip] = key;
      l->box_block[zip] = std::stoi(z[2]);
      zip_of_apz[std::stoi(z[1])] = zip;
    }
    if (!db.rows("SELECT apz, aps FROM str_" + k, &list, error)) return false;
    for (const auto& s : list) {
      street_record r;
      // Stays "" for a street with no urbanization (a negative number), which matches the empty
      // column of the truth line.
      char urb[kStreetNameSize] = {};
      if (Aps2Str(std::stoi(s[0]), std::stoi(s[1]), &r) != 0 || (r.urbanization >= 0 && Apu2Urb(r.urbanization, urb) != 0)) {
        error = "Aps2Str failed for street " + s[1] + " of state key " + k;
        return false;
      }
      // Of two streets with the same words in one ZIP the later row replaces the earlier.
      l->streets[street_key(zip_of_apz[std::stoi(s[0])], r.words.predir, r.words.name, r.words.suffix,
                            r.words.postdir, urb)] = {std::stoi(s[1]), r.range};
    }
    // The LEFT JOINs keep rows without a unit designator or firm name; with inner joins those
    // highrise rows would be missing and their truth lines would fail.
    if (!db.rows("SELECT hgr.apz, hgr.aps, IFNULL(hgr.sno,''), IFNULL(uty.uty,''), IFNULL(f.nam,''), "
                 "IFNULL(hgr.rng,-1) FROM hgr_" + k + " hgr LEFT JOIN uty ON uty.apk=hgr.uty LEFT JOIN fnm_" + k +
                     " f ON f.fnm=hgr.fnm WHERE hgr.svc IN (" + std::to_string(kHgrHighrise) + "," +
                     std::to_string(kHgrFirm) + ")",
                 &list, error)) {
      return false;
    }
    for (const auto& h : list) {
      const std::string zip = zip_of_apz[std::stoi(h[0])];
      // The firm name decides the map: a row without one is a highrise, found by its number and
      // unit, and a row with one is found by the name.
      if (h[4].empty()) {
        l->highrise_block[zip + "|" + h[1] + "|" + h[2] + "|" + h[3]] = std::stoi(h[5]);
      } else {
        l->firm_block[zip + "|" + h[1] + "|" + h[4]] = std::stoi(h[5]);
      }
    }
    if (!db.rows("SELECT apz, rnm, IFNULL(rng,-1) FROM rhc_" + k, &list, error)) return false;
    for (const auto& r : list) {
      // One number carries both the kind and the route number; taken apart, route 5 of the rural
      // kind gives "RR 5", the form the truth line has in its street column.
      const auto rnm = static_cast<uint16_t>(std::stoi(r[1]));
      l->route_block[zip_of_apz[std::stoi(r[0])] + "|" + (rhc_is_rural(rnm) ? "RR " : "HC ") +
                     std::to_string(rhc_route_number(rnm))] = std::stoi(r[2]);
    }
  }
  return true;
}

// True when the block at offset (negative: records without number admit
// any number) admits the number with the add-on and route; *seen gets the
// hits otherwise.
bool admits(int state_key, int32_t offset, char type, const std::string& number, const std::string& addon,
            const std::string& route, const std::string& caller_route, std::string* seen) {
  // Asks for a single number in one block, so the query has just one entry and only its hits are
  // read.
  zip4_query q;
  q.state_key = state_key;
  q.offset = offset;
  q.record_type = type;
  // For a highrise the number searched is the unit's, not the building's.
  q.has_secondary = type == 'H';
  std::snprintf(q.route, sizeof q.route, "%s", caller_route.c_str());
  q.entries.resize(1);
  zip4_make_entry(number, &q.entries[0]);
  bool separator = false;
  int hits = 0;
  const int rc = Zip4RangeLookup(&q, &separator, &hits);
  // The hits are read only after a positive return code; zero or a negative one leaves the loop at
  // once and its value goes into *seen.
  for (int i = 0; rc > 0 && i < q.entries[0].hit_count; ++i) {
    const zip4_hit& h = q.entries[0].hits[i];
    // Both must agree on the same hit: the right add-on on another route does not count.
    if (addon == h.addon && route == h.route) return true;
    *seen += std::string(h.addon) + "/" + h.route + " ";
  }
  *seen += "rc=" + std::to_string(rc);
  return false;
}

// A truth line by column name.
class truth_row {
 public:
  // Keeps a reference to the header, which must outlive the row, but splits the line into its own
  // copies.
  truth_row(const std::vector<std::string>& header, const std::string& line) : header_(header), f_(split(line, '\t')) {}
  const std::string& operator[](const char* column) const {
    // Static, so that the reference returned for an unknown column, or for one beyond the end of a
    // short line, stays valid. Such a column reads as "", and a misspelt name therefore raises no
    // error.
    static const std::string none;
    for (std::size_t i = 0; i < header_.size() && i < f_.size(); ++i) {
      if (header_[i] == column) return f_[i];
    }
    return none;
  }
 private:
  const std::vector<std::string>& header_;
  std::vector<std::string> f_;
};

// What does not hold of one line; "" when it checks out.
std::string check_line(const truth_row& t, lookups& l) {
  const std::string zip = t["zip"], addon = t["addon"], dp = t["dp"], route = t["route"], kind = t["kind"];
  // An empty type becomes '?', which matches no branch below and leaves the line unadmitted.
  const char type = t["type"].empty() ? '?' : t["type"][0];
  std::string why;
  const auto state = l.state_of_zip.find(zip);
  const int key = state != l.state_of_zip.end() ? state->second : -1;
  if (key < 0 || l.city_of_zip[zip] != t["city"]) why += "the ZIP with its city not found; ";
  std::string seen;
  bool admitted = false;
  if (type == 'P') {
    admitted = admits(key, l.box_block[zip], 'P', t["primary"], addon, route, "", &seen);
  } else if (type == 'R') {
    // The street column, such as "RR 5", serves twice: as the key of the block and as the route
    // the caller asks for.
    admitted = admits(key, l.route_block[zip + "|" + t["street"]], 'R', t["primary"], addon, route, t["street"], &seen);
  } else {
    const auto s = l.streets.find(street_key(zip, t["predir"], t["street"], t["suffix"], t["postdir"], t["urbanization"]));
    if (s == l.streets.end()) {
      why += "the street not found in its ZIP; ";
    } else if (type == 'S' || type == 'M') {
      admitted = admits(key, s->second.rng, type, t["primary"], addon, route, "", &seen);
    } else if (type == 'H') {
      const auto h = l.highrise_block.find(zip + "|" + std::to_string(s->second.aps) + "|" + t["primary"] + "|" + t["unit"]);
      if (h != l.highrise_block.end() && kind == "default") {
        // The minus sign selects the records without number: a block at 4096 is asked as 4096 for
        // a unit and as -4096 for the building's default, where the primary number is passed and
        // need not match.
        admitted = admits(key, -h->second, 'H', t["primary"], addon, route, "", &seen);
      } else if (h != l.highrise_block.end()) {
        admitted = admits(key, h->second, 'H', t["secondary"], addon, route, "", &seen);
      } else {
        seen += "no highrise row";
      }
    } else if (type == 'F') {
      const auto f = l.firm_block.find(zip + "|" + std::to_string(s->second.aps) + "|" + t["firm"]);
      // A firm is identified by its row, not by a number range, so it too asks with the negated
      // offset.
      if (f != l.firm_block.end()) admitted = admits(key, -f->second, 'F', t["primary"], addon, route, "", &seen);
      else seen += "no firm row";
    }
  }
  if (!admitted) why += "the ZIP+4 file does not admit it (" + seen + "); ";
  // A default record adds a "D" to its type: 'H' becomes "HD", while a highrise unit stays "H".
  const std::string record_type = std::string(1, type) + (kind == "default" ? "D" : "");
  const uint8_t d = dpv_interface(record_type, route, zip, addon, t["primary"], t["unit"], t["secondary"], "", false, false);
  // The low two bits hold the confirmation; the flags compared further down are taken from the
  // same byte.
  const int confirmed = d & 3;
  const char letter = confirmed == kDpvConfirmed                ? 'Y'
                      : confirmed == kDpvSecondaryNotConfirmed ? 'S'
                      : confirmed == kDpvSecondaryMissing      ? 'D'
                                                               : 'N';
  if (t["dpv"] != std::string(1, letter)) why += "DPV gives " + std::to_string(d) + "; ";
  // For an address DPV does not confirm at all the flags are not compared, whatever the line says.
  if (letter != 'N' && (((d & kDpvCmra) != 0) != (t["cmra"] == "Y") || ((d & kDpvVacant) != 0) != (t["vacant"] == "Y") ||
                        ((d & kDpvNoStat) != 0) != (t["nostat"] == "Y"))) {
    why += "DPV flags " + std::to_string(d) + "; ";
  }
  // The answer has to be exactly 1 for "R" and 0 for anything else, so a return code outside these
  // two fails the line either way.
  if (rdi_lookup(zip.c_str(), addon.c_str(), dp.c_str()) != (t["rdi"] == "R" ? 1 : 0)) why += "RDI; ";
  (void)elot_section(zip.c_str(), route.c_str());
  if (t["elot"] != elot_code(zip.c_str(), route.c_str(), addon.c_str(), dp.c_str())) why += "eLOT; ";
  // The order counts: the key is set from the old address, the lookup runs on it, and only then
  // does found_key hold the new one. It must equal ZIP, add-on and delivery point joined, as
  // "12345", "6789" and "01" give "12345678901".
  if (kind == "lacs" && (lax_set_key(zip, t["old_line"]) != 0 || lax_sha_hsl() != kLaxKnown ||
                         thread_lax_state().found_key != zip + addon + dp)) {
    why += "LACSLink; ";
  }
  return why;
}

// Opens the data files of the universe; "" or what failed.
std::string open_data(const std::string& dir, const std::string& version) {
  std::array<uint8_t, 100> served;
  served.fill(1);
  std::vector<zip4_state_file> states;
  // Only states with a ZIP+4 file are listed, so a universe of a few states opens too.
  for (int key = 0; key < STATE_COUNT; ++key) {
    if (const state_entry* e = state_by_key(key)) {
      if (std::filesystem::exists(dir + "/zip4/" + e->code + version + ".ZP4")) states.push_back({key, e->code, 1});
    }
  }
  if (zip4_open_states((dir + "/zip4").c_str(), version.c_str(), states, false) != 0) return "the ZIP+4 files";
  // The DPV main table comes whole (2^29 bytes, a universe of every state)
  // or by the sections of the served prefixes, as the open reads it.
  dpv_open_options o;
  o.data_version = version.c_str();
  std::error_code ec;
  // For a missing file file_size returns the largest value and sets ec instead of throwing; that
  // differs from the full size, so the tables are then opened by sections.
  o.sections = std::filesystem::file_size(dir + "/dpv/hsa.z00", ec) != dpv_format::kFullTableSize;
  o.memory_mode = false;
  std::array<uint8_t, 100> dpv_served = served;
  // With the whole table the loop does not run and all 100 prefixes stay served; by sections a
  // prefix is served when its file exists, for example hsa.z07 for prefix 7.
  for (int p = 0; p < 100 && o.sections; ++p) {
    char name[16];
    std::snprintf(name, sizeof name, "/dpv/hsa.z%02d", p);
    dpv_served[static_cast<std::size_t>(p)] = std::filesystem::exists(dir + name) ? 1 : 0;
  }
  if (dpv_open(dpv_served, (dir + "/dpv").c_str(), o) != 0) return "the DPV tables";
  if (rdi_open((dir + "/dpv").c_str(), version.c_str()) != 0) return "the RDI tables";
  if (openelot((dir + "/elot").c_str(), version.c_str(), served) != 0) return "the eLOT sections";
  const std::string lax = dir + "/lacslink";
  // Joined by ||, so the three opens run in this order and the first failure skips the rest.
  if (lax_cln_open(lax.c_str(), version.c_str()) != 0 || lax_hsl_open(lax.c_str(), version.c_str(), true) != 0 ||
      lax_rv9_open(lax.c_str(), version.c_str()) != 0) {
    return "the LACSLink files";
  }
  return "";
}

// Also runs after a failed open, when some of these were never opened.
void close_data() {
  (void)dpv_tables_close();
  rdi_close();
  lax_close();
  (void)elot_free();
  (void)closezp4();
}

}  // namespace

bool check_truth(const truth_check_request& request, truth_check_report* report, std::string& error) {
  *report = truth_check_report{};
  std::string header_line;
  std::vector<std::string> lines;
  // Comes before the connections, so an unreadable or empty truth fails without touching the
  // database.
  if (!read_truth(request.out_dir, request.limit, &header_line, &lines, error)) return false;
  const std::vector<std::string> header = split(header_line, '\t');
  listing db;
  // Two connections are needed: this one runs the plain SELECTs of read_lookups, the next one
  // serves the lookup functions. Nothing else is open yet, so both early returns have no data
  // files to close.
  if (!db.connect(request.target, error)) return false;
  if (connect_ams_db(request.target.host.c_str(), static_cast<int>(request.target.port)) != 0) {
    error = "the AMS-II connection failed (see the log)";
    return false;
  }
  // The states of the lines.
  std::set<int> state_keys;
  for (const std::string& line : lines) {
    int key = -1;
    // Here nonzero means the code was found, unlike the opens, where 0 is success. An unknown code
    // adds no state, so no tables are read for it.
    if (state_key_of(truth_row(header, line)["state"].c_str(), &key) != 0) state_keys.insert(key);
  }
  lookups l;
  const std::string failed_open = open_data(request.out_dir, request.version);
  // Short-circuits when an open failed; error is then set below, and otherwise read_lookups has
  // set it.
  const bool ready = failed_open.empty() && read_lookups(db, state_keys, &l, error);
  if (!failed_open.empty()) error = "cannot open " + failed_open + " of " + request.out_dir;
  if (ready) {
    for (const std::string& line : lines) {
      const truth_row t(header, line);
      const std::string why = check_line(t, l);
      ++report->checked;
      ++report->per_kind[t["kind"]];
      // Counted under the value the line expects, not the one DPV gave, and before the verdict, so
      // failed lines are included.
      ++report->per_dpv[t["dpv"]];
      if (why.empty()) continue;
      ++report->failed;
      if (report->failures.size() < kFailuresKept) report->failures.push_back(line + ": " + why);
    }
  }
  close_data();
  (void)close_ams_db();
  // True means that the check ran, not that every line held; the caller has to look at
  // report->failed.
  return ready;
}
