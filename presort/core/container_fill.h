// Filling containers (trays or sacks) from the packs of one level: how many
// pieces of each package go into the current container (bundle_fit), the
// container and bundle checks that log what is light, heavy or short, and
// the filling loop the container builders share.
//
// Log lines (NUVLog without a title; the caller's name is the detail line):
//   check_container_fill, count below the minimum:
//     "SCF Light Container OK - "   SCF flag set and level 5 or 14
//     "MXD Light Container OK - "   levels 10, 11, 19 and 20
//     "ERROR Light Container"       otherwise
//   count above the maximum: "ERROR Heavy Container"
//   each followed by " container=%d cnt=%d min=%d max=%d scf=%d".
//   short_bundle_check: "ERROR Short Bundle" " container=%d cnt=%d min=%d".
//   log_small_bundle: "*** ERROR *** small-bundle=%d sack=%d", then the line
//     "tray  group_level=%d  tray_level=%d  bundle_minimum=%d  container_minimum=%d"
//     ("tray.while" in place of "tray" inside the filling loop). A builder
//     with its own name (container_sink::builder) writes "tray=%d" and its
//     name ("BUILDER", "BUILDER.while") in their place.
//
// Thread-safety: as the engine, one run on one thread.
#pragma once

#include <cstdint>

#include "presort/core/grouping_engine.h"

// bundle_fit's state: what the builder does after placing the result.
enum bundle_state : int {
  kBundleStop = -1,   // stop filling from this pack; its remaining pieces stay unplaced
  kBundleGoOn = 0,    // place the result and go on in this container
  kBundleClose = 1,   // place the result, then close this container and open the next
};

// What bundle_fit decides on. Counts are pieces.
struct bundle_request {
  bool first_class = false;    // class code 0
  bool sack = false;           // sack mode (else tray mode)
  int32_t pack_left = 0;       // pieces of the pack not yet placed
  int32_t package_left = 0;    // remaining pieces of the consecutive groups of the pack sharing this group's number
  int32_t group = 0;           // remaining pieces of this group
  int32_t room = 0;            // room left in the container
  int32_t bundle_minimum = 0;
  int32_t container_minimum = 0;
  int32_t in_container = 0;    // pieces already in the container
};

// How many pieces of the group to place now (0 to group). *state holds on
// entry the pieces of the current package already in this container, and
// on return a bundle_state. A package of fewer than twice the bundle
// minimum is never split between two containers. Logs "DOES THIS
// HAPPEN???" when a reserve for the next container cannot be kept.
[[nodiscard]] int32_t bundle_fit(int32_t* state, const bundle_request& request);

// Logs a container whose count is outside minimum..maximum (lines above).
// Returns 1 when it logged, else 0.
int check_container_fill(const char* caller, int level, int32_t count, int32_t minimum, int32_t maximum, int scf,
                         int32_t container);

// Logs a package part of count pieces (not 0) below the package minimum.
// Returns 1 when it logged, else 0.
int short_bundle_check(int32_t count, int32_t minimum, int32_t container);

// The pieces still left of the package (the consecutive groups of the
// pack that share the group's number) that `group` belongs to; 0 when the
// group is not one of the pack's.
int64_t package_pieces_left(const grouping_engine& engine, const PACK& pack, const SORT_GROUP& group);

// Logs, for the tray builders, a package that ends in a container with
// fewer pieces than the package size.
// `builder` null gives the First-Class texts ("sack=", "tray").
void log_small_bundle(bool in_filling_loop, int32_t small_bundle, int32_t sack, int group_level, int tray_level,
                      int32_t bundle_minimum, int32_t container_minimum, const char* builder = nullptr);

// Where filling puts the pieces; every function may be null.
struct container_sink {
  // `count` pieces of `group`, from `first` on through the next links,
  // go into container number `container`.
  void (*place)(void* context, const PACK& pack, const SORT_GROUP& group, PIECE* first, int32_t count,
                int32_t container) = nullptr;
  // The container is closed with `count` pieces.
  void (*close)(void* context, const PACK& pack, int32_t container, int32_t count) = nullptr;
  void* context = nullptr;
  // The room of a new container about to take pieces of `group`, when
  // `destination_left` pieces are left for its destination in the pack
  // (a builder whose container size depends on them); null: the container
  // maximum.
  int32_t (*room)(void* context, const PACK& pack, const SORT_GROUP& group, int32_t destination_left) = nullptr;
  // The tray builder named in the small-package log; null: "tray".
  const char* builder = nullptr;
  // False: closed containers get no check_container_fill (a level whose
  // last container takes what is left, whatever its count).
  bool fill_check = true;
};

// What filling one level did.
struct fill_tally {
  int64_t pieces = 0;      // pieces the level's packs held (CollectContainerLevel)
  int64_t placed = 0;      // of those, pieces placed in containers
  int64_t unplaced = 0;    // of those, pieces left in their groups
  int32_t containers = 0;  // containers closed
};

// Fills containers from every pack of `level`, in pack order and, in a
// pack, in group order. A new container has the container maximum as its
// room; the minimum bundle_fit works to is 0 for a 3-digit pack with the
// SCF flag and for the mixed levels, else the container minimum; the
// bundle minimum is the package size, 0 for the groups the engine's
// package_minimum rule frees (grouping_engine.h). Each
// closed container is checked with check_container_fill (against the
// engine's container minimum; not when the sink turns it off) and every
// package part in it with short_bundle_check. bundle_fit judges every split against the package;
// `sack` says the containers are sacks, whose builders log their own small
// packages (for trays the small-package log is written here). Returns the
// number of containers closed, or a
// grouping_result of the collection; tally.pieces == placed + unplaced.
[[nodiscard]] int fill_level(grouping_engine& engine, LEVEL level, bool sack, const char* caller,
                             const container_sink& sink, fill_tally* tally);
