/*
 * Checks a mail piece in the order weight, height, length, tray count, thickness, appending lines
 * to the report and adding up the errors. The helpers take the settings by reference and store
 * defaults in them, so later checks work on filled-in values; the flat size test and the letter
 * thickness minimum depend on this order. plan_settings_of and apply_plan_settings copy the
 * settings out of and into the configuration, and a change made by PresortPlan reaches the
 * configuration only when it is applied.
 */
#include "presort/core/presort_plan.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int32_t kDefaultWeight = 625;
constexpr int32_t kLetterMaxWeight = 2188;
constexpr float kLetterMaxHeight = 6.125f;
constexpr float kLetterMaxLength = 11.5f;
constexpr float kLetterMaxThickness = 0.25f;
constexpr float kCardMaxHeight = 4.25f;
constexpr float kCardMaxLength = 6.0f;

enum class piece_shape { card, letter, flat };

// One dimension's limits for one shape.
struct dimension_limits {
  float fallback;  // used when not configured; 0: no check when not configured
  // Kept as float like the settings: 0.009f widened to double is slightly below 0.009, so a double
  // limit would reject a piece exactly at the minimum.
  float minimum;
  float maximum;
};

// Declared apart from its definition because GCC takes the attribute in this place only on a
// declaration; 2 and 3 are the positions of the format and of its first argument.
void add(std::string* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string* report, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *report += line;
}

const char* shape_name(piece_shape shape) {
  return shape == piece_shape::card ? "card" : shape == piece_shape::letter ? "letter" : "flat";
}

// The unspecified / OK / less than / greater than lines of one dimension.
// Returns the errors found.
int check_dimension(std::string* report, const char* what, piece_shape shape, const dimension_limits& limits,
                    float& value) {
  if (value <= 0) {
    if (limits.fallback <= 0) return 0;
    value = limits.fallback;
    add(report, "WARNING: unspecified %s set to %1.4f inches\n", what, double(value));
    return 0;
  }
  if (value < limits.minimum) {
    add(report, "ERROR: %s %1.4f less than %s minimum %1.4f inches\n", what, double(value), shape_name(shape),
        double(limits.minimum));
    return 1;
  }
  if (value > limits.maximum) {
    add(report, "ERROR: %s %1.4f greater than %s maximum %1.4f inches\n", what, double(value), shape_name(shape),
        double(limits.maximum));
    return 1;
  }
  add(report, "%s %1.4f inches is OK\n", what, double(value));
  return 0;
}

int check_weight(std::string* report, piece_shape shape, int32_t maximum, const char* maximum_text, int32_t& weight) {
  if (shape == piece_shape::card) return 0;
  if (weight <= 0) {
    weight = kDefaultWeight;
    add(report, shape == piece_shape::letter ? "WARNING: unspecified weight set to 0.0625 lbs. / 1,0 oz, \n"
                                             : "WARNING: unspecified weight set to 0.0625 lbs. / 1,0 oz,\n");
    return 0;
  }
  if (weight > maximum) {
    // Splits the weight into pounds and four zero-padded decimals without floating point: 2189
    // prints as 0.2189, 10000 as 1.0000.
    add(report, "ERROR: weight %d.%04d lbs. greater than %s\n", weight / 10000, weight % 10000, maximum_text);
    // The ERROR line counts 1 and the fatal error 100, together 101. The weight itself stays
    // unchanged for the later Standard Mail test.
    return 1 + kPresortPlanFatal;
  }
  // Flats report an accepted weight in the same words as letters.
  add(report, "weight %d.%04d lbs. is OK\n", weight / 10000, weight % 10000);
  return 0;
}

// Pieces per 2-foot tray of letters and cards. A thickness of 0 or below is
// not configured: nothing is divided by it.
int check_letter_tray(std::string* report, float thickness, int32_t& per_tray) {
  if (thickness <= 0) {
    if (per_tray > 0) {
      add(report, "pcs per 2-ft tray %d is OK\n", per_tray);
      return 0;
    }
    add(report, "ERROR: PER_TRAY is neither specified nor can it be calculated\n");
    return 1 + kPresortPlanFatal;
  }
  const double t = thickness;
  // With t = 0.009 this is 0.5 + 21 / 0.009 = 2333.83, cut to 2333.
  const int32_t calculated = int32_t((0.5 * t + 21) / t);
  // The ends of the accepted window are cut to integers too: for 2333 they are 2239 and 2426, so
  // 2300 is accepted, while 2200 warns but is still used.
  if (per_tray <= 0) {
    per_tray = calculated;
    add(report, "WARNING: unspecified pcs per 2-ft tray set to %d\n", per_tray);
  } else if (per_tray >= int32_t(calculated * 0.96) && per_tray <= int32_t(calculated * 1.04)) {
    add(report, "pieces per 2-ft tray %d is OK\n", per_tray);
  } else {
    add(report, "WARNING: pcs per 2-ft tray specified %d vs. calculated %d\n\t using %d pcs per 2-ft tray\n", per_tray,
        calculated, per_tray);
  }
  return 0;
}

}  // namespace

presort_plan_settings plan_settings_of(const nuv_config_record& config) {
  presort_plan_settings s;
  s.per_tray = config.PER_TRAY;
  s.weight = config.WSP_10000THS;
  s.height = config.HEIGHT;
  s.width = config.WIDTH;
  s.thickness = config.THICKNESS;
  s.cris_sort = config.CRIS_SORT;
  s.non_auto = config.NON_AUTO;
  return s;
}

void apply_plan_settings(const presort_plan_settings& s, nuv_config_record& config) {
  config.PER_TRAY = s.per_tray;
  config.WSP_10000THS = s.weight;
  // The divisor is a double, so 2000 gives 0.2 where integer division would give 0.
  config.WSP_LBS = s.weight / 10000.0;
  config.HEIGHT = s.height;
  config.WIDTH = s.width;
  config.THICKNESS = s.thickness;
  config.CRIS_SORT = s.cris_sort;
  config.NON_AUTO = s.non_auto;
}

int PresortPlan(std::string* report, std::string_view mail_class, bool news, bool cards, presort_plan_settings& s) {
  report->clear();
  const bool first_class = mail_class.starts_with("FCM");
  const bool standard = mail_class.starts_with("STD");
  const bool letters = mail_class.ends_with("LTRS");
  // CARDS matters only for First-Class; a Standard Mail or Periodicals class ending in LTRS
  // remains a letter.
  const piece_shape shape = !letters               ? piece_shape::flat
                            : cards && first_class ? piece_shape::card
                                                   : piece_shape::letter;
  if (first_class) s.cris_sort = 0;
  const char* type = first_class ? "FCM" : standard ? "STD" : news ? "NEWS" : "PER";
  add(report, "%s %s\n", type, shape == piece_shape::card ? "Card" : letters ? "Letter" : "Flat");

  int result = 0;
  if (shape == piece_shape::flat) {
    if (first_class) {
      result += check_weight(report, shape, 8125, "FCM flat maximum 0.8125 lbs. / 13 ozs.", s.weight);
    } else if (standard) {
      result += check_weight(report, shape, 9999, "STD flat maximum 0.9999 lbs./ 15.9984 ozs.", s.weight);
    } else {
      result += check_weight(report, shape, 12500, "PER flat maximum 1.25 lbs. / 20 ozs.", s.weight);
    }
    result += check_dimension(report, "height", shape, {6.125f, 5.0f, 12.0f}, s.height);
    result += check_dimension(report, "length", shape, {11.5f, 6.0f, 15.0f}, s.width);
    // No count is computed from the thickness for flats, so a missing one adds 101.
    if (first_class) {
      if (s.per_tray > 0) {
        add(report, "PER_TRAY %d\n", s.per_tray);
      } else {
        add(report, "ERROR: PER_TRAY is neither specified nor can it be calculated\n");
        result += 1 + kPresortPlanFatal;
      }
    }
    result += check_dimension(report, "thickness", shape, {0.25f, 0.009f, 0.75f}, s.thickness);
    // Runs after the defaults are stored and includes the limits themselves, so a flat with no
    // dimensions set becomes 6.125 by 11.5 by 0.25 and warns. One dimension above its limit is
    // enough to avoid the warning.
    if (s.height <= kLetterMaxHeight && s.width <= kLetterMaxLength && s.thickness <= kLetterMaxThickness) {
      add(report, "WARNING: dimensions are inconsistent with flat classification\n");
      result += 1;
    }
  } else {
    const bool card = shape == piece_shape::card;
    result += check_weight(report, shape, kLetterMaxWeight, "letter maximum 0.2188 lbs. / 3.5 ozs.", s.weight);
    result +=
        check_dimension(report, "height", shape, {3.5f, 3.5f, card ? kCardMaxHeight : kLetterMaxHeight}, s.height);
    result += check_dimension(report, "length", shape, {5.0f, 5.0f, card ? kCardMaxLength : kLetterMaxLength}, s.width);
    // Uses the thickness before its range is checked: a card 0.02 thick gets 1050 pieces per tray
    // and then a thickness error.
    result += check_letter_tray(report, s.thickness, s.per_tray);
    if (s.thickness > 0) {
      // One side past card size raises the minimum: a 5 by 9 letter needs 0.009, a 4 by 6 letter
      // only 0.007.
      const float minimum = !card && (s.height > kCardMaxHeight || s.width > kCardMaxLength) ? 0.009f : 0.007f;
      result +=
          check_dimension(report, "thickness", shape, {0, minimum, card ? 0.016f : kLetterMaxThickness}, s.thickness);
    }
    // check_weight has already counted this excess as fatal, so the result is 100 or more here;
    // this step changes only the setting and the report.
    if (standard && s.weight > kLetterMaxWeight && s.non_auto != 0) {
      s.non_auto = 0;
      add(report, "WARNING: too heavy for non-auto presort\n");
    }
  }
  if (!report->empty() && report->back() == '\n') report->pop_back();
  return result;
}
