// Container tag labels: one line in labels.dat for every closed tray or
// sack, from which the list-processing library prints the USPS tag labels.
//
// labels.dat line (fields separated by ':', the line ended by CR LF):
//   field  content
//   1      destination code, CIN ("%03d"), "01"; a 3-character code is
//          followed by "00" ("ALBANY NY 120", CIN 544 -> "1200054401")
//   2      destination name: the destination line without its last word
//   3      destination code: the destination line's last word
//   4      content line of the CIN (cin_content.h)
//   5      origin text: city, state and ZIP5 of the run
//   6      trays: "Tray %d %sTot %d (RT %d)": container number, size text
//          "(1ft) ", "(2ft) ", "(EMM) " or nothing, pieces in the
//          container, pieces placed so far;
//          sacks and First-Class flat trays: "Sack %d Tot %d (RT %d)"
//   7      "AUTO", empty, or the extra text, by the CIN's row
// The list management library writes the same fields to labels.txt in its
// TAB form (label_form::tab): fields separated by TAB, field 7 after a
// comma that follows field 6, the line ended by LF.
// Before the split, CIN 246 and 275 turn a destination line beginning
// "SCF " into "MXD ..."; CIN 377 and 477 put "SCF " before a line that
// does not begin "SCF ". A ':' inside a text becomes a blank (colon_guard.h).
//
// Which CIN and destination line a container gets: tag_label_choice.h.
// The destination texts come from the labeling lists through the caller's
// label_lookups, so this module does not read them itself.
//
// Log entries (location "set_tag_label()" and the label functions' own):
//   "ERROR: Bad cin(%d)"                a CIN outside the table, -1
//   "ERROR: fprintf(lfp) failed"        the line cannot be written, -2
//   "WARNING: bad prep.trays size"      a letter tray size other than '1',
//                                       '2', 'E' (labelled without size text)
//   the level texts of tag_label_choice.h, -2 (the foul sack texts go on to
//   set_tag_label with CIN 0, -1)
//
// Thread-safety: a writer belongs to one run on one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "presort/core/colon_guard.h"
#include "presort/core/presort_records.h"
#include "presort/core/tag_label_choice.h"

// Results of the label functions; the class drivers turn any failure into
// -1000, which stops the container builder.
enum tag_label_result : int {
  kTagLabelOk = 0,
  kTagLabelBadCin = -1,      // a CIN outside the table (foul sacks too)
  kTagLabelNotWritten = -2,  // the line could not be written
  kTagLabelBadLevel = -2,    // no label for this level and class
};

// The tray size of set_tag_label for sacks and First-Class flat trays.
inline constexpr std::optional<char> kNoTraySize = std::nullopt;

// The labeling-list texts of a container, by its first piece.
struct label_lookups {
  std::function<std::string(label_destination kind, const PIECE& first)> destination;
  std::function<std::string(const PIECE& first)> scheme_marker;  // "S" or ""
};

// The two forms of a label line (see above).
enum class label_form : uint8_t { colon, tab };

// The label choices a writer uses (tag_label_choice.h); the PAVE presort
// has its own rows (pave/pave_label_choice.h).
struct label_rows {
  label_choice (*letter_tray)(mail_class cls, int level, bool line_of_travel) = letter_tray_label;
  label_choice (*flat_tray)(int level) = flat_tray_label;
  label_choice (*flat_sack)(mail_class cls, int level, bool line_of_travel) = flat_sack_label;
};

// What the label writer needs of the run.
struct tag_label_run {
  std::FILE* labels = nullptr;  // labels.dat, opened "wb" by the program, which closes it
  label_form form = label_form::colon;
  mail_class class_code = kClassFirstClass;
  std::string origin;  // "CITY ST ZIP5"
  label_lookups lookups;
  label_rows rows;
};

// One closed container.
struct container_tag {
  const PIECE* first = nullptr;  // first piece of the container's (last) group
  int level = 0;                 // LEVEL the container is labelled as
  int32_t pieces = 0;            // pieces in the container
  int32_t number = 0;            // tray number (trays) or sack number (sacks)
  int64_t running_total = 0;     // pieces placed in containers so far
  bool line_of_travel = false;   // carrier-route sequence is line of travel
};

// Trays labelled so far, by kind; the postage statement reports them.
struct tray_counts {
  uint32_t one_foot = 0;
  uint32_t two_foot = 0;
  uint32_t emm = 0;
  uint32_t flat = 0;
};

class tag_label_writer {
 public:
  explicit tag_label_writer(tag_label_run run) : run_(std::move(run)) {}

  // Writes one label line for destination_line (before its rewrite) with
  // the extra text and CIN; tray_size '1', '2', 'E' (or another character:
  // no size text) for a tray, kNoTraySize for a sack or flat tray. Returns
  // a tag_label_result.
  [[nodiscard]] int set_tag_label(std::string_view destination_line, std::string_view extra, int cin,
                                  const container_tag& tag, std::optional<char> tray_size);

  // A letter tray of size '1', '2' or 'E': counts it by size and labels it.
  [[nodiscard]] int Tray_LTR_TLBL(const container_tag& tag, char size);
  // A First-Class flat tray: counts it and labels it.
  [[nodiscard]] int Tray_FLT_TLBL(const container_tag& tag);
  // A flat sack, numbered by tag.number.
  [[nodiscard]] int Sack_FLT_SLBL(const container_tag& tag);

  const tray_counts& trays() const { return trays_; }

 private:
  int label(const label_choice& choice, const char* routine, const container_tag& tag, std::optional<char> tray_size);
  std::string extra_text(label_extra extra, const PIECE& first) const;

  tag_label_run run_;
  tray_counts trays_;
  colon_guard guard_{"set_tag_label()"};
};
