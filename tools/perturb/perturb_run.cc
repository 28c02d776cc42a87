/*
 * Draws list records from the truth lines and writes each with its expectation. run_perturb sorts
 * the lines into pools once; then, per record, draw_class, draw_kinds and draw_line in that order
 * choose what is written, and the kinds are applied to a copy of the line. The three share one
 * generator, so one draw more or less at a record shifts the records after it. The readers of
 * rates and aliases prepare its input.
 */
#include "tools/perturb/perturb_run.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/refgen/public_places.h"

namespace {

// The draw's choices: the low bits of a 64-bit Mersenne Twister, so that
// files do not depend on the library's distributions.
class seeded_chooser : public chooser {
 public:
  explicit seeded_chooser(uint64_t seed) : engine_(seed) {}
  uint64_t pick(uint64_t n) override { return engine_() % n; }
  // The top 53 bits scaled to a number from 0 up to but not including 1, so a rate of 0 never
  // draws a kind and a rate of 1 always does.
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

// Index 0 must be point, the class that draw_class and draw_line fall back to; kClassShares
// follows the same order.
constexpr const char* kClasses[] = {"point", "default", "nonpoint", "lacs"};
constexpr double kClassShares[] = {0.85, 0.05, 0.05, 0.05};
constexpr int kMaxKinds = 3;
constexpr int kLineDraws = 64;

// The lines of each class, and of each class the lines each kind applies to.
struct line_pools {
  std::vector<std::vector<uint32_t>> of_class;             // [class]
  // Place 0 of each class, for none, stays empty.
  std::vector<std::vector<std::vector<uint32_t>>> of_kind;  // [class][kind]
};

line_pools pool_lines(const std::vector<truth_row>& rows, const kind_context& context) {
  const std::span<const perturb_kind> kinds = perturb_kinds();
  line_pools pools;
  pools.of_class.resize(std::size(kClasses));
  pools.of_kind.assign(std::size(kClasses), std::vector<std::vector<uint32_t>>(kinds.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const truth_line& t = rows[i].t;
    const auto c = static_cast<std::size_t>(std::find(std::begin(kClasses), std::end(kClasses), t.kind) -
                                            std::begin(kClasses));
    if (c == std::size(kClasses)) continue;
    pools.of_class[c].push_back(i);
    for (std::size_t k = 1; k < kinds.size(); ++k) {
      if (kinds[k].applies(t, context)) pools.of_kind[c][k].push_back(i);
    }
  }
  return pools;
}

// Walks the shares: u = 0.92 less 0.85 leaves 0.07, less 0.05 leaves 0.02, which is below the
// nonpoint share. The last class takes what is left, so rounding cannot run past the end.
std::size_t draw_class(seeded_chooser& choose, const line_pools& pools) {
  double u = choose.unit();
  std::size_t c = 0;
  while (c + 1 < std::size(kClassShares) && u >= kClassShares[c]) u -= kClassShares[c++];
  return pools.of_class[c].empty() ? 0 : c;
}

std::vector<std::size_t> draw_kinds(seeded_chooser& choose, const std::vector<double>& rates) {
  const std::span<const perturb_kind> kinds = perturb_kinds();
  std::vector<std::size_t> order;
  for (std::size_t k = 1; k < kinds.size(); ++k) order.push_back(k);
  // Shuffled for each record so that no kind wins its conflicts by its place in the table.
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[choose.pick(i)]);
  std::vector<std::size_t> wanted;
  unsigned taken = 0;
  for (const std::size_t k : order) {
    // Drawn before the other checks, so each kind uses one number whether or not it can be taken.
    const bool drawn = choose.unit() < rates[k];
    if (!drawn || wanted.size() == kMaxKinds || (kinds[k].conflicts & taken) != 0) continue;
    wanted.push_back(k);
    taken |= kinds[k].conflicts;
  }
  return wanted;
}

// A line of the class that every wanted kind applies to; drops kinds that
// no line fits.
uint32_t draw_line(seeded_chooser& choose, const std::vector<truth_row>& rows, const kind_context& context,
                   const line_pools& pools, std::size_t c, std::vector<std::size_t>& wanted) {
  const std::span<const perturb_kind> kinds = perturb_kinds();
  // Ends because each pass returns, moves to the points, which happens once at most, or drops a
  // kind.
  for (;;) {
    if (wanted.empty()) return pools.of_class[c][choose.pick(pools.of_class[c].size())];
    // The smallest pool is the narrowest demand; starting from it, a kind that few lines fit need
    // not be met by luck.
    const auto rarest = std::min_element(wanted.begin(), wanted.end(), [&](std::size_t a, std::size_t b) {
      return pools.of_kind[c][a].size() < pools.of_kind[c][b].size();
    });
    // A kind that no line of the class takes (a unit of a nonpoint) moves
    // the record to the points, so that the kind keeps its rate.
    if (pools.of_kind[c][*rarest].empty() && c != 0) {
      c = 0;
      continue;
    }
    const std::vector<uint32_t>& pool = pools.of_kind[c][*rarest];
    for (int d = 0; d < kLineDraws && !pool.empty(); ++d) {
      const uint32_t line = pool[choose.pick(pool.size())];
      if (std::all_of(wanted.begin(), wanted.end(),
                      [&](std::size_t k) { return kinds[k].applies(rows[line].t, context); })) {
        return line;
      }
    }
    // wanted is still in the order drawn, so its end is the kind drawn last. The caller sees the
    // drop, as wanted is passed by reference.
    wanted.erase(pool.empty() ? rarest : wanted.end() - 1);
  }
}

}  // namespace

std::map<std::string, double> default_rates() {
  std::map<std::string, double> rates;
  for (const perturb_kind& k : perturb_kinds().subspan(1)) rates[std::string(k.name)] = k.rate;
  return rates;
}

std::string parse_rates(const std::string& text, std::map<std::string, double>* rates) {
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t equals = item.find('=');
    const std::string name = item.substr(0, equals);
    if (find_kind(name) == nullptr || name == "none") return "unknown kind " + name;
    const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
    // Stays -1 when from_chars stores nothing, so the range check below refuses such text. Items
    // before a bad one are already in *rates by then.
    double rate = -1;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), rate);
    if (value.empty() || parsed.ptr != value.data() + value.size() || rate < 0 || rate > 1) {
      return "bad rate for " + name;
    }
    (*rates)[name] = rate;
  }
  return "";
}

bool mix_rates(const std::string& name, std::map<std::string, double>* rates) {
  *rates = default_rates();
  if (name == "default") return true;
  if (name != "clean") return false;
  for (auto& [kind, rate] : *rates) rate = 0;
  return true;
}

perturb_output run_perturb(const std::vector<truth_row>& rows, const kind_context& context,
                           const perturb_options& options) {
  const std::span<const perturb_kind> kinds = perturb_kinds();
  std::vector<double> rates(kinds.size(), 0);
  for (std::size_t k = 1; k < kinds.size(); ++k) {
    const auto it = options.rates.find(std::string(kinds[k].name));
    // A kind without an entry is never drawn.
    rates[k] = it == options.rates.end() ? 0 : it->second;
  }
  const line_pools pools = pool_lines(rows, context);
  seeded_chooser choose(options.seed);
  perturb_output out;
  for (const perturb_kind& k : kinds) out.records_per_kind[std::string(k.name)] = 0;
  out.list_lines.emplace_back(kListColumns);
  out.expect_lines.emplace_back(kExpectColumns);
  for (int64_t id = 1; id <= options.count; ++id) {
    const std::size_t c = draw_class(choose, pools);
    std::vector<std::size_t> wanted = draw_kinds(choose, rates);
    const truth_row& row = rows[draw_line(choose, rows, context, pools, c, wanted)];
    // Applying needs table order, but the sort has to wait until here, since draw_line drops the
    // kind drawn last.
    std::sort(wanted.begin(), wanted.end());
    perturbed_record r;
    r.id = id;
    r.truth = row.t;
    r.t = row.t;
    for (const std::size_t k : wanted) {
      r.kinds.emplace_back(kinds[k].name);
      kinds[k].apply(r, context, choose);
      // A record with two kinds counts under both, so the counts can add up to more than
      // options.count.
      ++out.records_per_kind[std::string(kinds[k].name)];
    }
    if (wanted.empty()) ++out.records_per_kind["none"];
    out.list_lines.push_back(list_row_text(write_list_row(r)));
    out.expect_lines.push_back(expectation_text(r, decide_expectation(r, row.t, context)));
    // The last use of r, which is moved away.
    if (options.keep_records) out.records.push_back(std::move(r));
  }
  return out;
}

std::string read_city_aliases_file(const std::string& path, const street_index& index, city_alias_map* aliases) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::optional<std::vector<place_alias>> rows = read_city_aliases(text.str(), error);
  if (!rows) return path + ": " + error;
  for (const place_alias& a : *rows) {
    // An alias that is itself a postal city of the state would name another place.
    if (!index.is_postal_city(a.city, a.state) || index.is_postal_city(a.alias, a.state)) continue;
    if (a.alias.rfind("URB ", 0) == 0 || a.alias.size() > 28 || a.alias == a.city) continue;
    std::vector<std::string>& names = (*aliases)[a.city + "|" + a.state];
    // Kept once, since a repeated name would be drawn more often; the order of the file is the
    // order of the picks.
    if (std::find(names.begin(), names.end(), a.alias) == names.end()) names.push_back(a.alias);
  }
  return "";
}
