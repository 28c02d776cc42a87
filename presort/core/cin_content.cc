/*
 * Holds the label texts as one constant table sorted by number and answers from it. A caller finds
 * a row with find_cin, or walks them all through cin_content, and passes it to cin_label, which
 * combines the row with the container's extra text according to the row's rule. The order of the
 * rows is checked at compile time because the lookup depends on it.
 */
#include "presort/core/cin_content.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr bool kAuto = true;    // last field "AUTO"
constexpr bool kEmpty = false;  // last field empty
// Single letters keep the rule column narrow, so that each row fits on one line.
constexpr cin_rule P = cin_rule::plain;
constexpr cin_rule R = cin_rule::route;
constexpr cin_rule S = cin_rule::scheme;
constexpr cin_rule W = cin_rule::walk;

// Columns: CIN, content line, alternate line, last field, rule.
constexpr cin_row kCinContent[] = {
    // First-Class Mail
    {241, "FCM LTR BC 5D SCHEME", nullptr, kAuto, P},
    {242, "FCM LTR 5D BC", nullptr, kAuto, P},
    {243, "FCM LTR BC SCHEME", nullptr, kAuto, R},
    {244, "FCM LTR 3D BC", nullptr, kAuto, P},
    {245, "FCM LTR AADC BC", nullptr, kAuto, P},
    {246, "FCM LTR BC WKG", nullptr, kAuto, P},
    {255, "FCM LTR 3D MACH", nullptr, kEmpty, P},
    {258, "FCM LTR AADC MACH", nullptr, kEmpty, P},
    {260, "FCM LTR MACH WKG", nullptr, kEmpty, P},
    {272, "FCM FLTS 5D BC", nullptr, kAuto, P},
    {273, "FCM FLTS 3D BC", nullptr, kAuto, P},
    {274, "FCM FLTS ADC BC", nullptr, kAuto, P},
    {275, "FCM FLTS BC WKG", nullptr, kAuto, P},
    {278, "FCM FLTS 5D NON BC", nullptr, kEmpty, P},
    {279, "FCM FLTS 3D NON BC", nullptr, kEmpty, P},
    {280, "FCM FLTS ADC NON BC", nullptr, kEmpty, P},
    {282, "FCM FLTS NON BC WKG", nullptr, kEmpty, P},
    // Periodicals
    {341, "PER LTRS BC 5D SCHEME", nullptr, kAuto, P},
    {342, "PER LTRS 5D BC", nullptr, kAuto, P},
    {343, "PER LTRS BC SCHEME", nullptr, kAuto, R},
    {344, "PER LTRS 3D BC", nullptr, kAuto, P},
    {345, "PER LTRS AADC BC", nullptr, kAuto, P},
    {346, "PER LTRS BC WKG", nullptr, kAuto, P},
    {350, "PER LTRS 5D NON BC", nullptr, kEmpty, P},
    {351, "PER FLTS 3D CR-RTS", nullptr, kAuto, P},
    {353, "PER LTRS 3D NON BC", nullptr, kEmpty, P},
    {356, "PER LTRS ADC NON BC", nullptr, kEmpty, P},
    {359, "PER LTRS NON BC WKG", nullptr, kEmpty, P},
    {366, "PER LTRS CR", nullptr, kAuto, R},
    {367, "PER LTRS CR-RTS", nullptr, kAuto, P},
    {368, "PER LTRS 3D CR-RTS", nullptr, kAuto, P},
    {370, "PER LTRS WSH", nullptr, kAuto, R},
    {371, "PER FLTS CR-RTS SCH", nullptr, kAuto, P},
    {372, "PER FLTS 5D BC", "PER FLTS 5D SCH BC", kAuto, S},
    {373, "PER FLTS 3D BC", nullptr, kAuto, P},
    {374, "PER FLTS ADC BC", nullptr, kAuto, P},
    {375, "PER FLTS BC WKG", nullptr, kAuto, P},
    {377, "PER FLTS SCF BC", nullptr, kAuto, P},
    {378, "PER FLTS 5D NON BC", "PER FLT 5D SCH NON BC", kEmpty, S},
    {379, "PER FLTS 3D NON BC", nullptr, kEmpty, P},
    {380, "PER FLTS ADC NON BC", nullptr, kEmpty, P},
    {381, "PER FLTS WKG W FCM", nullptr, kAuto, W},
    {382, "PER FLTS NON BC WKG", nullptr, kEmpty, P},
    {384, "PER FLTS SCF NON BC", nullptr, kEmpty, P},
    {385, "PER FLTS CR", nullptr, kAuto, R},
    {386, "PER FLTS 5D CR-RTS", nullptr, kAuto, P},
    {388, "PER FLTS WSH", nullptr, kAuto, R},
    // Periodicals news
    {441, "NEWS LTRS BC 5D SCHEME", nullptr, kAuto, P},
    {442, "NEWS LTRS 5D BC", nullptr, kAuto, P},
    {443, "NEWS LTRS BC SCHEME", nullptr, kAuto, R},
    {444, "NEWS LTRS 3D BC", nullptr, kAuto, P},
    {445, "NEWS LTRS AADC BC", nullptr, kAuto, P},
    {446, "NEWS LTRS BC WKG", nullptr, kAuto, P},
    {450, "NEWS LTRS 5D NON BC", nullptr, kEmpty, P},
    {451, "NEWS FLTS 3D CR-RTS", nullptr, kAuto, P},
    {453, "NEWS LTRS 3D NON BC", nullptr, kEmpty, P},
    {456, "NEWS LTRS ADC NON BC", nullptr, kEmpty, P},
    {459, "NEWS LTRS NON BC WKG", nullptr, kEmpty, P},
    {466, "NEWS LTRS CR", nullptr, kAuto, R},
    {467, "NEWS LTRS CR-RTS", nullptr, kAuto, P},
    {468, "NEWS LTRS 3D CR-RTS", nullptr, kAuto, P},
    {470, "NEWS LTRS WSH", nullptr, kAuto, R},
    {471, "NEWS FLTS CR-RTS SCH", nullptr, kAuto, P},
    {472, "NEWS FLTS 5D BC", "NEWS FLTS 5D SCH BC", kAuto, S},
    {473, "NEWS FLTS 3D BC", nullptr, kAuto, P},
    {474, "NEWS FLTS ADC BC", nullptr, kAuto, P},
    {475, "NEWS FLTS BC WKG", nullptr, kAuto, P},
    {477, "NEWS FLTS SCF BC", nullptr, kAuto, P},
    {478, "NEWS FLTS 5D NON BC", "NEWS FLT 5D SCH NON BC", kEmpty, S},
    {479, "NEWS FLTS 3D NON BC", nullptr, kEmpty, P},
    {480, "NEWS FLTS ADC NON BC", nullptr, kEmpty, P},
    {481, "NEWS FLTS WKG W FCM", nullptr, kAuto, W},
    {482, "NEWS FLTS NON BC WKG", nullptr, kEmpty, P},
    {484, "NEWS FLTS SCF NON BC", nullptr, kEmpty, P},
    {485, "NEWS FLTS CR", nullptr, kAuto, R},
    {486, "NEWS FLTS 5D CR-RTS", nullptr, kAuto, P},
    {488, "NEWS FLTS WSH", nullptr, kAuto, R},
    // Standard Mail
    {529, "STD FLTS CR-RTS SCH", nullptr, kAuto, P},
    {541, "STD LTR BC 5D SCHEME", nullptr, kAuto, P},
    {542, "STD LTR 5D BC", nullptr, kAuto, P},
    {543, "STD LTR BC SCHEME", nullptr, kAuto, R},
    {544, "STD LTR 3D BC", nullptr, kAuto, P},
    {545, "STD LTR AADC BC", nullptr, kAuto, P},
    {546, "STD LTR BC WKG", nullptr, kAuto, P},
    {555, "STD LTR 3D MACH", nullptr, kEmpty, P},
    {557, "STD LTR BC WSH", "STD LTR BC LOT", kAuto, R},
    {558, "STD LTR AADC MACH", nullptr, kEmpty, P},
    {560, "STD LTR MACH WKG", nullptr, kEmpty, P},
    {564, "STD LTR 5D CR-RT BC", nullptr, kAuto, P},
    {565, "STD LTR 3D CR-RT BC", nullptr, kAuto, P},
    {572, "STD FLTS 5D BC", "STD FLTS 5D SCH BC", kAuto, S},
    {573, "STD FLTS 3D BC", nullptr, kAuto, P},
    {574, "STD FLTS ADC BC", nullptr, kAuto, P},
    {575, "STD FLTS BC WKG", nullptr, kAuto, P},
    {578, "STD FLT 5D SCH NON BC", nullptr, kEmpty, P},
    {579, "STD FLTS 3D NON BC", nullptr, kEmpty, P},
    {580, "STD FLTS ADC NON BC", nullptr, kEmpty, P},
    {582, "STD FLTS NON BC WKG", nullptr, kEmpty, P},
    {586, "STD FLTS CR-RTS", nullptr, kAuto, P},
    {588, "STD FLTS ECRWSH", nullptr, kAuto, R},
    {589, "STD FLTS ECRLOT", nullptr, kAuto, R},
};

// Compares each row with the one before it. Since equal numbers fail as well, a CIN entered twice
// is rejected just like one out of order.
constexpr bool ascending() {
  for (std::size_t i = 1; i < std::size(kCinContent); ++i) {
    if (kCinContent[i - 1].cin >= kCinContent[i].cin) return false;
  }
  return true;
}
// A new row must go in at its numeric place; anywhere else the build stops here, where otherwise
// the lookup could miss rows that exist.
static_assert(ascending(), "find_cin searches by bisection");

}  // namespace

// The span refers to the static table itself, so it and pointers to its rows stay valid for the
// whole run.
std::span<const cin_row> cin_content() { return kCinContent; }

// The parameter is a plain int and is compared as one, so a value too large for the int16_t column
// is not cut down to some valid CIN; it simply finds nothing.
const cin_row* find_cin(int cin) {
  const auto* end = std::end(kCinContent);
  // Gives the first row whose CIN is not below the wanted one, which need not be a match: 247
  // lands on the row of 255.
  const auto* row =
      std::lower_bound(std::begin(kCinContent), end, cin, [](const cin_row& r, int value) { return r.cin < value; });
  // The end test has to come first, because for a number above the last row, such as 999, there is
  // no row to read. The equality test then turns a gap like 247 into nullptr.
  return row != end && row->cin == cin ? row : nullptr;
}

// Starts from the row's own content and its AUTO or empty last field, then lets the rule change
// either one. For 557 with extra "R004" and line of travel, the content becomes "STD LTR BC LOT",
// then "STD LTR BC LOT R004", and the last field "R004".
cin_label_text cin_label(const cin_row& row, std::string_view extra, bool line_of_travel) {
  const bool has_extra = !extra.empty();
  // Only the first character is looked at, so any extra that begins with 'S' counts as the scheme
  // marker. The empty test must precede front(), which is undefined on an empty view.
  const bool scheme_extra = has_extra && extra.front() == 'S';
  cin_label_text text;
  text.content = row.content;
  text.last = row.barcoded ? "AUTO" : "";
  switch (row.rule) {
    case cin_rule::plain: break;
    case cin_rule::route:
      // The alternate has to be chosen before the extra is appended, since the assignment replaces
      // the whole content. Route rows without an alternate, such as 588, ignore the flag.
      if (line_of_travel && row.alternate != nullptr) text.content = row.alternate;
      if (has_extra && !scheme_extra) text.content += " " + std::string(extra);
      // A scheme marker is kept out of the content but still becomes the last field: 243 with "S"
      // gives "FCM LTR BC SCHEME" and "S".
      text.last = has_extra ? std::string(extra) : "AUTO";
      break;
    case cin_rule::scheme:
      // Every scheme row needs an alternate, because a null pointer must not be assigned to a
      // string. The last field stays as the barcoded flag set it.
      if (scheme_extra) text.content = row.alternate;
      break;
    // Any extra clears the field, whatever its text; the content is left alone.
    case cin_rule::walk: text.last = has_extra ? "" : "AUTO"; break;
  }
  return text;
}
