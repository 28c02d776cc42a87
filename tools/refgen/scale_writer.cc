/*
 * Builds the output files of a universe from states handed in one by one. The calls run open,
 * add_state for each state, then finish: open makes the load folder and starts the truth,
 * add_state writes a state's files and folds the rest into the members, and finish turns those
 * members into the national files and closes the truth. A step that fails ends its call at once
 * with error set, and files already written stay.
 */
#include "tools/refgen/scale_writer.h"

#include <algorithm>
#include <filesystem>

#include "tools/refgen/amsii_writer.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/ews_writer.h"
#include "tools/refgen/lacs_files.h"
#include "tools/refgen/suitelink_files.h"
#include "tools/refgen/zip4_files.h"

// national_ is initialised first: the DPV and RDI builders keep pointers
// into its states.
scale_writer::scale_writer(const universe& frame, const std::string& out_dir, const std::string& version,
                           bool gzip_truth)
    : national_(frame),
      out_(out_dir),
      version_(version),
      gzip_truth_(gzip_truth),
      rows_(frame.suffixes, frame.unit_designators, version),
      dpv_(national_),
      rdi_(national_) {}

void scale_writer::step_done(const std::string& step) {
  const auto now = std::chrono::steady_clock::now();
  const double s = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // Looked up by name, so a step that recurs with each state adds to its one entry and seconds_
  // keeps first-run order.
  const auto it = std::find_if(seconds_.begin(), seconds_.end(), [&](const auto& p) { return p.first == step; });
  if (it == seconds_.end()) {
    seconds_.emplace_back(step, s);
  } else {
    it->second += s;
  }
}

bool scale_writer::open(std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(out_ + "/load", ec);
  if (ec) {
    error = "cannot create " + out_ + "/load: " + ec.message();
    return false;
  }
  return truth_.open(out_, gzip_truth_, error);
}

bool scale_writer::add_state(scale_state&& s, std::string& error) {
  // Restarts the clock, so the time the caller spent making this state is not charged to
  // state_rows.
  last_ = std::chrono::steady_clock::now();
  const std::string where = "states[" + std::to_string(states_++) + "]";
  amsii_rows rows;
  if (!rows_.add_state(s.st, where, rows, error)) return false;
  step_done("state_rows");
  universe_data_files zip4;
  // Runs before write_load_files because it puts the ZIP+4 offsets into rows; in the other order
  // the load files would lack them.
  if (!add_zip4_state_file(s.st, where, version_, rows, zip4.files, error) ||
      !add_elot_routes(s.st, where, elot_, error) || !write_data_files(zip4, out_, error)) {
    return false;
  }
  step_done("state_zip4_elot");
  if (!write_load_files(rows, out_ + "/load", error, &loads_)) return false;
  step_done("state_load_files");
  if (!truth_.append(s.truth, error)) return false;
  step_done("state_truth");
  if (!dpv_.add_points(s.points, error) || !rdi_.add(s.rdi, error)) return false;
  step_done("state_dpv_rdi");
  // Must come before the reset below, which empties the caller's state to give its memory back.
  join_state(s, national_, summary_);
  s = scale_state{};
  step_done("state_free");
  return true;
}

bool scale_writer::finish(std::string& error) {
  last_ = std::chrono::steady_clock::now();
  amsii_rows rows;
  if (!rows_.add_national(national_, rows, error) || !write_load_files(rows, out_ + "/load", error, &loads_)) {
    return false;
  }
  step_done("national_load_files");
  universe_data_files files;
  files.writers.push_back(dpv_.writer());
  files.writers.push_back(rdi_.writer());
  if (!add_elot_section_files(elot_, version_, files.files, error) ||
      !add_suitelink_files(national_, files.writers, error) || !add_lacs_files(national_, files.writers, error) ||
      !write_data_files(files, out_, error) || !write_ews_file(national_, out_ + "/USPS.EWS", error)) {
    return false;
  }
  step_done("national_data_files");
  if (!truth_.close(error)) return false;
  step_done("national_truth");
  return true;
}
