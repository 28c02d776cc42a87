/*
 * Sorts one Periodicals flats job into sacks: it works out the sack limits, sacks the carrier
 * routes, then runs the automation levels and, when the job has non-automation pieces, the same
 * five levels for those. Two tables list the levels in run order, and each level is grouped,
 * packed and sacked before the next. The filling code calls back into the driver through sinks.
 * The callbacks share one open_sack: open() starts it, placements write report lines under it and
 * close() labels it. Once per_ has started, a failure is recorded there and finish() turns it into
 * the outcome.
 */
#include "presort/per_flats.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/container_fill.h"
#include "presort/core/grouping_engine.h"
#include "presort/core/tag_label.h"
#include "presort/per_run.h"

// For example, 40 pounds at 2500 ten-thousandths a piece give 24 to 160 pieces. A w of 0 gives a
// maximum of 0, which log_sack_limits() refuses before a driver is built.
sack_limits per_flats_sack_limits(int32_t sack_max, int32_t w) {
  return {kPerTrayMinimum, sack_maximum_pieces(sack_max, w)};
}

// A scheme level shares the column of its plain level. Columns 7 and up belong to the
// non-automation levels, and write_line() relies on that split to choose the report, so a
// renumbering here must be matched there.
int per_flats_column(int level, int density_column) {
  switch (level) {
    case LEVEL_CRD:
    case LEVEL_CR3:
    case LEVEL_CR5: return density_column;
    case LEVEL_AUTO_5DG:
    case LEVEL_AUTO_5DGS: return 3;
    case LEVEL_AUTO_3DG:
    case LEVEL_AUTO_3DGS: return 4;
    case LEVEL_AUTO_ADC: return 5;
    case LEVEL_AUTO_OMX:
    case LEVEL_AUTO_MADC: return 6;
    case LEVEL_PRS_5DG:
    case LEVEL_PRS_5DGS: return 7;
    case LEVEL_PRS_3DG:
    case LEVEL_PRS_3DGS: return 8;
    case LEVEL_PRS_ADC: return 9;
    case LEVEL_PRS_OMX:
    case LEVEL_PRS_MADC: return 10;
    default: return -1;
  }
}

namespace {

constexpr const char* kDriver = "perFlats";
constexpr const char* kAdd = "add_per_flts_group";
constexpr const char* kAddPack = "add_pack";
constexpr const char* kSackCaller = "sack()";
constexpr int kBasicColumn = 2;  // the carrier-route runs are Basic

// One level: its groups, its packs, what the driver logs when either fails.
struct flats_level {
  group_level group;
  pack_level pack;
  const char* group_failure;
  const char* pack_failure;
};

// The row order is the run order: each level works on what the finer rows before it left, so the
// one_pack rows, which take whatever remains, have to stay last. The 5-digit and 3-digit rows name
// a second group level for scheme groups, while packing and sacking use the plain one.
const flats_level kAutomationLevels[] = {
    {{"Group_NON_FCM_FLTS_5DGS()", kAdd, piece_key_kind::five_digit_scheme_flats, split_rule::by_zip5, LEVEL_AUTO_5DG,
      LEVEL_AUTO_5DGS, true},
     {"pack_5dgs()", kAddPack, pack_key_kind::five_digit_scheme, pack_rule::runs, LEVEL_AUTO_5DG},
     "group_5dgs() ERROR:",
     "pack_5dgs() ERROR:"},
    {{"Group_NON_FCM_FLTS_3DGS()", kAdd, piece_key_kind::three_digit_scheme, split_rule::by_prefix, LEVEL_AUTO_3DG,
      LEVEL_AUTO_3DGS, true},
     {"pack_3dgs()", kAddPack, pack_key_kind::three_digit_scheme, pack_rule::runs_or_entry_scf, LEVEL_AUTO_3DG},
     "group_per_flats_3dgs() ERROR:",
     "pack_3dgs() ERROR:"},
    {{"Group_FLTS_ADC()", kAdd, piece_key_kind::adc, split_rule::by_prefix, LEVEL_AUTO_ADC, LEVEL_AUTO_ADC, true},
     {"pack_adc()", kAddPack, pack_key_kind::adc, pack_rule::runs, LEVEL_AUTO_ADC},
     "group_adc() ERROR:",
     "pack_adc() ERROR:"},
    {{"group_omx()", kAdd, piece_key_kind::origin_mixed_adc, split_rule::mixed, LEVEL_AUTO_OMX, LEVEL_AUTO_OMX, true},
     {"pack_omx()", kAddPack, pack_key_kind::origin_mixed_adc, pack_rule::one_pack, LEVEL_AUTO_OMX},
     "group_omx() ERROR:",
     "pack_omx() ERROR:"},
    {{"group_madc()", kAdd, piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_AUTO_MADC, LEVEL_AUTO_MADC, true},
     {"pack_madc()", kAddPack, pack_key_kind::adc, pack_rule::one_pack, LEVEL_AUTO_MADC},
     "group_madc() ERROR:",
     "pack_madc() ERROR:"},
};

// The logged names are the same as in the automation table, so a failure text alone does not tell
// which of the two tables was running.
const flats_level kPresortLevels[] = {
    {{"Group_NON_FCM_FLTS_5DGS()", kAdd, piece_key_kind::five_digit_scheme_flats, split_rule::by_zip5, LEVEL_PRS_5DG,
      LEVEL_PRS_5DGS, false},
     {"pack_5dgs()", kAddPack, pack_key_kind::five_digit_scheme, pack_rule::runs, LEVEL_PRS_5DG},
     "group_5dgs() ERROR:",
     "pack_5dgs() ERROR:"},
    {{"Group_NON_FCM_FLTS_3DGS()", kAdd, piece_key_kind::three_digit_scheme, split_rule::by_prefix, LEVEL_PRS_3DG,
      LEVEL_PRS_3DGS, false},
     {"pack_3dgs()", kAddPack, pack_key_kind::three_digit_scheme, pack_rule::runs_or_entry_scf, LEVEL_PRS_3DG},
     "group_per_flats_3dgs() ERROR:",
     "pack_3dgs() ERROR:"},
    {{"Group_FLTS_ADC()", kAdd, piece_key_kind::adc, split_rule::by_prefix, LEVEL_PRS_ADC, LEVEL_PRS_ADC, false},
     {"pack_adc()", kAddPack, pack_key_kind::adc, pack_rule::runs, LEVEL_PRS_ADC},
     "group_adc() ERROR:",
     "pack_adc() ERROR:"},
    {{"group_omx()", kAdd, piece_key_kind::origin_mixed_adc, split_rule::mixed, LEVEL_PRS_OMX, LEVEL_PRS_OMX, false},
     {"pack_omx()", kAddPack, pack_key_kind::origin_mixed_adc, pack_rule::one_pack, LEVEL_PRS_OMX},
     "group_omx() ERROR:",
     "pack_omx() ERROR:"},
    {{"group_madc()", kAdd, piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_PRS_MADC, LEVEL_PRS_MADC, false},
     {"pack_madc()", kAddPack, pack_key_kind::adc, pack_rule::one_pack, LEVEL_PRS_MADC},
     "group_madc() ERROR:",
     "pack_madc() ERROR:"},
};

// The format must hold exactly one int conversion. Text beyond 79 characters is cut, not overrun.
void log_number(const char* format, int value) {
  char text[80];
  std::snprintf(text, sizeof text, format, value);
  NUVLog("Package Detail", text, nullptr);
}

// The package minimum holds for the groups of levels 3 to 8 and 12 to 17.
bool package_minimum_applies(int level) {
  // The ranges depend on the numeric order of the LEVEL values. Levels 9, 11, 18 and 20 fall
  // outside them, so a mixed ADC package of 3 pieces is not reported as short.
  return (level >= LEVEL_AUTO_5DG && level <= LEVEL_AUTO_ADC) || (level >= LEVEL_PRS_5DG && level <= LEVEL_PRS_ADC);
}

// The sack being filled: its texts for the report and its label.
struct open_sack {
  int32_t number = 0;
  std::string level_text;
  std::string zip_text;
  int label_level = 0;
  // Borrowed, not owned. Destination and shared route sacks move it on as they fill, so their
  // label is made from the last group and not from the one that opened the sack.
  const PIECE* label_first = nullptr;
  bool line_of_travel = false;
  bool first_line = true;
  std::string package_level;        // last package level written
  std::string package_destination;  // first five characters of the last destination written
};

// The filling code hands the callbacks nothing but a void pointer to this object, so what one
// placement must remember for the next is kept in the members at the end.
class per_flats_driver {
 public:
  per_flats_driver(const class_run& run, sack_limits limits)
      : per_(run, kDriver, per_flats_layout(run.origin), "Sack_FLT_SLBL()"), limits_(limits) {}

  driver_outcome run() {
    driver_outcome outcome;
    // A run that cannot start returns the outcome start() filled in and does not reach finish().
    if (!per_.start({kPerRoutePackage, limits_.minimum, limits_.maximum, kShapeFlat}, &outcome)) return outcome;
    per_.engine().settings.package_minimum = package_minimum_rule::mixed_levels_free;
    lookups_ = flat_sack_lookups(per_, true);
    bool ok = carrier_routes();
    log_number("5DG/3DG/ADC package size = %d", kPerRoutePackage);
    // The && chain keeps the run order and stops at the first failure. The residual step must
    // follow the last level of its kind, because only then is it settled which pieces no sack
    // took.
    ok = ok && levels(kAutomationLevels) && sack_residual(true, LEVEL_AUTO_MADC);
    if (ok && per_.data().pieces.non_auto) {
      log_number("Presort 5DG/3DG/ADC package size = %d", kPerRoutePackage);
      ok = levels(kPresortLevels) && sack_residual(false, LEVEL_PRS_MADC);
    }
    (void)ok;  // a failure is recorded in per_ and ends the run in finish()
    return per_.finish();
  }

 private:
  // ---- carrier routes ----

  bool carrier_routes() {
    // Without the route sort this is a success, not a failure: nothing is taken and the pieces
    // stay for the destination levels.
    if (nuv_config.CRIS_SORT == 0) return true;
    log_number("Carrier Route package size = %d", kPerRoutePackage);
    std::vector<SORT_GROUP*> routes;
    if (!per_.group_routes(kPerRoutePackage, kAdd, &routes)) {
      NUVLogErr(-1, "group_cr()", "ERROR: add_per_flts_group()", nullptr);
      return per_.fail("group_cr()", "group_cr() ERROR:");
    }
    if (!sack_cr(routes)) return per_.fail("sack_cr()", "sack_cr() ERROR:");
    return true;
  }

  // Makes three passes over the same routes, each taking what the one before left. With a minimum
  // of 24 and a maximum of 160, a route of 300 fills two direct sacks of 150, while two routes of
  // 10 in one ZIP5 make only 20 and wait for the 3-digit pass.
  bool sack_cr(const std::vector<SORT_GROUP*>& routes) {
    grouping_engine& engine = per_.engine();
    // Direct sacks: a route reaching the sack minimum, split evenly.
    for (SORT_GROUP* g : routes) {
      if (g->remaining < limits_.minimum) continue;
      // The whole route sets the rate, not the share in one sack: a route of 300 split into two
      // sacks is rated as 300.
      const int column = per_density_column(g->total);
      const route_sack_split split = split_route_sacks(g->remaining, limits_.maximum, limits_.minimum);
      // Read before the loop raises the counter, so that the heavy warning can name the first and
      // last sack of this route.
      const int32_t first_sack = engine.container_counter + 1;
      for (int32_t pieces : split.sacks) {
        open(++engine.container_counter, "CRD", g->first->zip5, LEVEL_CRD, g->first);
        if (!place_route(*g, pieces, column, false)) return false;
        check_container_fill("sack_cr()", LEVEL_CRD, pieces, limits_.minimum, limits_.maximum, 0, sack_.number);
        if (!close(pieces)) return false;
      }
      if (split.heavy) {
        char text[64];
        std::snprintf(text, sizeof text, "HEAVY WARNING sacks (%d-%d)", int(first_sack), int(engine.container_counter));
        NUVLog("sack_cr()", text, nullptr);
      }
    }
    // 5-digit carrier-route sacks: the routes of one ZIP5 that reach the
    // minimum; then every route left, by 3-digit prefix.
    if (!for_route_runs(routes, kZip5Size, [&](const std::vector<SORT_GROUP*>& run, int32_t pieces) {
          // True for a run below the minimum means carry on and leave its pieces for the 3-digit
          // pass; false would end the job as failed.
          return pieces < limits_.minimum || sack_per_cr_3_5(run, LEVEL_CR5);
        })) {
      return false;
    }
    return for_route_runs(routes, 3, [&](const std::vector<SORT_GROUP*>& run, int32_t) {
      return sack_per_cr_3_5(run, LEVEL_CR3);
    });
  }

  bool sack_per_cr_3_5(const std::vector<SORT_GROUP*>& run, LEVEL kind) {
    // Must be set before filling starts, since both callbacks read it to tell a 5-digit sack from
    // a 3-digit one.
    kind_ = kind;
    route_sack_sink sink;
    sink.place = [](void* context, SORT_GROUP& g, int32_t n, bool opened) {
      return static_cast<per_flats_driver*>(context)->cr_placed(g, n, opened);
    };
    sink.close = [](void* context, const SORT_GROUP& g, int32_t pieces) {
      return static_cast<per_flats_driver*>(context)->cr_closed(g, pieces);
    };
    sink.context = this;
    // A minimum of 0 lets a 3-digit sack take any number of pieces, so no route is left over for
    // being too small.
    return fill_route_sacks(run, limits_.maximum, kPerRoutePackage, kind_ == LEVEL_CR5 ? limits_.minimum : 0, sink);
  }

  bool cr_placed(SORT_GROUP& g, int32_t n, bool opened) {
    const bool five = kind_ == LEVEL_CR5;
    if (opened) {
      // Only the first placement in a sack opens it. A route of ZIP5 10003 heads a 5-digit sack as
      // 10003 and a 3-digit sack as 100.
      open(++per_.engine().container_counter, five ? "CR5" : "CR3",
           five ? std::string(g.first->zip5) : std::string(g.first->zip5, 3), kind_, g.first);
    }
    // A short share of a route is only reported; its pieces are placed all the same.
    if (n < kPerRoutePackage) short_bundle_check(n, kPerRoutePackage, sack_.number);
    return place_route(g, n, kBasicColumn, !five);
  }

  bool cr_closed(const SORT_GROUP& g, int32_t pieces) {
    if (kind_ == LEVEL_CR5) {
      check_container_fill("sack_per_cr_3_5()", LEVEL_CR5, pieces, limits_.minimum, limits_.maximum, 0, sack_.number);
    }
    sack_.label_first = g.first;
    return close(pieces);
  }

  // Places n route pieces in the open sack and writes their line; a 3-digit
  // sack names the ZIP5 with the route as extra.
  bool place_route(SORT_GROUP& g, int32_t n, int column, bool by_prefix) {
    // Basic route sacks are the ones in line of travel. This has to come after open(), which
    // clears the flag; close() later passes it to the label.
    sack_.line_of_travel = column == kBasicColumn;
    per_.writer().set_line_of_travel(sack_.line_of_travel);
    // Bound before per_.place(), so the line describes the first piece of this share even if the
    // group's position moves on.
    const PIECE& first = *g.current;
    std::string zone;
    if (!per_.place(g, n, sack_.number, column, &zone)) return false;
    // Route C001 of 10003 is written as CR, C001 in a sack of one ZIP5, and as CR, 10003, C001 in
    // a 3-digit sack.
    package_heading texts{"CR", first.route, ""};
    if (by_prefix) texts = {"CR", first.zip5, first.route};
    return write_line(texts, column, n, zone);
  }

  // ---- destination levels ----

  template <size_t N>
  bool levels(const flats_level (&list)[N]) {
    for (const flats_level& l : list) {
      // The || skips packing when grouping failed, since a level packs the groups it has just
      // made.
      if (!per_.group(l.group, l.group_failure) || !per_.pack(l.pack, l.pack_failure)) return false;
      if (!sack_level(l.pack.level)) return per_.fail("sack()", "ERROR: sack");
    }
    return true;
  }

  bool sack_level(LEVEL level) {
    // The carrier-route sacks may have left the writer in line of travel, and destination sacks
    // are not.
    per_.writer().set_line_of_travel(false);
    package_number_ = 0;
    // Without this reset the first package of a level would be judged with the count left by the
    // last package of the level before.
    package_count_ = 0;
    container_sink sink;
    sink.place = [](void* context, const PACK& pack, const SORT_GROUP& group, PIECE* first, int32_t count,
                    int32_t container) {
      static_cast<per_flats_driver*>(context)->placed(pack, group, first, count, container);
    };
    sink.close = [](void* context, const PACK&, int32_t container, int32_t count) {
      static_cast<per_flats_driver*>(context)->closed(container, count);
    };
    sink.context = this;
    // Only the automation sacks below the origin mixed ADC level are held to
    // the sack limits when closed: the origin mixed ADC and mixed ADC sacks
    // take whatever is left, however few, and non-automation sacks are not
    // checked.
    sink.fill_check = level < LEVEL_AUTO_OMX;
    fill_tally tally;
    if (fill_level(per_.engine(), level, true, kSackCaller, sink, &tally) < 0) return false;
    // The callbacks return nothing, so a failure inside them shows only in per_ and has to be
    // asked for here, even when fill_level() itself reports success.
    return !per_.failed();
  }

  // Takes one placement: notices a change of package or sack, opens the new sack, then records the
  // pieces and writes their line. After a failure further calls do nothing, as the filling code is
  // not told to stop.
  void placed(const PACK& pack, const SORT_GROUP& group, const PIECE* first, int32_t count, int32_t container) {
    if (per_.failed() || first == nullptr) return;
    const bool minimum = package_minimum_applies(group.level);
    if (group.group_number != package_number_) {
      // Has to run before the number and count are overwritten, because it judges the package that
      // has just ended.
      if (minimum) omx_split_note(package_number_, container, false, group.level, pack.level);
      package_number_ = group.group_number;
      package_count_ = 0;
    }
    if (container != sack_.number) {
      // Reached with a count above 0 only when one package runs over into a new sack: with 4
      // pieces in the old sack, those 4 are noted and counting starts again at 0.
      if (minimum) omx_split_note(package_number_, container, true, group.level, pack.level);
      package_count_ = 0;
      // The heading comes from the first group of the pack, so it names the destination of the
      // whole sack and not that of the group which happens to open it.
      const SORT_GROUP& lead = pack.first != nullptr ? *pack.first : group;
      const sack_heading h = level_sack_heading(pack, lead, lead.first != nullptr ? *lead.first : *first, lookups_);
      open(container, h.level_text, h.zip_text, h.label_level, group.first);
    }
    package_count_ += count;
    sack_.label_first = group.first;
    // A package is short when it and what is left of it for the
    // destination stay below the package size, not when one ZIP5 of a
    // scheme package is, nor when the origin mixed ADC pack took part of it
    // on purpose (omx_split_note names that split).
    if (minimum && count < kPerRoutePackage && group_mixed_collected(per_.engine(), group.group_number) == 0) {
      // package_count_ already includes this placement: 4 pieces placed with 3 still to come are
      // judged as 7, which is not short.
      short_bundle_check(int32_t(package_count_ + package_pieces_left(per_.engine(), pack, group)), kPerRoutePackage,
                         container);
    }
    // Route packages packed again at a destination level count as Basic.
    const int column = per_flats_column(group.level, kBasicColumn);
    if (column < 0) {
      char text[32];
      std::snprintf(text, sizeof text, "BAD LEVEL(%d)", int(group.level));
      NUVLogErr(-1, kSackCaller, text, nullptr);
      per_.fail("sack()", "ERROR: sack");
      return;
    }
    std::string zone;
    if (!per_.record(group, first, count, container, column, &zone)) return;
    (void)write_line(placement_heading(group, *first, lookups_), column, count, zone);
  }

  void closed(int32_t container, int32_t count) {
    // A close for a sack that placed() did not open is ignored, since sack_ still describes
    // another one and its label would be wrong.
    if (per_.failed() || container != sack_.number) return;
    (void)close(count);
  }

  // A package of the current group number ended below the package size:
  // when its group number has packages collected into the origin mixed ADC
  // pack and others not, it was split there on purpose; else it is short.
  void omx_split_note(int32_t number, int32_t sack, bool in_filling_loop, int group_level, int sack_level) {
    // Only counts of 1 to 5 are noted. A count of 0 means that no package has been started or that
    // counting has just begun again.
    if (package_count_ == 0 || package_count_ >= kPerRoutePackage) return;
    char note[128];
    char detail[160];
    std::snprintf(note, sizeof note,
                  group_mixed_collected(per_.engine(), number) != 0 ? "OMX Split bundle=%d sack=%d running_total=%d"
                                                                     : "ERROR small-bundle=%d sack=%d running_total=%d",
                  int(package_count_), int(sack), int(per_.engine().pieces_placed));
    std::snprintf(detail, sizeof detail, "%s group_level=%d  sack_level=%d  bundle_minimum=%d  container_minimum=%d",
                  in_filling_loop ? "sack().while" : "sack()", group_level, sack_level, int(kPerRoutePackage),
                  int(limits_.minimum));
    NUVLog(nullptr, note, detail);
  }

  // The residual step of a kind, one pack of it, sacked at `mixed`.
  bool sack_residual(bool automation, LEVEL mixed) {
    bool packed = false;
    if (per_.failed() || !per_.residual_pack(automation, mixed, "add_per_flts_residual", kAddPack, &packed)) {
      return false;
    }
    // Nothing left over counts as success. Otherwise the residual pack is sacked like any other
    // level.
    return !packed || sack_level(mixed) || per_.fail("sack()", "ERROR: sack");
  }

  // ---- sacks and lines ----

  void open(int32_t number, std::string level_text, std::string zip_text, int label_level, const PIECE* first) {
    // Clearing everything also forgets the last package level and destination, so the first line
    // of each sack prints them in full again.
    sack_ = {};
    sack_.number = number;
    sack_.level_text = std::move(level_text);
    sack_.zip_text = std::move(zip_text);
    sack_.label_level = label_level;
    sack_.label_first = first;
  }

  // Call it after the last placement, because the running total is read here. A missing label
  // piece or a failed label is recorded in per_, which is why closed() can drop the result.
  bool close(int32_t pieces) {
    container_tag tag;
    tag.first = sack_.label_first;
    tag.level = sack_.label_level;
    tag.pieces = pieces;
    tag.number = sack_.number;
    tag.running_total = per_.engine().pieces_placed;
    tag.line_of_travel = sack_.line_of_travel;
    if (tag.first == nullptr || per_.labels().Sack_FLT_SLBL(tag) != kTagLabelOk) return per_.fail("Sack_FLT_SLBL()");
    return true;
  }

  // The report line of a placement of `count` pieces in the open sack.
  bool write_line(const package_heading& texts, int column, int32_t count, const std::string& zone) {
    const bool nonautomation = column >= 7;
    report_line line = per_.counted_line(column, count);
    if (sack_.first_line) {
      // The sack's number, level and ZIP text stand on its first line only.
      line.put(0, std::to_string(sack_.number)).put(6, sack_.level_text).put(11, sack_.zip_text);
      sack_.first_line = false;
    }
    if (texts.level != sack_.package_level) line.put(17, texts.level);
    sack_.package_level = texts.level;
    // A repeated destination is left blank: in a 3-digit sack with routes C001 and C002 of 10003,
    // the second line shows only C002. Just the first five characters are compared, though the
    // full text is written.
    if (texts.destination.substr(0, 5) != sack_.package_destination) line.put(22, texts.destination);
    sack_.package_destination = texts.destination.substr(0, 5);
    line.put(28, !nonautomation && texts.level == "CR" ? texts.extra.substr(0, 4) : texts.extra);
    line.put(34, per_zone_code(zone));
    return per_.report(line, nonautomation);
  }

  per_run per_;
  sack_limits limits_;
  // Filled in run() after per_ has started. The headings and lines of placed() read it, so no
  // destination level may be sacked earlier.
  sack_text_lookups lookups_;
  open_sack sack_;
  LEVEL kind_ = LEVEL_CR5;      // the carrier-route run being sacked
  int32_t package_number_ = 0;  // group number of the package being placed
  int32_t package_count_ = 0;   // its pieces in the open sack
};

}  // namespace

driver_outcome perFlats(const class_run& run) {
  // Changes the shared configuration in place and must come before the limits are worked out: a
  // SACK_MAX of 35 becomes 40, which at 2500 a piece means 160 pieces instead of 140.
  raise_sack_max(nuv_config);
  const sack_limits limits = per_flats_sack_limits(nuv_config.SACK_MAX, nuv_config.WSP_10000THS);
  if (!log_sack_limits(limits, "perFlats()")) {
    driver_outcome outcome;
    outcome.failure = "perFlats.sack_limits()";
    return outcome;
  }
  const class_run own = per_class_run(run);
  per_flats_driver driver(own, limits);
  return driver.run();
}
