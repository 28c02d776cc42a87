#include "presort/per_letters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/container_fill.h"
#include "presort/core/labeling_lookup.h"
#include "presort/per_run.h"
#include "presort/std_letters.h"

namespace {

constexpr int32_t kAutoPackage = 150;
constexpr int32_t kThreeDigitRateCut = 150;  // a 3-digit destination under it counts as AB
constexpr const char* kAdd = "add_per_ltrs_group";
constexpr const char* kAddPack = "add_per_ltrs_pack";
constexpr const char* kResidual = "add_per_ltrs_residual";

const group_level kAuto5Digit{"group_per_letters_5dgs()", kAdd, piece_key_kind::five_digit_scheme_letters,
                              split_rule::by_zip5, LEVEL_AUTO_5DG, LEVEL_AUTO_5DGS, true};
const group_level kAuto3Digit{"group_per_letters_3dgs()", kAdd, piece_key_kind::three_digit_scheme,
                              split_rule::by_prefix, LEVEL_AUTO_3DG, LEVEL_AUTO_3DGS, true, true};
const group_level kAutoAadc{"group_aadc()", kAdd, piece_key_kind::aadc, split_rule::by_prefix, LEVEL_AUTO_AADC,
                            LEVEL_AUTO_AADC, true};
const group_level kAutoMixed{"group_maad()", kAdd, piece_key_kind::mixed_aadc, split_rule::mixed, LEVEL_AUTO_MAAD,
                             LEVEL_AUTO_MAAD, true};

// One non-automation level: its groups, its packs, its trays.
struct nonauto_level {
  group_level group;
  pack_level pack;
  int column;
  const char* text;
};
const nonauto_level kNonAutoLevels[] = {
    {{"group_na_5dg()", kAdd, piece_key_kind::five_digit, split_rule::whole_run, LEVEL_PRS_5DG, LEVEL_PRS_5DG, false},
     {"pack_na_5dg()", kAddPack, pack_key_kind::five_digit, pack_rule::runs, LEVEL_PRS_5DG},
     7,
     "5DG"},
    {{"group_na_3dg()", kAdd, piece_key_kind::three_digit, split_rule::whole_run, LEVEL_PRS_3DG, LEVEL_PRS_3DG, false},
     {"pack_na_3dg()", kAddPack, pack_key_kind::three_digit, pack_rule::runs_or_entry_scf, LEVEL_PRS_3DG},
     8,
     "3DG"},
    {{"group_na_adc()", kAdd, piece_key_kind::adc, split_rule::by_prefix, LEVEL_PRS_ADC, LEVEL_PRS_ADC, false},
     {"pack_na_adc()", kAddPack, pack_key_kind::adc, pack_rule::runs, LEVEL_PRS_ADC},
     9,
     "ADC"},
    {{"group_na_madc()", kAdd, piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_PRS_MADC, LEVEL_PRS_MADC, false},
     {"pack_na_madc()", kAddPack, pack_key_kind::adc, pack_rule::one_pack, LEVEL_PRS_MADC},
     10,
     "MADC"},
};

void log_number(const char* title, const char* format, int value) {
  char text[80];
  std::snprintf(text, sizeof text, format, value);
  NUVLog(title, text, nullptr);
}

class per_letters_driver {
 public:
  per_letters_driver(const class_run& run, const letter_tray_limits& limits)
      : per_(run, "perLetters", per_letters_layout(run.origin), "Tray_TLBL()"), limits_(limits) {}

  driver_outcome run() {
    driver_outcome outcome;
    if (!per_.start({kAutoPackage, limits_.two_foot_min, limits_.two_foot_max, kShapeLetter}, &outcome)) {
      return outcome;
    }
    const labeling_tables& t = per_.data().tables;
    const labeling_columns& c = per_.data().columns;
    mixed_label_ = destination_of(t, c, destination_level::mixed_letters, per_.run().entry_zip).code_text;
    const bool ok = carrier_routes() && automation() && (!per_.data().pieces.non_auto || nonautomation());
    (void)ok;  // a failure is recorded in per_ and ends the run in finish()
    return per_.finish();
  }

 private:
  // ---- carrier routes ----

  bool carrier_routes() {
    if (nuv_config.CRIS_SORT == 0) return true;
    grouping_engine& engine = per_.engine();
    engine.settings.package_size = kPerRoutePackage;
    log_number("Package Detail", "Carrier Route package size = %d", kPerRoutePackage);
    std::vector<SORT_GROUP*> routes;
    if (!per_.group_routes(kPerRoutePackage, kAdd, &routes)) return per_.fail("group_cr()");
    return routes.empty() || tray_cr_level(routes);
  }

  bool tray_cr_level(const std::vector<SORT_GROUP*>& routes) {
    routes_ = &routes;
    ahead_prefix_ = -1;
    for (SORT_GROUP* g : routes) {
      for (const direct_tray& d : per_direct_trays(limits_, g->remaining)) {
        open(d.size, d.pieces);
        if (!place_route(*g, d.pieces, "CRD", g->first->zip5, g->first->route) || !close(*g, LEVEL_CRD)) {
          return false;
        }
      }
    }
    // 5-digit carrier-route trays: the routes of one ZIP5 that fill a tray,
    // or that no later route of their prefix would need in a 3-digit tray.
    const int32_t five_minimum = limits_.emm ? limits_.two_foot_min : limits_.one_foot_min;
    if (!for_route_runs(routes, kZip5Size, [&](const std::vector<SORT_GROUP*>& run, int32_t pieces) {
          return (pieces < five_minimum && per_leftover_ahead(*run.back()) != 0) ||
                 tray_cr_level_run(run, pieces, LEVEL_CR5);
        })) {
      return false;
    }
    // 3-digit carrier-route trays: every route left, whatever its size.
    if (!for_route_runs(routes, 3, [&](const std::vector<SORT_GROUP*>& run, int32_t pieces) {
          return tray_cr_level_run(run, pieces, LEVEL_CR3);
        })) {
      return false;
    }
    // Pieces no tray could take (trays smaller than two packages) go to
    // the residual step after the automation levels.
    for (size_t i = 0; i < routes.size(); ++i) {
      const SORT_GROUP& g = *routes[i];
      if (g.remaining <= 0) continue;
      char text[96];
      std::snprintf(text, sizeof text, "YIPES what about %s %s cnt(%d) g(%d/%d)", g.first->zip5, g.first->route,
                    int(g.remaining), int(i), int(routes.size()));
      NUVLogErr(0, "tray_cr_level()", text, nullptr);
    }
    return true;
  }

  // A run of route groups (s pieces) into 5-digit (CR5) or 3-digit (CR3)
  // carrier-route trays. A group that does not fit leaves at least a
  // package behind; a tray with less than a package of room is closed.
  bool tray_cr_level_run(const std::vector<SORT_GROUP*>& run, int32_t s, LEVEL level) {
    const int32_t light = limits_.emm ? limits_.two_foot_min : limits_.one_foot_min;
    const char* text = level == LEVEL_CR5 ? "CR5" : "CR3";
    bool split = false;
    for (SORT_GROUP* g : run) {
      while (g->remaining > 0) {
        if (!split) density_column_ = per_density_column(g->total);
        if (tray_.size == 0) {
          if (level == LEVEL_CR5 && s < light && per_leftover_ahead(*g) == 1) break;  // left for CR3
          const char size = limits_.emm ? 'E' : s > limits_.one_foot_max ? '2' : '1';
          open(size, letter_tray_capacity(limits_, size));
        }
        const int32_t take = route_take_keeping(g->remaining, tray_.room - tray_.count, kPerRoutePackage);
        // Never fits an empty tray: left for the residual step.
        if (take == 0 && tray_.count == 0) break;
        split = take > 0 && take < g->remaining;
        const bool full = take < g->remaining;
        if (take > 0) {
          const PIECE& head = *g->current;
          const std::string zip = level == LEVEL_CR5 ? std::string(head.zip5) : std::string(head.zip5, 3);
          const std::string destination =
              level == LEVEL_CR5 ? std::string(head.route) : std::string(head.zip5) + " " + head.route;
          if (!place_column(*g, take, density_column_, text, zip, destination)) return false;
          s -= take;
        }
        if ((full || tray_.room - tray_.count < kPerRoutePackage) && !close(*g, level)) return false;
      }
    }
    if (tray_.count == 0) {
      tray_ = {};
      return true;
    }
    return close(*run.front(), level);
  }

  // 1 when a later route group of the prefix of `g` (more than a package)
  // would keep pieces after its own trays, so a short CR5 run waits for
  // the 3-digit trays; the answer is kept per prefix.
  int per_leftover_ahead(const SORT_GROUP& g) {
    if (g.zip3 == ahead_prefix_) return ahead_answer_;
    ahead_prefix_ = g.zip3;
    ahead_answer_ = 0;
    const std::vector<SORT_GROUP*>& routes = *routes_;
    size_t i = size_t(std::find(routes.begin(), routes.end(), &g) - routes.begin());
    for (++i; i < routes.size() && routes[i]->zip3 == g.zip3; ++i) {
      const int32_t r = routes[i]->remaining;
      if (r > kPerRoutePackage - 1 && std_route_keeps_leftover(limits_, r)) {
        ahead_answer_ = 1;
        break;
      }
    }
    return ahead_answer_;
  }

  bool place_route(SORT_GROUP& g, int32_t n, const char* text, const std::string& zip,
                   const std::string& destination) {
    return place_column(g, n, per_density_column(g.total), text, zip, destination);
  }

  // Route pieces in the density's column; Basic routes are line of travel.
  bool place_column(SORT_GROUP& g, int32_t n, int column, const char* text, const std::string& zip,
                    const std::string& destination) {
    per_.writer().set_line_of_travel(column == 2);
    tray_.line_of_travel = column == 2;
    return place_auto(g, n, column, text, zip, destination);
  }

  // ---- automation destinations ----

  bool automation() {
    grouping_engine& engine = per_.engine();
    engine.settings.package_size = kAutoPackage;
    per_.writer().set_line_of_travel(false);
    log_number("Package Detail", "5DG/3DG/ADC package size = %d", kAutoPackage);
    if (!per_.group(kAuto5Digit) || !per_.group(kAuto3Digit) || !per_.group(kAutoAadc) || !per_.group(kAutoMixed)) {
      return false;
    }
    for (int level = LEVEL_AUTO_5DG; level <= LEVEL_AUTO_MADC; ++level) {
      if (kLevels[level].statistics_level != level) continue;
      std::vector<SORT_GROUP*> groups;
      if (CollectGroupLevel(engine, LEVEL(level), &groups) < 0) return per_.fail("tray()");
      if (!tray_destinations(groups)) return false;
    }
    // Route pieces no carrier-route tray took go on as mixed AADC pieces.
    std::vector<SORT_GROUP*> made;
    return per_.residual(true, LEVEL_AUTO_MAAD, kResidual, &made) && tray_destinations(made);
  }

  // Cuts groups into destinations (one group number) and trays each.
  bool tray_destinations(const std::vector<SORT_GROUP*>& groups) {
    for (size_t begin = 0; begin < groups.size();) {
      size_t end = begin + 1;
      while (end < groups.size() && groups[end]->group_number == groups[begin]->group_number) ++end;
      if (!tray_per_group({groups.begin() + long(begin), groups.begin() + long(end)})) return false;
      begin = end;
    }
    return true;
  }

  // One destination's groups into trays of the size its pieces call for.
  bool tray_per_group(const std::vector<SORT_GROUP*>& destination) {
    int32_t pieces = 0;
    for (const SORT_GROUP* g : destination) pieces += g->remaining;
    const int32_t whole = pieces;
    for (SORT_GROUP* g : destination) {
      const char* text = auto_level_text(g->level);
      if (text == nullptr) {
        char message[64];
        std::snprintf(message, sizeof message, "ERROR: tray_per_group(%d) bad level", int(g->level));
        NUVLog(nullptr, message, nullptr);
        return per_.fail("tray()");
      }
      int column = g->level <= LEVEL_AUTO_5DGS ? 3 : g->level <= LEVEL_AUTO_3DGS ? 4 : g->level == LEVEL_AUTO_AADC ? 5 : 6;
      if (column == 4 && whole < kThreeDigitRateCut) column = 5;
      while (g->remaining > 0) {
        if (tray_.size == 0) {
          const char size = limits_.emm ? 'E' : pieces > limits_.one_foot_max ? '2' : '1';
          open(size, letter_tray_capacity(limits_, size));
        }
        const int32_t n = std::min(g->remaining, tray_.room - tray_.count);
        std::string zip;
        std::string where;
        auto_destination(*g, &zip, &where);
        if (!place_auto(*g, n, column, text, zip, where)) return false;
        pieces -= n;
        if (tray_.count == tray_.room && !close(*g, g->level)) return false;
      }
    }
    return tray_.count == 0 || close(*destination.back(), destination.back()->level);
  }

  static const char* auto_level_text(int level) {
    switch (level) {
      case LEVEL_AUTO_5DG: return "5DG";
      case LEVEL_AUTO_5DGS: return "5DGS";
      case LEVEL_AUTO_3DG: return "3DG";
      case LEVEL_AUTO_3DGS: return "3DGS";
      case LEVEL_AUTO_AADC: return "AADC";
      case LEVEL_AUTO_MAAD: return "MAAD";
      default: return nullptr;
    }
  }

  void auto_destination(const SORT_GROUP& g, std::string* zip, std::string* where) {
    const labeling_tables& t = per_.data().tables;
    const labeling_columns& c = per_.data().columns;
    const PIECE& head = *g.current;
    const std::string prefix(head.zip5, 3);
    switch (g.level) {
      case LEVEL_AUTO_5DG: *zip = head.zip5; break;
      case LEVEL_AUTO_5DGS:
        *zip = letters_scheme5_text(t, head.zip5);
        *where = head.zip5;
        break;
      case LEVEL_AUTO_3DG: *zip = prefix; break;
      case LEVEL_AUTO_3DGS:
        *zip = scheme3_code_text(t, c, head.zip5);
        *where = prefix;
        break;
      case LEVEL_AUTO_AADC:
        *zip = destination_of(t, c, destination_level::aadc, head.zip5).code_text;
        *where = prefix;
        break;
      default:
        *zip = mixed_label_;
        *where = destination_of(t, c, destination_level::aadc, head.zip5).code_text;
        break;
    }
  }

  // Places n pieces in the open tray and writes the automation line.
  bool place_auto(SORT_GROUP& g, int32_t n, int column, const char* text, const std::string& zip,
                  const std::string& destination) {
    std::string zone;
    const bool first_line = tray_.count == 0;
    if (tray_.number == 0) tray_.number = ++per_.engine().container_counter;
    if (!per_.place(g, n, tray_.number, column, &zone)) return false;
    tray_.count += n;
    report_line line = per_.counted_line(column, n);
    if (first_line) {
      line.put(0, std::to_string(tray_.number)).put(6, std::string(1, tray_.size)).put(11, text).put(16, zip);
      last_destination_.clear();
    }
    if (destination != last_destination_) line.put(22, destination);
    last_destination_ = destination;
    line.put(34, per_zone_code(zone));
    return per_.report(line, false);
  }

  // ---- non-automation ----

  bool nonautomation() {
    grouping_engine& engine = per_.engine();
    engine.settings.package_size = kPerRoutePackage;
    engine.settings.container_minimum = kPerTrayMinimum;
    engine.settings.package_minimum = package_minimum_rule::mixed_levels_free;
    log_number("Package Detail", "Presort 5DG/3DG/ADC package size = %d", kPerRoutePackage);
    for (const nonauto_level& level : kNonAutoLevels) {
      if (!per_.group(level.group) || !per_.pack(level.pack)) return false;
      if (!tray_na(level)) return false;
    }
    // Pieces no tray took (a package refused by every tray) end in one
    // more mixed ADC pack.
    bool packed = false;
    if (!per_.residual_pack(false, LEVEL_PRS_MADC, kResidual, kAddPack, &packed)) return false;
    return !packed || tray_na(kNonAutoLevels[std::size(kNonAutoLevels) - 1]);
  }

  // Trays the packs of one level: bundle_fit decides what of each package
  // goes into the open tray (container_fill.h). A package nothing of which
  // fits an empty tray stays for the residual step.
  bool tray_na(const nonauto_level& level) {
    na_level_ = &level;
    container_sink sink;
    sink.place = [](void* context, const PACK& pack, const SORT_GROUP& group, PIECE* first, int32_t count,
                    int32_t container) {
      static_cast<per_letters_driver*>(context)->na_placed(pack, group, first, count, container);
    };
    sink.close = [](void* context, const PACK& pack, int32_t container, int32_t count) {
      static_cast<per_letters_driver*>(context)->na_closed(pack, container, count);
    };
    sink.room = [](void* context, const PACK&, const SORT_GROUP&, int32_t destination_left) {
      return static_cast<per_letters_driver*>(context)->na_room(destination_left);
    };
    sink.builder = "tray_na";
    sink.context = this;
    fill_tally tally;
    if (fill_level(per_.engine(), level.pack.level, false, "tray_na()", sink, &tally) < 0 || per_.failed()) {
      return per_.fail("tray_na()", "ERROR: tray_na");
    }
    return true;
  }

  // The size of a new tray by the pieces left for its destination, which
  // for these trays is the package the tray opens with (what bundle_fit
  // weighs a split against).
  // Decision: a '1' tray's room is the 1-foot maximum, not PER_TRAY, so no
  // tray labelled 1-foot ever holds more than a 1-foot tray takes.
  int32_t na_room(int32_t destination_left) {
    tray_ = {};
    tray_.size = limits_.emm ? 'E' : destination_left > limits_.one_foot_max ? '2' : '1';
    tray_.room = letter_tray_capacity(limits_, tray_.size);
    return tray_.room;
  }

  void na_placed(const PACK& pack, const SORT_GROUP& group, PIECE* first, int32_t count, int32_t container) {
    if (per_.failed() || first == nullptr) return;
    const nonauto_level& level = *na_level_;
    const bool first_line = container != tray_.number;
    tray_.number = container;
    tray_.label_first = group.first;
    tray_.count += count;
    if (first_line || group.group_number != na_package_number_) {
      na_package_number_ = group.group_number;
      na_package_count_ = 0;
    }
    na_package_count_ += count;
    // A package is short when it and what is left of it for the
    // destination stay below the package size, not when one prefix of an
    // ADC package is.
    if (pack.level != LEVEL_PRS_MADC && count < kPerRoutePackage) {
      short_bundle_check(int32_t(na_package_count_ + package_pieces_left(per_.engine(), pack, group)),
                         kPerRoutePackage, container);
    }
    std::string zone;
    if (!per_.record(group, first, count, container, level.column, &zone)) return;
    (void)na_line(level, pack, *first, count, first_line, zone);
  }

  void na_closed(const PACK& pack, int32_t container, int32_t count) {
    if (per_.failed() || container != tray_.number || tray_.label_first == nullptr) return;
    tray_.count = count;
    (void)label_tray(tray_.label_first, pack.level);
  }

  std::string na_tray_zip(int level, const PIECE& head) {
    switch (level) {
      case LEVEL_PRS_5DG: return head.zip5;
      case LEVEL_PRS_3DG: return std::string(head.zip5, 3);
      case LEVEL_PRS_ADC: return adc_label(head);
      default: return mixed_label_;
    }
  }

  std::string adc_label(const PIECE& p) {
    return destination_of(per_.data().tables, per_.data().columns, destination_level::adc, p.zip5).code_text;
  }

  bool na_line(const nonauto_level& level, const PACK& pack, const PIECE& first, int32_t n, bool first_line,
               const std::string& zone) {
    std::string destination;
    std::string extra;
    switch (level.pack.level) {
      case LEVEL_PRS_5DG: destination = first.zip5; break;
      case LEVEL_PRS_3DG: destination = std::string(first.zip5, 3); break;
      case LEVEL_PRS_ADC:
        destination = adc_label(first);
        extra = std::string(first.zip5, 3);
        break;
      default:
        destination = mixed_label_;
        extra = adc_label(first);
        break;
    }
    report_line line = per_.counted_line(level.column, n);
    if (first_line) {
      const PIECE& head = pack.first != nullptr && pack.first->first != nullptr ? *pack.first->first : first;
      line.put(0, std::to_string(tray_.number))
          .put(6, std::string(1, tray_.size))
          .put(11, level.text)
          .put(16, na_tray_zip(level.pack.level, head));
      last_package_.clear();
      last_destination_.clear();
    }
    if (level.text != last_package_) line.put(22, level.text);
    last_package_ = level.text;
    if (destination.substr(0, 5) != last_destination_.substr(0, 5)) line.put(27, destination);
    last_destination_ = destination;
    line.put(33, extra).put(39, per_zone_code(zone));
    return per_.report(line, true);
  }

  // ---- trays ----

  // The tray takes its number with its first pieces.
  void open(char size, int32_t room) {
    tray_ = {};
    tray_.size = size;
    tray_.room = room;
  }

  bool close(const SORT_GROUP& g, int level) { return label_tray(g.first, level); }

  // The open tray's tag label, named by `first`; the tray is closed.
  bool label_tray(const PIECE* first, int level) {
    container_tag tag;
    tag.first = first;
    tag.level = level;
    tag.pieces = tray_.count;
    tag.number = tray_.number;
    tag.running_total = per_.engine().pieces_placed;
    tag.line_of_travel = tray_.line_of_travel;
    const char size = tray_.size;
    tray_ = {};
    if (per_.labels().Tray_LTR_TLBL(tag, size) != kTagLabelOk) return per_.fail("Tray_LTR_TLBL()");
    return true;
  }

  struct open_tray {
    int32_t number = 0;  // 0 until its first pieces
    char size = 0;       // 0: no tray open
    int32_t room = 0;
    int32_t count = 0;
    bool line_of_travel = false;
    const PIECE* label_first = nullptr;  // non-automation: the last placed group's first piece
  };

  per_run per_;
  letter_tray_limits limits_;
  std::string mixed_label_;
  std::string last_destination_;
  std::string last_package_;
  open_tray tray_;
  int32_t na_package_number_ = 0;  // the non-automation package placed last
  int64_t na_package_count_ = 0;   // its pieces in the open tray
  const nonauto_level* na_level_ = nullptr;  // the level tray_na fills
  // The carrier-route groups being trayed and the look-ahead's cache.
  const std::vector<SORT_GROUP*>* routes_ = nullptr;
  int32_t ahead_prefix_ = -1;
  int ahead_answer_ = 0;
  int density_column_ = 2;
};

}  // namespace

std::vector<direct_tray> per_direct_trays(const letter_tray_limits& limits, int32_t pieces) {
  std::vector<direct_tray> trays;
  const int32_t maximum = limits.two_foot_max;
  const char full = limits.emm ? 'E' : '2';
  int32_t left = pieces;
  if (pieces >= limits.two_foot_min) {
    int32_t n = pieces / maximum + (pieces % maximum >= limits.two_foot_min ? 1 : 0);
    int32_t keep = pieces - n * maximum;
    keep = keep > 0 ? std::max(keep, kPerRoutePackage) : 0;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t take = k + 1 < n ? maximum : std::min(maximum, left - keep);
      if (take <= 0) break;
      trays.push_back({full, take});
      left -= take;
    }
  }
  // The rest of a route that got trays, or a route of at least a tray's
  // minimum without them, goes whole into one more direct tray.
  if (left > 0 && (!trays.empty() || left >= kPerTrayMinimum)) {
    const char size = limits.emm ? 'E' : left > limits.one_foot_max ? '2' : '1';
    // Never more than the tray holds: a rest beyond it stays for the next steps.
    const int32_t take = std::min(left, size == '1' ? limits.one_foot_max : maximum);
    trays.push_back({size, take});
  }
  return trays;
}

driver_outcome perLetters(const class_run& run) {
  const letter_tray_limits limits = letter_tray_limits_of(nuv_config.PER_TRAY, nuv_config.EMM_TRAY != 0);
  if (!log_letter_tray_limits(limits)) {
    driver_outcome outcome;
    outcome.failure = "perLetters.letter_tray_limits()";
    return outcome;
  }
  const class_run own = per_class_run(run);
  per_letters_driver driver(own, limits);
  return driver.run();
}
