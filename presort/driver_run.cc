/*
 * Carries a class driver from its loaded data to a reported outcome. set_up fills data_ and the
 * automation count, make_writers builds the keys, engine and writers from them, the grouping,
 * packing and residual steps work on that engine, and reconcile, finish_standard and outcome close
 * the run. The order matters, since the later steps use objects that make_writers creates. Of the
 * errors passed to fail(), the first stays in failure_ and decides what outcome() returns.
 */
#include "presort/driver_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/label_texts.h"
#include "presort/core/pwiz_3602.h"
#include "presort/core/residual_groups.h"
#include "presort/core/route_groups.h"

PIECE* take_pieces(SORT_GROUP& g, int32_t n) {
  PIECE* first = g.current;
  // The walk ends at g.last without following its next. With five pieces left, n = 3 returns the
  // first, leaves current on the fourth and remaining at 2. The count drops by n even when the
  // walk ends early, so n must not exceed remaining.
  for (int32_t k = 0; k < n && g.current != nullptr; ++k) {
    g.current = g.current == g.last ? nullptr : g.current->next;
  }
  g.remaining -= n;
  return first;
}

bool driver_run::fail(const std::string& step, const char* text) {
  // Later failures are neither stored nor logged here, so the outcome names the step that broke
  // first.
  if (failure_.empty()) {
    failure_ = std::string(driver_) + "." + step;
    NUVLogErr(-1, (std::string(driver_) + "()").c_str(), text != nullptr ? text : ("ERROR: " + step).c_str(),
              nullptr);
  }
  return false;
}

bool driver_run::group(const group_level& level, const char* text) {
  // Only a negative result is an error; zero passes.
  if (build_groups(*engine_, level.automation ? data_.pieces.automation : data_.pieces.nonautomation, level,
                   nullptr) < 0) {
    return fail(level.builder, text);
  }
  return true;
}

bool driver_run::pack(const pack_level& level, const char* text) {
  if (build_packs(*engine_, level) < 0) return fail(level.builder, text);
  return true;
}

bool driver_run::set_up(int64_t minimum, driver_outcome* outcome, const zone_table* zones) {
  if (!class_setup(run_, data_, &automation_, outcome, zones)) return false;
  // With a minimum of 200, 199 pieces end here and 200 go on. failure_ stays empty, so the caller
  // must return *outcome as set here, not outcome().
  if (automation_ < minimum) {
    outcome->end = driver_end::insufficient;
    outcome->pieces_read = automation_;
    outcome->minimum = minimum;
    return false;
  }
  return true;
}

void driver_run::make_writers(const driver_limits& limits, qrpt_footer_kind footer) {
  engine_settings settings;
  settings.package_size = limits.package_size;
  settings.container_minimum = limits.container_minimum;
  settings.container_maximum = limits.container_maximum;
  settings.class_code = run_.cls;
  settings.shape = limits.shape;
  std::snprintf(settings.entry_zip, sizeof settings.entry_zip, "%s", run_.entry_zip.c_str());
  const bool flats = limits.shape == kShapeFlat;
  // The keys come first: the engine takes its key functions from them and the list writer its
  // codes.
  keys_ = std::make_unique<labeling_keys>(data_.tables, data_.columns, data_.entry.code, run_.entry_zip, flats);
  engine_ = std::make_unique<grouping_engine>(kPresortPolicy, keys_->keys(), settings);
  presorted_list_settings output = run_.output;
  output.codes = keys_->oel_codes();
  writer_ = std::make_unique<presorted_list_writer>(output, presorted_list_options_of(nuv_config));
  tag_label_run labels;
  labels.labels = run_.labels;
  labels.class_code = run_.cls;
  labels.origin = run_.origin;
  labels.lookups = labeling_label_lookups(data_.tables, data_.columns, run_.entry_zip, flats);
  labels_ = std::make_unique<tag_label_writer>(std::move(labels));
  report_ = std::make_unique<qualification_report>(run_.report, footer);
}

bool driver_run::group_routes(int32_t package, const char* add_routine, std::vector<SORT_GROUP*>* made) {
  return build_route_groups(*engine_, ungrouped_pieces(data_.pieces.automation), package, add_routine, made);
}

bool driver_run::residual_pack(bool automation, LEVEL mixed_level, const char* builder, const char* add_pack,
                               bool* packed) {
  *packed = false;
  std::vector<SORT_GROUP*> made;
  if (!residual(automation, mixed_level, builder, &made)) return false;
  if (made.empty()) return true;
  // Summed in 64 bits because add_pack takes a 32-bit count; a larger total fails before the cast
  // can cut it.
  int64_t sum = 0;
  for (const SORT_GROUP* g : made) sum += g->remaining;
  if (sum > INT32_MAX || engine_->add_pack(add_pack, made, int32_t(sum), mixed_level, 0) == nullptr) {
    return fail("residual()");
  }
  *packed = true;
  return true;
}

bool driver_run::residual(bool automation, LEVEL mixed_level, const char* builder, std::vector<SORT_GROUP*>* made) {
  if (!make_residual_groups(*engine_, automation ? data_.pieces.automation : data_.pieces.nonautomation, automation,
                            mixed_level, builder, made)) {
    return fail("residual()");
  }
  return true;
}

bool driver_run::reconcile(int64_t also, const char* also_name) {
  const presort_pieces& p = data_.pieces;
  const int64_t presorted = writer_->pieces_written();
  char text[200];
  std::snprintf(text, sizeof text, "records=%" PRId64 " presorted=%" PRId64 " rejected=%" PRId64, p.records, presorted,
                p.rejected);
  NUVLog("Reconcile", text, nullptr);
  const int64_t read = p.automation_count + p.nonautomation_count;
  // For example, 1000 records with 10 rejected need 990 written, 990 placed and 990 read, say 700
  // automation and 290 not. A negative also skips the last comparison.
  if (p.records != presorted + p.rejected || presorted != read || engine_->pieces_placed != read ||
      (also >= 0 && also != read)) {
    std::snprintf(text, sizeof text, "pieces read=%" PRId64 " placed=%" PRId64 " written=%" PRId64 " %s%s%" PRId64,
                  read, engine_->pieces_placed, presorted, also_name, also >= 0 ? "=" : "", also >= 0 ? also : 0);
    NUVLogErr(-1, "Reconcile()", "ERROR: pieces do not add up", text);
    return fail("Reconcile()");
  }
  return true;
}

bool driver_run::flush(std::FILE* file, const char* step) {
  // ferror also catches a write that failed earlier, even if this flush succeeds.
  if (file == nullptr || std::fflush(file) != 0 || std::ferror(file) != 0) {
    NUVLogErr(errno, (std::string(driver_) + "()").c_str(), step, std::strerror(errno));
    return fail(step);
  }
  return true;
}

bool driver_run::finish_standard(const rate_counts& counts, int32_t sacks, const char* label_step) {
  // The list must finish before the statement is written; the flushes then stop at the first
  // failure.
  if (writer_->finish() != kUpdOk) return fail(writer_->failure());
  const pwiz_3602_input statement{nuv_config, counts, labels_->trays(), sacks, run_.entry_zip, data_.pieces.non_auto};
  if (!pwiz_3602(run_.pwiz, statement)) return fail("pwiz_3602()");
  return flush(run_.labels, label_step) && flush(run_.report, "qrpt_footer()") && flush(run_.pwiz, "pwiz_3602()");
}

driver_outcome driver_run::outcome() const {
  driver_outcome o;
  o.pieces_read = automation_;
  // The engine's counts are reported only for a run without a failure.
  if (failed()) {
    o.end = driver_end::failed;
    o.failure = failure_;
  } else {
    o.end = driver_end::complete;
    o.containers = engine_->container_counter;
    o.pieces_placed = engine_->pieces_placed;
  }
  return o;
}
