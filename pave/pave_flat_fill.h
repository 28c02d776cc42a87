// The filling of flats containers of one LEVEL from its packs, shared by
// the First-Class flat trays and the Standard Mail and Periodicals sacks of
// a PAVE run. A container is filled from the groups of one PACK in order:
// space_place (pave_fcm.h) decides how many pieces of the current group go
// in now, and a container is closed when its space is used up, when
// space_place asks for it, and after the pack's last group.
//
// What differs by container kind is given by the derived builder: the
// package and container minimums, the SCF flag, the small-bundle check, the
// line and count of a placement, and the closing of a container (its
// number, fill check and tag label).
//
// A group of which nothing fits an empty container stays unplaced (for the
// residual step), so no destination is tried without end.
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pave/pave_groups.h"

namespace pave {

class flat_fill {
 public:
  // `name`: the builder as the log names it ("Tray_FCM_FLTS"); `container`:
  // "tray" or "sack" in the small-bundle detail line.
  flat_fill(level_run& lr, LEVEL level, const char* name, const char* container);
  virtual ~flat_fill() = default;
  flat_fill(const flat_fill&) = delete;
  flat_fill& operator=(const flat_fill&) = delete;

  // Fills the containers of every pack of the level. 0, or a tray_result
  // (pave_fcm.h).
  [[nodiscard]] int make();

 protected:
  // Called once with the number of packs collected; false: the builder does
  // not serve the level (kTrayNotCollected).
  virtual bool prepare(int packs) { return packs >= 0; }
  // A new pack: its first group is lead.
  virtual void begin_pack(const PACK& pack, const SORT_GROUP& lead) = 0;
  virtual int32_t bundle_minimum(const SORT_GROUP& g) const = 0;
  virtual char flag(const SORT_GROUP& g) const = 0;
  virtual int32_t container_minimum(const SORT_GROUP& g, char flag) const = 0;
  // The small-bundle check of `bundle` pieces of a package of group number
  // `group_number`; not 0 when it logged a small bundle.
  virtual int small_bundle(int32_t group_number, int32_t bundle) = 0;
  // The line, counts and sequence of n pieces of g just placed (the running
  // total already holds them). 0 or a tray_result.
  virtual int placed(SORT_GROUP& g, int32_t n, char flag) = 0;
  // Closes the current container of `pieces` pieces of pack, labelled by
  // g's first piece; false when its label failed.
  virtual bool close(const PACK& pack, const SORT_GROUP& g, int32_t pieces) = 0;

  level_run& lr_;
  pave_run& run_;
  const LEVEL level_;  // the container level

 private:
  int fill(const PACK& pack);
  void log_small_bundle(bool in_loop, const SORT_GROUP& g, int32_t bundle_minimum, int32_t container_minimum) const;

  const char* name_;
  const char* container_;
  std::string location_;
  int32_t in_container_ = 0;
  int32_t last_group_ = -1;  // for the whole level
  int32_t bundle_ = 0;
  int32_t group_pending_ = 0;
};

}  // namespace pave
