/*
 * Turns sack weights into piece limits, splits or fills carrier-route sacks, and words the
 * headings for sacks and placements. The weight limit is raised first, then converted to pieces,
 * then checked by log_sack_limits(). Filling moves no pieces itself: bundle_fit() decides how many
 * go in, and the caller's sink places them and closes the sack. The headings draw their ADC and
 * mixed labels from one sack_text_lookups made per run.
 */
#include "presort/flat_sacks.h"

#include <cstdio>
#include <cstdlib>

#include "common/log.h"
#include "presort/core/container_fill.h"

// Call this before sack_maximum_pieces(), which takes the raised value. A second call finds 40,
// returns false and logs nothing.
bool raise_sack_max(nuv_config_record &config) {
  if (config.SACK_MAX >= 40) return false;
  config.SACK_MAX = 40;
  NUVLog("WARNING: Sack maximum weight must be at least 40 pounds.", "Sack maximum set to 40 pounds.", nullptr);
  return true;
}

// At 40 pounds and w = 625, a sack holds 400000 / 625 = 640 pieces. The product is made in 64 bits
// so that it cannot overflow. A result of 0 is then refused by log_sack_limits().
int32_t sack_maximum_pieces(int32_t sack_max, int32_t w) {
  return w > 0 ? int32_t(int64_t(sack_max) * 10000 / w) : 0;
}

bool log_sack_limits(const sack_limits &limits, const char *driver_log) {
  char text[96];
  if (limits.minimum <= 0 || limits.maximum <= 0) {
    std::snprintf(text, sizeof text, "sack min/max(%d/%d)", int(limits.minimum), int(limits.maximum));
    NUVLogErr(-1, "sack_limits()", "ERROR: Sack limits must be greater than zero.", text);
    NUVLogErr(0, driver_log, "sack_limits() ERROR:", nullptr);
    return false;
  }
  std::snprintf(text, sizeof text, "minimum %d (unless SCF) -- maximum %d", int(limits.minimum), int(limits.maximum));
  NUVLog("Sack Detail", text, nullptr);
  return true;
}

// With d = 65, m = 30 and n = 25, three sacks of 22 would leave 21 in the last, below the minimum.
// Two sacks give 33 and 32, and heavy is set because 33 exceeds m.
route_sack_split split_route_sacks(int32_t d, int32_t m, int32_t n) {
  route_sack_split split;
  if (d <= 0) return split;
  if (m <= 0 || d <= m) {
    split.sacks.push_back(d);
    return split;
  }
  int32_t f = d / m + (d % m != 0 ? 1 : 0);
  auto per_sack = [d](int32_t sacks) { return d / sacks + (d % sacks != 0 ? 1 : 0); };
  int32_t p = per_sack(f);
  // Rounding p up can use up all pieces before the last sack: 16 over 5 sacks is 4 each, leaving
  // 0. The loop ends at one sack at the latest, which takes all d pieces.
  while (f > 1 && (d - p * (f - 1) < n || d - p * (f - 1) <= 0)) {
    --f;
    p = per_sack(f);
    split.heavy = true;
  }
  for (int32_t i = 1; i < f; ++i) split.sacks.push_back(p);
  split.sacks.push_back(d - p * (f - 1));
  return split;
}

// The sink's place must lower g.remaining and advance the current piece; this loop only reads them
// and would not end otherwise.
bool fill_route_sacks(const std::vector<SORT_GROUP *> &run, int32_t maximum, int32_t package, int32_t minimum,
                      const route_sack_sink &sink) {
  int32_t s = 0;
  for (const SORT_GROUP *g : run) s += g->remaining;
  int32_t in_sack = 0;
  int32_t room = 0;
  auto close = [&](const SORT_GROUP &g) {
    if (in_sack == 0) return true;
    const bool ok = sink.close(sink.context, g, in_sack);
    in_sack = 0;
    return ok;
  };
  for (SORT_GROUP *group : run) {
    SORT_GROUP &g = *group;
    while (g.remaining > 0) {
      // Room is renewed only for an empty sack, so one sack can go on filling across several
      // groups.
      if (in_sack == 0) room = maximum;
      int32_t state = in_sack;
      const bundle_request request{false, true, s, s, g.remaining, room, package, minimum, in_sack};
      const int32_t n = bundle_fit(&state, request);
      const bool was_empty = in_sack == 0;
      if (n > 0) {
        if (!sink.place(sink.context, g, n, was_empty)) return false;
        room -= n;
        in_sack += n;
        s -= n;
        // The sack stays open while it has room and bundle_fit() says go on. Otherwise it is
        // closed, and the same group is tried again with an empty sack.
        if (room > 0 && state == kBundleGoOn) continue;
      }
      if (!close(g)) return false;
      // Progress: nothing fits an empty sack, or bundle_fit stops here.
      if ((n == 0 && was_empty) || state == kBundleStop) break;
    }
  }
  return run.empty() || close(*run.front());
}

namespace {

std::string number_text(const char *format, long long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// The result holds pointers into the run's data, so it must not outlive the run.
sack_text_lookups flat_sack_lookups(driver_run &run, bool origin_mixed) {
  sack_text_lookups l;
  l.tables = &run.data().tables;
  l.columns = &run.data().columns;
  if (origin_mixed) l.origin_mixed_label = run.keys().origin_code();
  l.mixed_label = destination_of(*l.tables, *l.columns, destination_level::mixed_flats, run.run().entry_zip).code_text;
  if (l.mixed_label.empty()) l.mixed_label = run.keys().origin_mixed_code();
  return l;
}

std::string sack_text_lookups::adc_label(const PIECE &piece) const {
  return destination_of(*tables, *columns, destination_level::adc, piece.zip5).code_text;
}

// A pack key of 0 or more marks a scheme, and its label level is one above the pack level, such as
// 4 for 3.
sack_heading level_sack_heading(const PACK &pack, const SORT_GROUP &lead, const PIECE &lead_piece,
                                const sack_text_lookups &lookups) {
  sack_heading h;
  h.label_level = pack.level;
  switch (pack.level) {
    case LEVEL_AUTO_5DG:
    case LEVEL_PRS_5DG:
      if (lead.pack_key < 0) {
        h.level_text = "5DG";
        h.zip_text = lead_piece.zip5;
      } else {
        h.level_text = "5DGS";
        h.zip_text = number_text("%05lld", lead.pack_key);
        h.label_level = pack.level + 1;
      }
      break;
    case LEVEL_AUTO_3DG:
    case LEVEL_PRS_3DG:
      // A scheme (or SCF) pack key names the sack's destination: the pack
      // may lead with a finer package of another prefix of the scheme.
      if (lead.pack_key >= 0) {
        h.level_text = "3DGS";
        // Padding to five digits comes before the cut, so key 1000 becomes "01000" and then "010".
        h.zip_text = number_text("%05lld", lead.pack_key).substr(0, 3);
        h.label_level = pack.level + 1;
      } else {
        h.level_text = "3DG";
        h.zip_text = std::string(lead_piece.zip5, 3);
      }
      break;
    case LEVEL_AUTO_ADC:
    case LEVEL_PRS_ADC:
      h.level_text = "ADC";
      h.zip_text = lookups.adc_label(lead_piece);
      break;
    case LEVEL_AUTO_OMX:
    case LEVEL_PRS_OMX:
      h.level_text = "OMX";
      h.zip_text = lookups.origin_mixed_label;
      break;
    default:
      h.level_text = "MADC";
      h.zip_text = lookups.mixed_label;
      break;
  }
  return h;
}

// Scheme texts come from the key of the group's first piece, with its sign dropped, while the
// extra text comes from the placement's own first piece. A 3-digit scheme key of 62700 gives
// "627".
package_heading placement_heading(const SORT_GROUP &group, const PIECE &first, const sack_text_lookups &lookups) {
  package_heading h;
  const std::string prefix(first.zip5, 3);
  switch (group.level) {
    case LEVEL_CRD:
    case LEVEL_CR3:
    case LEVEL_CR5:
      h.level = "CR";
      h.destination = first.route;
      break;
    case LEVEL_AUTO_5DG:
    case LEVEL_PRS_5DG:
      h.level = "5DG";
      h.destination = first.zip5;
      break;
    case LEVEL_AUTO_5DGS:
    case LEVEL_PRS_5DGS:
      h.level = "5DGS";
      h.destination = number_text("%05lld", std::llabs(group.first->key));
      h.extra = first.zip5;
      break;
    case LEVEL_AUTO_3DG:
    case LEVEL_PRS_3DG:
      h.level = "3DG";
      h.destination = prefix;
      break;
    case LEVEL_AUTO_3DGS:
    case LEVEL_PRS_3DGS:
      h.level = "3DGS";
      h.destination = number_text("%03lld", std::llabs(group.first->key) / 100);
      h.extra = prefix;
      break;
    case LEVEL_AUTO_ADC:
    case LEVEL_PRS_ADC:
      h.level = "ADC";
      h.destination = lookups.adc_label(first);
      h.extra = prefix;
      break;
    case LEVEL_AUTO_OMX:
    case LEVEL_PRS_OMX:
      h.level = "OMX";
      h.destination = lookups.adc_label(first);
      break;
    default:
      h.level = "MADC";
      h.destination = lookups.mixed_label;
      h.extra = lookups.adc_label(first);
      break;
  }
  return h;
}
