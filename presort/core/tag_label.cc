/*
 * Turns a closed tray or sack into one line of label text and writes it to the run's label stream.
 * Each container function asks the run's row functions for a choice, counts trays by kind, and
 * passes the choice to label(), which sorts out error choices and fetches the destination and
 * extra texts through the run's lookups. set_tag_label then checks the CIN, cleans and splits the
 * texts, and builds the whole line before a single write. Trays are counted before that write, so
 * the counts do not depend on its result.
 */
#include "presort/core/tag_label.h"

#include <cerrno>
#include <cstring>

#include "common/log.h"
#include "platform/file.h"
#include "presort/core/cin_content.h"

namespace {

constexpr const char* kLocation = "set_tag_label()";

// The blank is part of the match, so "SCFX" does not count; substr shortens itself on a line under
// four characters.
bool starts_with_scf(std::string_view line) { return line.substr(0, 4) == "SCF "; }

// The destination line as the CIN prints it.
std::string rewrite_destination(std::string_view line, int cin) {
  // The two CIN pairs are disjoint, so at most one rewrite applies. The test for an existing
  // prefix in the second keeps "SCF " from being put on twice.
  if ((cin == 246 || cin == 275) && starts_with_scf(line)) return "MXD " + std::string(line.substr(4));
  if ((cin == 377 || cin == 477) && !starts_with_scf(line)) return "SCF " + std::string(line);
  return std::string(line);
}

struct destination_parts {
  std::string name;  // the line without its last word
  std::string code;  // the last word
};

// "ALBANY NY 120" gives name "ALBANY NY" and code "120". A single word is all code with an empty
// name, and an empty or blank line gives two empty parts.
destination_parts split_destination(std::string_view line) {
  const std::size_t end = line.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  // Trailing blanks must go first, or rfind would stop at one of them and the code would come out
  // empty.
  line = line.substr(0, end + 1);
  const std::size_t blank = line.rfind(' ');
  if (blank == std::string_view::npos) return {"", std::string(line)};
  std::string_view name = line.substr(0, blank);
  const std::size_t name_end = name.find_last_not_of(' ');
  name = name_end == std::string_view::npos ? std::string_view() : name.substr(0, name_end + 1);
  return {std::string(name), std::string(line.substr(blank + 1))};
}

// Each text carries its own trailing blank, so the "Tray %d %sTot" format leaves no double blank
// when there is no size text.
const char* size_text(char size) {
  switch (size) {
    case '1': return "(1ft) ";
    case '2': return "(2ft) ";
    case 'E': return "(EMM) ";
    default: return "";
  }
}

// Gives the lookups a valid reference even when the tag has no first piece; the empty piece is
// static, so the reference stays valid after the return.
const PIECE& piece_of(const container_tag& tag) {
  static const PIECE kNoPiece;
  return tag.first != nullptr ? *tag.first : kNoPiece;
}

}  // namespace

int tag_label_writer::set_tag_label(std::string_view destination_line, std::string_view extra, int cin,
                                    const container_tag& tag, std::optional<char> tray_size) {
  const cin_row* row = find_cin(cin);
  if (row == nullptr) {
    const std::string text = "ERROR: Bad cin(" + std::to_string(cin) + ")";
    NUVLogErr(kTagLabelBadCin, kLocation, text.c_str(), nullptr);
    return kTagLabelBadCin;
  }
  const std::string clean_extra = guard_.clean(extra, "the extra text");
  const cin_label_text texts = cin_label(*row, clean_extra, tag.line_of_travel);
  // The rewrite has to come before the split because it can change the name: under CIN 377 the
  // line "120" becomes "SCF 120", with name "SCF" and code "120".
  const destination_parts destination =
      split_destination(guard_.clean(rewrite_destination(destination_line, cin), "the destination line"));

  char number[16];
  std::snprintf(number, sizeof number, "%03d01", cin);
  const bool tab = run_.form == label_form::tab;
  const char separator = tab ? '\t' : ':';
  std::string line = destination.code;
  // Codes of other lengths stay as they are: "63101" with CIN 542 gives "6310154201", and an empty
  // code adds no zeros.
  if (destination.code.size() == 3) line += "00";  // a 5-character code either way
  line += number;
  for (const std::string& field : {destination.name, destination.code, texts.content,
                                   guard_.clean(run_.origin, "the origin text")}) {
    line += separator;
    line += field;
  }
  line += separator;
  char container[96];
  // Tests whether a size was passed, not which one. An unknown size character still prints "Tray",
  // while flat trays pass no size and print "Sack".
  if (tray_size) {
    std::snprintf(container, sizeof container, "Tray %d %sTot %d (RT %lld)", tag.number, size_text(*tray_size),
                  tag.pieces, static_cast<long long>(tag.running_total));
  } else {
    std::snprintf(container, sizeof container, "Sack %d Tot %d (RT %lld)", tag.number, tag.pieces,
                  static_cast<long long>(tag.running_total));
  }
  line += container;
  line += tab ? ',' : ':';
  line += texts.last;
  line += tab ? "\n" : "\r\n";
  // No write is tried on a null stream, so errno is set here to keep the log from showing the
  // reason of some earlier failure.
  if (run_.labels == nullptr) errno = EBADF;
  if (run_.labels == nullptr || !platform::write_stream(run_.labels, line.data(), line.size())) {
    NUVLogErr(kTagLabelNotWritten, kLocation, "ERROR: fprintf(lfp) failed", std::strerror(errno));
    return kTagLabelNotWritten;
  }
  return kTagLabelOk;
}

std::string tag_label_writer::extra_text(label_extra extra, const PIECE& first) const {
  switch (extra) {
    case label_extra::none: return "";
    case label_extra::route: return first.route;
    // Calling an empty std::function throws, so a run without this lookup gets an empty marker
    // instead.
    case label_extra::scheme_marker: return run_.lookups.scheme_marker ? run_.lookups.scheme_marker(first) : "";
    case label_extra::letter_s: return "S";
    case label_extra::letter_n: return "N";
  }
  return "";
}

int tag_label_writer::label(const label_choice& choice, const char* routine, const container_tag& tag,
                            std::optional<char> tray_size) {
  // A level without a label ends here. A foul choice is logged and goes on with CIN 0, which
  // set_tag_label refuses, so it leaves two log entries and returns kTagLabelBadCin.
  if (choice.cin == 0 && !choice.foul) {
    NUVLogErr(kTagLabelBadLevel, routine, choice.error.c_str(), nullptr);
    return kTagLabelBadLevel;
  }
  if (choice.foul) NUVLogErr(kTagLabelBadCin, routine, choice.error.c_str(), nullptr);
  const PIECE& first = piece_of(tag);
  const std::string destination =
      choice.cin != 0 && run_.lookups.destination ? run_.lookups.destination(choice.destination, first) : "";
  return set_tag_label(destination, extra_text(choice.extra, first), choice.cin, tag, tray_size);
}

int tag_label_writer::Tray_LTR_TLBL(const container_tag& tag, char size) {
  const label_choice choice = run_.rows.letter_tray(run_.class_code, tag.level, tag.line_of_travel);
  // Only a tray with a CIN is counted. An unknown size is warned about and left out of the counts,
  // but the tray is still labelled.
  if (choice.cin != 0) {
    switch (size) {
      case '1': ++trays_.one_foot; break;
      case '2': ++trays_.two_foot; break;
      case 'E': ++trays_.emm; break;
      default: NUVLog("Tray_LTR_TLBL()", "WARNING: bad prep.trays size", nullptr); break;
    }
  }
  return label(choice, "Tray_LTR_TLBL()", tag, size);
}

int tag_label_writer::Tray_FLT_TLBL(const container_tag& tag) {
  const label_choice choice = run_.rows.flat_tray(tag.level);
  if (choice.cin != 0) ++trays_.flat;
  return label(choice, "Tray_FLT_TLBL()", tag, kNoTraySize);
}

// Sacks leave trays_ untouched.
int tag_label_writer::Sack_FLT_SLBL(const container_tag& tag) {
  return label(run_.rows.flat_sack(run_.class_code, tag.level, tag.line_of_travel), "Sack_FLT_SLBL()", tag,
               kNoTraySize);
}
