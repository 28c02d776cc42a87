/*
 * Sorts one list of Standard Mail flats into sacks and writes each placement to the list, the
 * qualification report and the sack counts. stdFlats fixes the sack limits and hands over to
 * flats_driver, whose run() takes carrier route, automation and non-automation work in that order.
 * Each way of filling sacks goes through the same steps: begin_sack opens a sack, write records a
 * placement in it, and label closes it. These steps share sack_, density_ and the engine's
 * counters, so a placement must be written while its own sack is the open one. After a failure the
 * remaining steps are skipped.
 */
#include "presort/std_flats.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/container_fill.h"
#include "presort/core/grouping_engine.h"
#include "presort/core/label_texts.h"
#include "presort/core/labeling_keys.h"
#include "presort/core/rate_counts.h"
#include "presort/core/report_page.h"
#include "presort/core/tag_label.h"
#include "presort/core/upd_list.h"

sack_limits sack_limits_of(int32_t sack_max, int32_t w) {
  if (w <= 0) return {};
  // Rounds up, so that the least count really reaches 150000: w = 2000 gives 151999 / 2000 = 75,
  // and w = 1199 gives 126, which the cap cuts to 125. The 64-bit sum keeps a large w from
  // overflowing.
  const int32_t least = int32_t((150000 + int64_t(w) - 1) / w);
  return {least < 125 ? least : 125, sack_maximum_pieces(sack_max, w)};
}

int32_t std_flats_5dg_package_size(int32_t w) { return w <= 3125 ? 15 : 10; }

// The codes double as rate columns: rate_column_of returns them unchanged for route groups, so 0,
// 1 and 2 have to stay equal to kRateHP, kRateHD and kRateCR.
int density_code(int32_t total) { return total >= 300 ? 0 : total >= 125 ? 1 : 2; }

namespace {

constexpr const char *kDriver = "stdFlats";
constexpr const char *kDriverLog = "stdFlats()";
constexpr const char *kAddGroup = "add_std_flts_group";
constexpr const char *kAddPack = "add_pack";
constexpr const char *kSackCaller = "sack_std_flats()";
constexpr const char *kCrCaller = "sack_std_flats_cr()";
constexpr int32_t kPackageSize = 10;
constexpr int32_t kRoutePackageSize = 10;

// One level: its group builder, its pack builder, what the driver logs when
// either fails.
struct flats_level {
  group_level group;
  pack_level pack;
  const char *group_failure;
  const char *pack_failure;
};

// Row order is the run order, from the finest destination to the mixed one. levels() sacks at the
// pack's level, and the flag closing each group entry picks the automation or the non-automation
// piece list, so it has to agree with the LEVEL_ names beside it.
const flats_level kAutomationLevels[] = {
    {{"group_std_flats_5dgs", kAddGroup, piece_key_kind::five_digit_scheme_flats, split_rule::by_zip5, LEVEL_AUTO_5DG,
      LEVEL_AUTO_5DGS, true},
     {"pack_std_flats_5dgs", kAddPack, pack_key_kind::five_digit_scheme, pack_rule::runs, LEVEL_AUTO_5DG},
     "group_std_flats_5dgs() ERROR:",
     "pack_std_flats_5dgs() ERROR:"},
    {{"group_std_flats_3dgs", kAddGroup, piece_key_kind::three_digit_scheme, split_rule::by_prefix, LEVEL_AUTO_3DG,
      LEVEL_AUTO_3DGS, true},
     {"pack_std_flats_3dgs", kAddPack, pack_key_kind::three_digit_scheme, pack_rule::runs_or_entry_scf, LEVEL_AUTO_3DG},
     "group_std_flats_3dgs() ERROR:",
     "pack_std_flats_3dgs() ERROR:"},
    {{"group_std_flats_adc", kAddGroup, piece_key_kind::adc, split_rule::by_prefix, LEVEL_AUTO_ADC, LEVEL_AUTO_ADC,
      true},
     {"pack_std_flats_adc", kAddPack, pack_key_kind::adc, pack_rule::runs, LEVEL_AUTO_ADC},
     "group_std_flats_adc() ERROR:",
     "pack_std_flats_adc(0) ERROR:"},
    {{"group_std_flats_madc", kAddGroup, piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_AUTO_MADC, LEVEL_AUTO_MADC,
      true},
     {"pack_std_flats_madc", kAddPack, pack_key_kind::adc, pack_rule::one_pack, LEVEL_AUTO_MADC},
     "group_std_flats_madc() ERROR:",
     "pack_std_flats_madc() ERROR:"},
};

const flats_level kPresortLevels[] = {
    {{"group_std_flats_5dgs", kAddGroup, piece_key_kind::five_digit_scheme_flats, split_rule::by_zip5, LEVEL_PRS_5DG,
      LEVEL_PRS_5DGS, false},
     {"pack_std_flats_5dgs", kAddPack, pack_key_kind::five_digit_scheme, pack_rule::runs, LEVEL_PRS_5DG},
     "group_std_flats_5dgs(1) ERROR:",
     "pack_std_flats_5dgs(1) ERROR:"},
    {{"group_std_flats_3dgs", kAddGroup, piece_key_kind::three_digit_scheme, split_rule::by_prefix, LEVEL_PRS_3DG,
      LEVEL_PRS_3DGS, false},
     {"pack_std_flats_3dgs", kAddPack, pack_key_kind::three_digit_scheme, pack_rule::runs_or_entry_scf, LEVEL_PRS_3DG},
     "group_std_flats_3dgs(1) ERROR:",
     "pack_std_flats_3dgs(1) ERROR:"},
    {{"group_std_flats_adc", kAddGroup, piece_key_kind::adc, split_rule::by_prefix, LEVEL_PRS_ADC, LEVEL_PRS_ADC,
      false},
     {"pack_std_flats_adc", kAddPack, pack_key_kind::adc, pack_rule::runs, LEVEL_PRS_ADC},
     "group_std_flats_adc(1) ERROR:",
     "pack_std_flats_adc(1) ERROR:"},
    {{"group_std_flats_madc", kAddGroup, piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_PRS_MADC, LEVEL_PRS_MADC,
      false},
     {"pack_std_flats_madc", kAddPack, pack_key_kind::adc, pack_rule::one_pack, LEVEL_PRS_MADC},
     "group_std_flats_madc(1) ERROR:",
     "pack_std_flats_madc() ERROR:"},
};

std::string number_text(const char *format, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<long long>(value));
  return text;
}

// The rate column of a group's pieces (carrier route: the density code).
int rate_column_of(int level, int density) {
  // A level not listed gives -1, which write() and closed() turn into a BAD LEVEL failure instead
  // of counting pieces in a wrong column. A new level therefore needs a case here before it can be
  // sacked.
  switch (level) {
    case LEVEL_CRD:
    case LEVEL_CR3:
    case LEVEL_CR5: return density;
    case LEVEL_AUTO_5DG:
    case LEVEL_AUTO_5DGS: return kRate5B;
    case LEVEL_AUTO_3DG:
    case LEVEL_AUTO_3DGS: return kRate3B;
    case LEVEL_AUTO_ADC: return kRateAB;
    case LEVEL_AUTO_MADC: return kRateMB;
    case LEVEL_PRS_5DG:
    case LEVEL_PRS_5DGS: return kRate5D;
    case LEVEL_PRS_3DG:
    case LEVEL_PRS_3DGS: return kRate3D;
    case LEVEL_PRS_ADC: return kRateAD;
    case LEVEL_PRS_MADC: return kRateMD;
    default: return -1;
  }
}

// Where the pieces of a rate column end on a report line.
int count_end_column(int column) {
  // Automation and non-automation columns share positions because they are printed under different
  // headings. High Density Plus has no position of its own: it ends at 38 with High Density, and
  // write() marks it with a plus sign. The default serves both mixed ADC columns.
  switch (column) {
    case kRateHP:
    case kRateHD: return 38;
    case kRateCR: return 45;
    case kRate5B:
    case kRate5D: return 52;
    case kRate3B:
    case kRate3D: return 59;
    case kRateAB:
    case kRateAD: return 65;
    default: return 71;
  }
}

page_head flats_head(const std::string &origin, bool presort) {
  report_line heading1;
  heading1.put(0, "Sack").put(6, "Sack Sack").put(17, "Pkg.").put(22, "Package").put(75, "Rng.");
  report_line heading2;
  heading2.put(0, "No.").put(5, "*Lvl.").put(11, "ZIP").put(17, "Lvl.").put(22, "Dest.");
  if (presort) {
    heading2.put(51, "5D").put(58, "3D").put(64, "AD").put(70, "MD");
  } else {
    heading2.put(37, "HD").put(44, "CR").put(51, "5B").put(58, "3B").put(64, "AB").put(70, "MB");
  }
  heading2.put(75, "Total");
  const qrpt_identity identity{nuv_config.PH_NAM, origin, nuv_config.MAILID};
  return qualification_head(identity, presort ? "STD Mail FLTS -- DMM 245.8" : "STD Mail FLTS -- DMM 245.9 / 245.10",
                            heading1.text(), heading2.text());
}

// The sack being written: its texts for the report and its label.
struct open_sack {
  int32_t number = 0;
  char scf = ' ';
  std::string level_text;
  std::string zip_text;
  int label_level = 0;
  const PIECE *label_first = nullptr;
  std::string package_level;        // last package level written
  std::string package_destination;  // first five characters of the last
                                    // destination written
};

// Also the callback target of the two sack fillers: fill_route_sacks reaches route_placed and
// label, fill_level reaches placed and closed. Direct route sacks are filled by sack_routes
// itself. An object serves one run, since counts_ and presort_pages_ are not reset.
class flats_driver : public driver_run {
 public:
  flats_driver(const class_run &run, sack_limits limits) : driver_run(run, kDriver), limits_(limits) {}

  driver_outcome run() {
    driver_outcome outcome;
    if (!set_up(kStandardMinimum, &outcome)) return outcome;
    start();
    char text[96];
    bool ok = true;
    if (nuv_config.CRIS_SORT) {
      std::snprintf(text, sizeof text, "Carrier Route package size = %d", int(kRoutePackageSize));
      NUVLog("Package Detail", text, nullptr);
      ok = group_routes() && sack_routes();
    }
    const int32_t five_digit = std_flats_5dg_package_size(nuv_config.WSP_10000THS);
    if (five_digit == kPackageSize) {
      std::snprintf(text, sizeof text, "5DG/3DG/ADC package size = %d", int(kPackageSize));
    } else {
      std::snprintf(text, sizeof text, "5DG package size = %d -- 3DG/ADC package size = %d", int(five_digit),
                    int(kPackageSize));
    }
    NUVLog("Package Detail", text, nullptr);
    // Each step runs only if the ones before it succeeded. The residual step has to come last, as
    // it collects what the earlier levels and the carrier-route sacks left unplaced.
    ok = ok && levels(kAutomationLevels, five_digit) && sack_residual(true, LEVEL_AUTO_MADC);
    // Must follow all automation work: the first non-automation placement prints the automation
    // totals and changes the page heading for good, so automation pieces written later would be
    // missing from those totals.
    if (ok && data_.pieces.non_auto) {
      std::snprintf(text, sizeof text, "Presort 5DG/3DG/ADC package size = %d", int(kPackageSize));
      NUVLog("Package Detail", text, nullptr);
      ok = levels(kPresortLevels, kPackageSize) && sack_residual(false, LEVEL_PRS_MADC);
    }
    (void)ok;  // a failure is recorded and ends the run in finish()
    return finish();
  }

 private:
  void start() {
    make_writers({kPackageSize, limits_.minimum, limits_.maximum, kShapeFlat}, qrpt_footer_kind::standard);
    // The package minimum follows each group's level, not the sack's: a
    // 3-digit package pulled into a mixed ADC sack keeps its 10.
    engine_->settings.package_minimum = package_minimum_rule::from_mixed_adc_free;
    report_->set_head(flats_head(run_.origin, false));
    lookups_ = flat_sack_lookups(*this, false);  // Standard Mail has no origin mixed ADC sacks
  }

  bool in_entry_scf(const PIECE &piece) const {
    return keys_->is_entry_scf(std::atoi(std::string(piece.zip5, 3).c_str()));
  }

  // ---- carrier route ----

  bool group_routes() {
    std::vector<SORT_GROUP *> made;
    if (!driver_run::group_routes(kRoutePackageSize, kAddGroup, &made)) {
      NUVLogErr(-1, "group_std_flats_cr()", "ERROR: add_std_flts_group()", nullptr);
      return fail("group_std_flats_cr()", "group_std_flats_cr() ERROR:");
    }
    return true;
  }

  bool sack_routes() {
    std::vector<SORT_GROUP *> groups;
    if (engine_->groups().size() == 0) return true;
    if (CollectGroupLevel(*engine_, LEVEL_CRD, &groups) < 0) {
      return fail("sack_std_flats_cr()", "sack_std_flats_cr() ERROR:");
    }
    // Direct sacks.
    for (SORT_GROUP *g : groups) {
      if (g->remaining < limits_.minimum) continue;
      // Taken from the whole group, not from what remains, and kept in the member because label()
      // reads it too. A group of 450 has code 0 in each of its sacks.
      density_ = density_code(g->total);
      // With limits 75 and 200, 450 pieces give 150, 150 and 150. With 75 and 100, 210 pieces give
      // two sacks of 105 marked heavy, since three of 70 would fall below the minimum.
      const route_sack_split split = split_route_sacks(g->remaining, limits_.maximum, limits_.minimum);
      const int32_t first_sack = engine_->container_counter + 1;
      for (int32_t pieces : split.sacks) {
        const int32_t sack = ++engine_->container_counter;
        begin_sack(sack, in_entry_scf(*g->first) ? 'S' : ' ', "CRD", g->first->zip5, LEVEL_CRD, g->first);
        PIECE *first = take_pieces(*g, pieces);
        // Has to go up before write() and label(), which both pass it on as the running total with
        // these pieces included.
        engine_->pieces_placed += pieces;
        if (!write(*g, first, pieces, density_)) return false;
        check_container_fill(kCrCaller, LEVEL_CRD, pieces, limits_.minimum, limits_.maximum, 0, sack);
        if (!label(sack, pieces)) return fail("sack_std_flats_cr()", "sack_std_flats_cr() ERROR:");
      }
      if (split.heavy) {
        char text[64];
        std::snprintf(text, sizeof text, "HEAVY WARNING sacks (%d-%d)", int(first_sack),
                      int(engine_->container_counter));
        NUVLog(kCrCaller, text, nullptr);
      }
    }
    // 5-digit carrier-route sacks, one run per ZIP5.
    if (!for_route_runs(groups, kZip5Size, [&](const std::vector<SORT_GROUP *> &run, int32_t) {
          return sack_route_run(run);
        })) {
      return fail("sack_std_flats_cr()", "sack_std_flats_cr() ERROR:");
    }
    for (SORT_GROUP *g : groups) {
      if (g->remaining > 0) {
        // Left for the residual step (mixed ADC).
        NUVLog(kCrCaller, "WARNING: There should be no 3DG ECR groups", g->first->zip5);
        break;
      }
    }
    return true;
  }

  // The 5-digit carrier-route sacks of one ZIP5's route groups.
  bool sack_route_run(const std::vector<SORT_GROUP *> &run) {
    density_ = 2;
    route_sack_sink sink;
    sink.place = [](void *context, SORT_GROUP &g, int32_t n, bool opened) {
      return static_cast<flats_driver *>(context)->route_placed(g, n, opened);
    };
    sink.close = [](void *context, const SORT_GROUP &g, int32_t pieces) {
      auto *self = static_cast<flats_driver *>(context);
      // Makes the label name the first piece of the group given at close, not of the group that
      // opened the sack.
      self->label_first_ = g.first;
      return self->label(self->sack_.number, pieces);
    };
    sink.context = this;
    return fill_route_sacks(run, limits_.maximum, kRoutePackageSize, 0, sink);
  }

  bool route_placed(SORT_GROUP &g, int32_t n, bool opened) {
    if (opened) {
      const int32_t sack = ++engine_->container_counter;
      begin_sack(sack, in_entry_scf(*g.first) ? 'S' : ' ', "CR5", g.first->zip5, LEVEL_CR5, g.first);
    }
    if (n < kRoutePackageSize) short_bundle_check(n, kRoutePackageSize, sack_.number);
    PIECE *first = take_pieces(g, n);
    engine_->pieces_placed += n;
    return write(g, first, n, density_);
  }

  // ---- levels ----

  template <size_t N>
  bool levels(const flats_level (&list)[N], int32_t five_digit) {
    for (const flats_level &l : list) {
      const bool five = l.group.level == LEVEL_AUTO_5DG || l.group.level == LEVEL_PRS_5DG;
      // The 5-digit size holds only while the groups are built; packs and sacks of the same level
      // are made with 10 again. For w = 2000 that means 15 for automation 5-digit groups, then 10.
      engine_->settings.package_size = five ? five_digit : kPackageSize;
      if (build_groups(*engine_, l.group.automation ? data_.pieces.automation : data_.pieces.nonautomation, l.group,
                       nullptr) < 0) {
        NUVLogErr(-1, l.group.builder, "ERROR: add_std_flts_group()", nullptr);
        return fail(l.group.builder, l.group_failure);
      }
      engine_->settings.package_size = kPackageSize;
      if (build_packs(*engine_, l.pack) < 0) return fail(l.pack.builder, l.pack_failure);
      if (!sack_level(l.pack.level)) return false;
    }
    return true;
  }

  bool sack_level(LEVEL level) {
    // Route pieces packed again at a destination level count as Basic, as
    // in the 5-digit carrier-route sacks.
    density_ = 2;
    container_sink sink;
    sink.place = [](void *context, const PACK &pack, const SORT_GROUP &group, PIECE *first, int32_t count,
                    int32_t container) {
      static_cast<flats_driver *>(context)->placed(pack, group, first, count, container);
    };
    sink.close = [](void *context, const PACK &pack, int32_t container, int32_t count) {
      static_cast<flats_driver *>(context)->closed(pack, container, count);
    };
    sink.context = this;
    fill_tally tally;
    const int result = fill_level(*engine_, level, true, kSackCaller, sink, &tally);
    if (result < 0) return fail("sack_std_flats()", "ERROR: sack_std_flats");
    // The callbacks hand no result back to fill_level, so a failed write or label shows up only
    // here.
    return !failed();
  }

  void placed(const PACK &pack, const SORT_GROUP &group, PIECE *first, int32_t count, int32_t container) {
    if (failed() || first == nullptr) return;
    if (container != sack_.number) open_level_sack(pack, group, *first, container);
    // Overwritten at each placement, so the label of a level sack names the group placed last.
    sack_.label_first = group.first;
    write(group, first, count, density_);
  }

  void open_level_sack(const PACK &pack, const SORT_GROUP &group, const PIECE &first, int32_t container) {
    // The heading comes from the pack's first group even when another group is placed first; the
    // placed group and piece stand in only when the pack has no group or that group no piece.
    const SORT_GROUP &lead = pack.first != nullptr ? *pack.first : group;
    const sack_heading h = level_sack_heading(pack, lead, lead.first != nullptr ? *lead.first : first, lookups_);
    // Mixed ADC sacks never carry the S mark, even when their first piece is for the entry SCF,
    // and write() then leaves their pieces out of the SCF counts.
    const bool scf_level = pack.level != LEVEL_AUTO_MADC && pack.level != LEVEL_PRS_MADC;
    begin_sack(container, scf_level && in_entry_scf(first) ? 'S' : ' ', h.level_text, h.zip_text, h.label_level,
               group.first);
  }

  void closed(const PACK &pack, int32_t container, int32_t count) {
    // A container that placed() did not open has no report line, and a label for it would carry
    // another sack's level and piece.
    if (failed() || container != sack_.number) return;
    if (rate_column_of(pack.level, 0) < 0) {
      char text[32];
      std::snprintf(text, sizeof text, "BAD LEVEL(%d)", int(pack.level));
      NUVLogErr(-1, kSackCaller, text, nullptr);
      fail("sack_std_flats()", "ERROR: sack_std_flats");
      return;
    }
    if (!label(container, count)) fail("sack_std_flats()", "ERROR: sack_std_flats");
  }

  // ---- residual ----

  // The residual step, then one pack of its groups, sacked at `mixed`.
  bool sack_residual(bool automation, LEVEL mixed) {
    bool packed = false;
    if (failed() || !residual_pack(automation, mixed, "add_std_flts_residual", kAddPack, &packed)) return false;
    return !packed || sack_level(mixed);
  }

  // ---- writing ----

  void begin_sack(int32_t number, char scf, std::string level_text, std::string zip_text, int label_level,
                  const PIECE *label_first) {
    // Clearing the whole record also forgets the last package level and destination, so the first
    // line of a new sack prints them again even if they match the sack before.
    sack_ = {};
    sack_.number = number;
    sack_.scf = scf;
    sack_.level_text = std::move(level_text);
    sack_.zip_text = std::move(zip_text);
    sack_.label_level = label_level;
    sack_.label_first = label_first;
    sack_first_line_ = true;
  }

  bool label(int32_t sack, int32_t pieces) {
    container_tag tag;
    // The piece named when a combined route sack closes takes precedence and is cleared after one
    // use, so the next label cannot inherit it.
    tag.first = label_first_ != nullptr ? label_first_ : sack_.label_first;
    label_first_ = nullptr;
    tag.level = sack_.label_level;
    tag.pieces = pieces;
    tag.number = sack;
    tag.running_total = engine_->pieces_placed;
    // True only for route sacks at density 2: a direct sack from a 130-piece group has code 1 and
    // gets false, one from a 90-piece group gets true.
    tag.line_of_travel = is_carrier_route_level(sack_.label_level) && density_ == 2;
    if (tag.first == nullptr || labels_->Sack_FLT_SLBL(tag) != kTagLabelOk) return fail("Sack_FLT_SLBL()");
    return true;
  }

  // One placement: its pieces numbered (UpdList), its report line, its
  // counts.
  bool write(const SORT_GROUP &group, const PIECE *first, int32_t count, int density) {
    const int column = rate_column_of(group.level, density);
    if (column < 0) {
      char text[48];
      std::snprintf(text, sizeof text, "BAD LEVEL(%d)", int(group.level));
      NUVLogErr(-1, kSackCaller, text, nullptr);
      return fail("sack_std_flats()", "ERROR: sack_std_flats");
    }
    writer_->set_line_of_travel(is_carrier_route_level(group.level) && density == 2);
    if (writer_->UpdList(group, first, count, engine_->pieces_placed, sack_.number) != kUpdOk) {
      return fail(writer_->failure());
    }
    // Relies on the numbering of the levels: the non-automation ones start at LEVEL_PRS_5DG and
    // all others have to lie below it.
    const bool presort = group.level >= LEVEL_PRS_5DG;
    if (presort && !presort_pages_) {
      // Happens at most once in a run. The automation pages get their totals and footer before the
      // heading is replaced.
      presort_pages_ = true;
      if (!write_totals(false) || !report_->footer()) return fail("qrpt_footer()");
      report_->set_head(flats_head(run_.origin, true));
      sack_first_line_ = true;
    }
    report_line line;
    if (sack_first_line_) {
      line.put(0, number_text("%lld", sack_.number)).put(5, std::string(1, sack_.scf)).put(6, sack_.level_text);
      line.put(11, sack_.zip_text);
      sack_first_line_ = false;
    }
    const package_heading texts = placement_heading(group, *first, lookups_);
    const std::string &level = texts.level;
    const std::string &destination = texts.destination;
    const std::string &extra = texts.extra;
    if (level != sack_.package_level) {
      line.put(17, level);
      sack_.package_level = level;
    }
    // Only the first five characters are compared but the whole text is printed, so a destination
    // that differs from the last one only after the fifth character is left blank.
    if (destination.substr(0, 5) != sack_.package_destination) {
      line.put(22, destination);
      sack_.package_destination = destination.substr(0, 5);
    }
    if (!extra.empty()) line.put(28, extra);
    line.put_end(count_end_column(column), number_text("%lld", count));
    if (column == kRateHP) line.put(39, "+");
    line.put(73, number_text("%7lld", engine_->pieces_placed));
    if (!report_->line(line.text())) return fail("qrpt()");

    // The column test keeps out groups of mixed ADC level as well; a finer group counts as SCF
    // mail only through the mark of the sack it lies in.
    const bool scf = sack_.scf == 'S' && column != kRateMB && column != kRateMD;
    counts_.add(column, count, scf, std::strncmp(first->zip5, run_.entry_zip.c_str(), kZip5Size) == 0);
    return true;
  }

  bool write_totals(bool presort) {
    if (!report_->line(report_rule())) return fail("qrpt()");
    report_line line;
    int64_t sum = 0;
    if (presort) {
      line.put(0, "NON-AUTOMATION TOTALS");
      const int ends[] = {52, 59, 65, 71};
      for (int c = kRate5D; c <= kRateMD; ++c) {
        line.put_end(ends[c - kRate5D], number_text("%lld", counts_[c]));
        sum += counts_[c];
      }
    } else {
      line.put(0, "AUTOMATION TOTALS   (HD+)");
      // Indexed by the column itself, so kRateHP has to be 0 and the seven columns up to kRateMB
      // consecutive. The non-automation list is shifted by kRate5D instead. High Density Plus has
      // its own place here, at 30.
      const int ends[] = {30, 38, 45, 52, 59, 65, 71};
      for (int c = kRateHP; c <= kRateMB; ++c) {
        line.put_end(ends[c], number_text("%lld", counts_[c]));
        sum += counts_[c];
      }
    }
    line.put_end(79, number_text("%lld", sum));
    // The rule and this line count as the block's two lines.
    if (!report_->line(line.text())) return fail("qrpt()");
    return true;
  }

  bool write_rate_summary() {
    // Row c names rate column c, so the texts have to stay in the order of the rate columns, one
    // for each up to kRateColumns.
    static const char *const kRows[] = {
        "ECR High Density Plus   (HP)", "ECR High Density        (HD)", "ECR Basic               (CR)",
        "Automation 5-Digit      (5B)", "Automation 3-Digit      (3B)", "Automation ADC          (AB)",
        "Automation Mixed ADC    (MB)", "NonAuto Presort 5-Digit (5D)", "NonAuto Presort 3-Digit (3D)",
        "NonAuto Presort ADC     (AD)", "NonAuto Presort Mxd ADC (MD)",
    };
    constexpr int kWidth = 46;
    if (!report_->begin_summary(49)) return fail("qrpt()");
    bool ok = report_->line("") && report_->line("Rate Summary                           Pieces");
    int64_t total = 0;
    for (int c = 0; c < kRateColumns; ++c) {
      report_line row(kWidth);
      row.put(0, kRows[c]).put(37, number_text("% 8lld", counts_[c]));
      ok = ok && report_->line(row.text());
      total += counts_[c];
    }
    report_line rule(kWidth);
    rule.put(37, "--------");
    report_line sum(kWidth);
    sum.put(0, "Total").put(37, number_text("% 8lld", total));
    ok = ok && report_->line(rule.text()) && report_->line(sum.text()) && report_->footer();
    if (!ok) return fail("qrpt_footer()");
    return true;
  }

  driver_outcome finish() {
    // write_totals gets the kind still open on the page: non-automation if any such piece was
    // written, otherwise automation. The chain stops at the first step that returns false, so
    // finish_standard runs only after reconcile() has succeeded.
    if (!failed() && write_totals(presort_pages_) && write_rate_summary() && reconcile()) {
      (void)finish_standard(counts_, int32_t(engine_->container_counter), "Sack_FLT_SLBL()");
    }
    return outcome();
  }

  sack_limits limits_;
  rate_counts counts_;
  sack_text_lookups lookups_;
  open_sack sack_;
  bool sack_first_line_ = false;
  const PIECE *label_first_ = nullptr;  // the label's piece when the builder names it
  // Read by both write() and label(). sack_routes sets it for each direct group; the ZIP5 runs and
  // the level sacks set 2 again before they start, or their route pieces would count at the last
  // direct group's rate.
  int density_ = 2;
  bool presort_pages_ = false;
};

}  // namespace

driver_outcome stdFlats(const class_run &run) {
  // Has to come before the limits are worked out: a SACK_MAX of 35 is raised to 40, and with w =
  // 2000 the maximum is then 200 pieces, not 175.
  raise_sack_max(nuv_config);
  const sack_limits limits = sack_limits_of(nuv_config.SACK_MAX, nuv_config.WSP_10000THS);
  if (!log_sack_limits(limits, kDriverLog)) {
    driver_outcome outcome;
    outcome.failure = "stdFlats.sack_limits()";
    return outcome;
  }
  flats_driver driver(run, limits);
  return driver.run();
}
