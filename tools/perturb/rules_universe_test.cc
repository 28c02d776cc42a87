// The expectation rules checked apart from the perturbation code, on the
// generated universe of small scale (fixture "small_universe"): records
// expected uncoded have more than one candidate street in the AMS-II tables,
// and records expected coded are delivery points that nuvdiag confirms with
// the expected DPV letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/state_table.h"
#include "refdata/amsii_test_support.h"
#include "tests/support/test_support.h"
#include "tools/perturb/perturb_run.h"
#include "common/split_fields.h"

namespace {

const std::string kDir = nuvtest::build_dir() + "/testdb/small-1";
constexpr const char* kDatabase = "nuv_small";
constexpr int kChecked = 1000;

struct drawn {
  perturbed_record record;
  std::string expect;  // code, nocode, either
  std::string addon;   // the expected add-on
  std::string dpv;     // the expected DPV letter
};

// The universe's truth and its index, read once for the test program.
struct universe_truth {
  std::vector<truth_row> rows;
  std::unique_ptr<street_index> index;
};
const universe_truth& truth() {
  static const universe_truth t = [] {
    universe_truth u;
    EXPECT_EQ(read_truth_file(kDir + "/truth.tsv", &u.rows), "");
    u.index = std::make_unique<street_index>(u.rows);
    return u;
  }();
  return t;
}

std::vector<drawn> draw(const std::string& rates, int64_t count, uint64_t seed) {
  const city_alias_map no_aliases;
  perturb_options options;
  options.count = count;
  options.seed = seed;
  options.keep_records = true;
  EXPECT_TRUE(mix_rates(rates.empty() ? "default" : "clean", &options.rates));
  EXPECT_EQ(parse_rates(rates, &options.rates), "");
  const perturb_output out = run_perturb(truth().rows, kind_context{*truth().index, no_aliases}, options);
  std::vector<drawn> records;
  for (std::size_t i = 0; i < out.records.size(); ++i) {
    const std::vector<std::string> e = split_tabs(out.expect_lines[i + 1]);
    records.push_back({out.records[i], e[2], e[4], e[6]});
  }
  return records;
}

// A street of the AMS-II tables: directional codes as the tables keep them.
struct amsii_street {
  std::string name, suffix, urbanization;
  int pre = 0, post = 0;
};

// The streets of a ZIP by an SQL query on the state's street, ZIP and name
// tables.
const std::vector<amsii_street>& zip_streets(const std::string& state, const std::string& zip) {
  static std::map<std::string, std::vector<amsii_street>> cache;
  auto [it, fresh] = cache.try_emplace(zip);
  if (!fresh) return it->second;
  int key = -1;
  EXPECT_GT(state_key_of(state.c_str(), &key), 0) << state;
  const std::string k = std::to_string(key);
  const std::string sql = std::string("SELECT DISTINCT p.nam, IFNULL(x.sfx, ''), IFNULL(st.sdr, 0), IFNULL(un.nam, '') ") +
                          "FROM " + kDatabase + ".str_" + k + " AS st JOIN " + kDatabase + ".zp5_" + k +
                          " AS z ON z.apz = st.apz JOIN " + kDatabase + ".pnm AS p ON p.pnm = st.pnm LEFT JOIN " +
                          kDatabase + ".sfx AS x ON x.apk = st.sfx LEFT JOIN " + kDatabase +
                          ".urb AS ur ON ur.apu = st.apu LEFT JOIN " + kDatabase +
                          ".unm AS un ON un.unm = ur.unm WHERE z.zp5 = " + std::to_string(std::stoi(zip));
  std::string rows;
  EXPECT_EQ(amsii_test::admin_sql(sql, &rows), "") << sql;
  std::istringstream in(rows);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split_tabs(line);
    const int sdr = std::stoi(f[2]);
    it->second.push_back({f[0], f[1], f[3], sdr >> 4, sdr & 15});
  }
  return it->second;
}

int directional_code(const std::string& d) {
  static const std::map<std::string, int> codes = {{"N", 1}, {"NE", 2}, {"NW", 3}, {"S", 4},
                                                   {"SE", 5}, {"SW", 6}, {"E", 7},  {"W", 8}};
  const auto it = codes.find(d);
  return it == codes.end() ? 0 : it->second;
}

// The streets of the ZIP that agree with everything the record writes:
// a name as close as the truth's own, the written suffix (any suffix for a
// street of exactly the written directionals when a directional of the
// truth's own is left out), each written directional before or after the
// name, the written urbanization.
std::set<std::string> candidates(const perturbed_record& r) {
  const int own = edit_distance(r.t.street, r.truth.street);
  bool left_out = false;
  for (const std::string& d : {r.truth.predir, r.truth.postdir}) {
    if (!d.empty() && d != r.t.predir && d != r.t.postdir) left_out = true;
  }
  const int pre = directional_code(r.t.predir), post = directional_code(r.t.postdir);
  const std::pair<int, int> written = std::minmax(pre, post);
  std::set<std::string> found;
  for (const amsii_street& s : zip_streets(r.truth.state, r.truth.zip)) {
    if (edit_distance(r.t.street, s.name) > own) continue;
    if (!r.t.suffix.empty() && s.suffix != r.t.suffix && !(left_out && std::pair<int, int>(std::minmax(s.pre, s.post)) == written)) {
      continue;
    }
    bool directionals = true;
    for (const std::string& d : {r.t.predir, r.t.postdir}) {
      if (!d.empty() && directional_code(d) != s.pre && directional_code(d) != s.post) directionals = false;
    }
    if (!directionals) continue;
    if (!r.t.urbanization.empty() && s.urbanization != r.t.urbanization) continue;
    found.insert(std::to_string(s.pre) + " " + s.name + " " + s.suffix + " " + std::to_string(s.post) + " " +
                 s.urbanization);
  }
  return found;
}

TEST(PerturbRulesOnTheUniverse, UncodedRecordsHaveSeveralStreetsInTheTables) {
  const std::vector<drawn> records =
      draw("no_suffix=0.5,no_directional=0.5,no_urbanization=0.5,typo_street=0.3", 200000, 21);
  int checked = 0;
  for (const drawn& d : records) {
    if (d.expect != "nocode" || checked == kChecked) continue;
    ++checked;
    const perturbed_record& r = d.record;
    ASSERT_EQ(r.t.zip, r.truth.zip);
    const std::set<std::string> found = candidates(r);
    EXPECT_GT(found.size(), 1u) << r.id << " " << plain_delivery_line(r.t) << " " << r.t.urbanization << " "
                                << r.truth.zip;
  }
  EXPECT_EQ(checked, kChecked);
}

// The line whose code is expected: the PO box of a dual address below
// its street, else the truth's.
const truth_line& coded_line(const drawn& d) {
  return d.record.order == line_order::box_below_street ? d.record.dual_box : d.record.truth;
}

// The record type of a DPV question for the expected point: a building's
// default (no unit, or a unit it lacks) with the default flag.
std::string question_type(const drawn& d) {
  if (d.dpv == "D" || d.dpv == "S") return "HD";
  return std::string(1, coded_line(d).type);
}

TEST(PerturbRulesOnTheUniverse, CodedRecordsAreConfirmedByNuvdiagDpv) {
  const std::vector<drawn> records = draw("", 1400, 22);
  nuvtest::temp_dir dir;
  std::ofstream questions(dir.file("questions.tsv"));
  std::vector<const drawn*> asked;
  for (const drawn& d : records) {
    if (d.expect != "code" || asked.size() == kChecked) continue;
    const truth_line& t = coded_line(d);
    // A nonpoint is asked at the truth's add-on and expects N.
    const std::string addon = d.addon.empty() ? t.addon : d.addon;
    const std::string secondary = d.dpv == "D" || &t != &d.record.truth || d.record.t.secondary.empty()
                                      ? ""
                                      : (t.unit.empty() ? "" : t.unit + " ") + d.record.t.secondary;
    questions << question_type(d) << '\t' << t.zip << '-' << addon << '\t' << t.primary << '\t' << secondary << '\n';
    asked.push_back(&d);
  }
  questions.close();
  ASSERT_EQ(asked.size(), static_cast<std::size_t>(kChecked));
  const std::string summary = nuvtest::read_file(kDir + "/summary.txt");
  const std::string version = summary.substr(summary.find("version=") + 8, 4);
  const nuvtest::scoped_env root("NUV_ROOT", kDir);
  const nuvtest::program_result r = nuvtest::run_program({nuvtest::nuvdiag_path(), "dpvlist", "--config",
                                                          kDir + "/config.svc", "--version", version, "--file-mode", "--full",
                                                          dir.file("questions.tsv")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream answers(r.out);
  std::string line;
  for (const drawn* d : asked) {
    ASSERT_TRUE(std::getline(answers, line));
    const std::vector<std::string> f = split_tabs(line);
    ASSERT_EQ(f.size(), 4u) << line;
    EXPECT_EQ(f[1].substr(0, 1), d->dpv) << d->record.id << " " << plain_delivery_line(d->record.t) << " "
                                         << d->record.truth.zip << "-" << d->addon << ": " << line;
  }
}

}  // namespace
