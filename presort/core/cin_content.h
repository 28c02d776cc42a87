// The content identifier numbers (CIN) of container tag labels and the
// content line each one prints.
//
// cin_content holds one row per CIN, in ascending CIN order:
//   column     meaning
//   cin        the content identifier number (three digits)
//   content    the content line printed on the label
//   alternate  a second content line: for scheme rows the line used when
//              the container's extra text begins with 'S'; for the one
//              route row that has it (557) the line used when the
//              container's carrier-route sequence is line of travel
//   barcoded   true: the label's last field is "AUTO"; false: empty
//   rule       how the container's extra text changes the label:
//     plain   the extra is not printed
//     route   (R) content "%s %s" of content and extra, unless the extra is
//             empty or begins with 'S'; last field the extra, or "AUTO"
//             when there is none
//     scheme  (S) the alternate content when the extra begins with 'S'
//     walk    (W) last field empty when an extra is present, else "AUTO"
//
// First-Class 2xx, Periodicals 3xx, Periodicals news 4xx (the 3xx rows with
// "NEWS" for "PER"), Standard Mail 5xx.
//
// Thread-safety: the table is constant; the functions keep no state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class cin_rule : uint8_t { plain, route, scheme, walk };

struct cin_row {
  int16_t cin;
  const char* content;
  const char* alternate;  // nullptr where the row has none
  bool barcoded;
  cin_rule rule;
};

// Every row of the table, in ascending CIN order.
std::span<const cin_row> cin_content();

// The row of a CIN, or nullptr for a CIN outside the table.
const cin_row* find_cin(int cin);

// What a label prints for its CIN.
struct cin_label_text {
  std::string content;  // field 4 of the label line
  std::string last;     // field 7: "AUTO", empty, or the extra text
};

// The content line and last field of row for a container with the given
// extra text (route, scheme marker, "S", "N" or empty) and carrier-route
// sequence.
cin_label_text cin_label(const cin_row& row, std::string_view extra, bool line_of_travel);
