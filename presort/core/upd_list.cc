/*
 * Turns container placements into output lines, one piece at a time. UpdList fixes the numbers and
 * the endorsement for a call, then walks the linked pieces and passes each to update_delimited,
 * which reads the record, switches the group file if needed, makes the barcode, adds the tracking
 * row and writes both lines. The steps share record_, which read_record fills and the later steps
 * read, and bundles_, which UpdList advances before open_group_file consults it. A stored failure
 * turns later UpdList calls into no-ops. finish comes last, because it is where buffered write
 * errors surface.
 */
#include "presort/core/upd_list.h"

#include <sys/types.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "common/log.h"
#include "lists/list_record.h"
#include "platform/file.h"
#include "presort/core/container_fill.h"
#include "presort/core/imb_code.h"
#include "presort/core/imb_piece.h"

namespace {

constexpr const char* kUpdate = "update_delimited()";
constexpr std::size_t kRoutingDigits = 11;  // ZIP5, ZIP+4 and delivery point; a 12th character is cut

// The file's own name, such as group_12.csv for container 12. Log texts use it even when the namer
// puts the file under another path.
std::string group_file_name(int32_t container) {
  char name[40];
  std::snprintf(name, sizeof name, "group_%d.csv", int(container));
  return name;
}

// ZIP5 and route of a piece for the premature-end lines.
std::string piece_text(const char* title, const PIECE* p) {
  char text[64];
  std::snprintf(text, sizeof text, "%s (%s)(%s)", title, p != nullptr ? p->zip5 : "", p != nullptr ? p->route : "");
  return text;
}

// Adapts the writer to the sink's callback, which returns nothing; a failure stays in the writer's
// result. The total is what was written so far plus this call: a first placement of 40 gives 40,
// equal to its count, so it resets the run memory, while a following one of 25 gives 65 and does
// not.
void write_sink_place(void* context, const PACK&, const SORT_GROUP& group, PIECE* first, int32_t count,
                      int32_t container) {
  auto* writer = static_cast<presorted_list_writer*>(context);
  (void)writer->UpdList(group, first, count, writer->pieces_written() + count, container);
}

}  // namespace

presorted_list_options presorted_list_options_of(const nuv_config_record& config) {
  presorted_list_options o;
  o.imb_data = config.IMB_DATA != 0;
  o.oel_first_only = config.OEL_1ST_ONLY != 0;
  o.edit_case = config.EDIT_CASE;
  o.keyline = config.XTRA_NAD_DATA;
  o.mailer_id = config.MAILERID;
  o.longest = csv_longest(kListCsv, config.SPC_DELIM);
  return o;
}

presorted_list_writer::presorted_list_writer(const presorted_list_settings& settings,
                                             const presorted_list_options& options)
    : settings_(settings), options_(options) {
  line_settings_.edit_case = options.edit_case;
  line_settings_.keyline = parse_keyline(options.keyline);
  // The base record holds the service type identifier at positions 3 to 5.
  if (settings_.imb_base.size() >= 5) stid_ = std::atoi(settings_.imb_base.substr(2, 3).c_str());
}

presorted_list_writer::~presorted_list_writer() {
  if (group_file_ != nullptr) std::fclose(group_file_);
}

// Stores the outcome that UpdList and finish test on entry or before returning. The text is copied
// into failure_, so a caller may pass a pointer into a local string.
int presorted_list_writer::fail(int result, const char* failure) {
  result_ = result;
  failure_ = failure;
  return result;
}

int presorted_list_writer::UpdList(const SORT_GROUP& group, const PIECE* first, int32_t count, int64_t total_placed,
                                   int32_t container) {
  if (result_ != kUpdOk) return result_;
  if (count <= 0) return kUpdOk;
  if (int64_t(count) == total_placed) {
    // The run's first call: no bundle or group of an earlier run counts.
    last_group_ = nullptr;
    bundles_.clear();
  }
  piece_numbers numbers;
  numbers.grp_no = container;
  // A container met for the first time starts at bundle 1; one met again
  // goes on from its last bundle.
  numbers.bnd_no = ++bundles_[container];

  // The endorsement is kept between calls and worked out again only when the group's address or
  // the line-of-travel flag changes. A group must therefore keep its level and first piece while
  // it is being placed.
  if (&group != last_group_ || line_of_travel_ != last_line_of_travel_) {
    // The group's own first piece is preferred to the call's, so each container of a split group
    // gets its endorsement from the same piece.
    const PIECE* head = group.first != nullptr ? group.first : first;
    endorsement_ = head != nullptr ? level_oel(group.level, *head, settings_.cls, line_of_travel_, settings_.codes)
                                   : level_endorsement{};
    last_group_ = &group;
    last_line_of_travel_ = line_of_travel_;
  }

  const PIECE* p = first;
  const PIECE* previous = nullptr;
  int32_t written = 0;
  for (; written < count && p != nullptr; ++written) {
    numbers.bsq_no = written + 1;
    // With 65 placed in total and 25 in this call, the pieces get 41 to 65.
    numbers.seq_no = total_placed - count + written + 1;
    const bool show_oel = !options_.oel_first_only || numbers.bsq_no == 1;
    if (const int rc = update_delimited(*p, numbers, show_oel); rc != kUpdOk) return rc;
    previous = p;
    // group.last ends the walk even if its next pointer leads on to further pieces. Running out
    // here before count is reached is the premature end below.
    p = p == group.last ? nullptr : p->next;
  }
  if (written < count) {
    log_premature_end(group, previous, p, count, written);
    return fail(kUpdPremature, "UpdList(Premature End)");
  }
  return kUpdOk;
}

void presorted_list_writer::log_premature_end(const SORT_GROUP& group, const PIECE* previous, const PIECE* last,
                                              int32_t count, int32_t found) {
  // How many pieces the group's list really holds.
  int32_t counted = 0;
  // Counts from the start of the group, not from this call's first piece, so that the result can
  // be compared with group.total.
  for (const PIECE* q = group.first; q != nullptr; q = q == group.last ? nullptr : q->next) ++counted;
  NUVLog(piece_text("Count", group.first).c_str(), piece_text("Leaving", group.last).c_str(), "count_pieces()");
  char text[160];
  std::snprintf(text, sizeof text, "Counted (%d) vs. (%d)", int(counted), int(group.total));
  NUVLog(text, nullptr, "count_pieces()");
  std::snprintf(text, sizeof text, "Premature End (%s)lvl(%d)tot(%d)place(%d)",
                group.first != nullptr ? group.first->zip5 : "", int(group.level), int(group.total), int(count));
  const std::string neighbours = piece_text("Previous", previous) + "\r\n" + piece_text("This", last);
  NUVLogErr(kUpdPremature, "UpdList()", text, neighbours.c_str());
  std::snprintf(text, sizeof text, "Expected (%d) Found (%d)", int(count), int(found));
  NUVLogErr(kUpdPremature, "UpdList()", text, nullptr);
}

int presorted_list_writer::read_record(const PIECE& piece, const piece_numbers& numbers) {
  char text[200];
  if (piece.offset < 0 || fseeko(settings_.input, off_t(piece.offset), SEEK_SET) != 0) {
    std::snprintf(text, sizeof text, "ERROR: update_delimited.fseek() into input-address list offset=%" PRId64,
                  piece.offset);
    NUVLogErr(errno, kUpdate, text, std::strerror(errno));
    return fail(kUpdSeekFailed, "update_delimited.fseek()");
  }
  record_.record_number = uint32_t(numbers.seq_no - 1);
  const int got = fscan_csv(settings_.input, record_, ',', '"', options_.longest);
  if (got == kCsvSyntax || got == kCsvOverflow) {
    if (got == kCsvSyntax) {
      std::snprintf(text, sizeof text, kListCsv.syntax_text, int(numbers.seq_no), record_.error_pos + 1);
    } else {
      std::snprintf(text, sizeof text, kListCsv.overflow_text, int(numbers.seq_no), options_.longest);
    }
    char where[64];
    std::snprintf(where, sizeof where, "offset=%" PRId64, piece.offset);
    NUVLogErr(kUpdBadRecord, kUpdate, text, where);
    return fail(kUpdBadRecord, "update_delimited(bad record)");
  }
  // A record that is not there, or is not the piece's (the list changed
  // since it was read), would print a wrong line: the run stops instead.
  const bool read_error = std::ferror(settings_.input) != 0;
  // The ZIP may stand anywhere in the last address line: 62703 is found in "X IL 62703-1234". This
  // ties the record to the piece, since a changed list can still yield a well-formed record at the
  // old offset.
  if (got == kCsvEof || read_error || record_.field(kOvLst).find(piece.zip5) == std::string_view::npos) {
    if (got == kCsvEof || read_error) {
      std::snprintf(text, sizeof text, "ERROR: update_delimited() no record at offset=%" PRId64, piece.offset);
    } else {
      std::snprintf(text, sizeof text, "ERROR: update_delimited() record at offset=%" PRId64 " is not ZIP %s",
                    piece.offset, piece.zip5);
    }
    NUVLogErr(kUpdMissingRecord, kUpdate, text, read_error ? "read error" : nullptr);
    std::clearerr(settings_.input);
    return fail(kUpdMissingRecord, "update_delimited(missing record)");
  }
  return kUpdOk;
}

int presorted_list_writer::open_group_file(int32_t container) {
  if (group_file_ != nullptr) {
    // Buffered lines may reach the disk only at close, so a full disk can show up here. The
    // pointer is cleared before the result is tested, which keeps the destructor from closing the
    // stream again.
    const bool closed = platform::close_stream(group_file_);
    group_file_ = nullptr;
    if (!closed) {
      const std::string name = group_file_name(open_number_);
      NUVLogErr(errno, kUpdate, ("ERROR: write " + name).c_str(), std::strerror(errno));
      return fail(kUpdWriteFailed, "update_delimited.group_write()");
    }
  }
  const std::string name = group_file_name(container);
  const std::string file = settings_.namer(name);
  const std::string path = settings_.group_dir.empty() ? file : settings_.group_dir + "/" + file;
  // bundles_ holds the containers met in this run: a file written before
  // is appended to, never truncated.
  const bool seen = bundles_[container] > 1;
  group_file_ = platform::open_file(path.c_str(), seen ? "ab" : "wb");
  if (group_file_ == nullptr) {
    const int err = errno;
    NUVLogErr(err, "auto_open()", path.c_str(), std::strerror(err));
    char text[160];
    std::snprintf(text, sizeof text, "ERROR: auto_open() errno=%d on %s", err, name.c_str());
    NUVLog("PANIC EXIT", text, nullptr);
    const std::string message = std::string("PANIC EXIT ") + text;
    // The failure is stored before the panic callback runs, so the writer already reports it if
    // the callback looks at it.
    fail(kUpdPanic, message.c_str());
    if (settings_.sink.panic != nullptr) settings_.sink.panic(settings_.sink.context, message);
    return kUpdPanic;
  }
  open_number_ = container;
  return kUpdOk;
}

std::string presorted_list_writer::barcode(const std::string& tracking, const std::string& routing) {
  if (settings_.imb_base.empty()) {
    if (!no_imb_logged_) NUVLog("No IMb", "MAILERID is empty", nullptr);
    no_imb_logged_ = true;
    return {};
  }
  char text[200];
  if (options_.imb_data) {
    std::string digits = tracking + routing;
    // A 20-digit tracking code with an 11-digit routing code makes 31, with a ZIP5 alone 25.
    // Another length is logged and counted, but the digits are still returned and printed.
    if (digits.size() != 31 && digits.size() != 25) {
      std::snprintf(text, sizeof text, "ERROR: ImbCode() data should be 31 or 25 -- %s -- %s", tracking.c_str(),
                    routing.c_str());
      NUVLogErr(kImbBadRouting, kUpdate, text, std::string(record_.field(kOvKey)).c_str());
      ++imb_errors_;
    }
    return digits;
  }
  return piece_imb_bars(tracking, routing, kUpdate, std::string(record_.field(kOvKey)), &imb_errors_);
}

int presorted_list_writer::update_delimited(const PIECE& piece, const piece_numbers& numbers, bool show_oel) {
  if (const int rc = read_record(piece, numbers); rc != kUpdOk) return rc;

  // Sequence number 1 forces a reopen even when a new run starts with the container number still
  // open. The OEL flag is set only here, so pieces of a later group in the same open container
  // keep it, while the endorsement's text and digit follow the group.
  if (numbers.seq_no == 1 || numbers.grp_no != open_number_ || group_file_ == nullptr) {
    container_oel_ = settings_.force_oel || endorsement_.carrier_route || settings_.shape == kShapeFlat ||
                     settings_.cls == kClassPeriodicals || settings_.cls == kClassPeriodicalsNews;
    if (const int rc = open_group_file(numbers.grp_no); rc != kUpdOk) return rc;
  }

  // Two digits, the level's digit or 0 followed by 0: level digit 2 gives 20 with the OEL flag set
  // and 00 without. Only the first one replaces a character of the base.
  const char identifier[3] = {container_oel_ ? endorsement_.digit : '0', '0', '\0'};
  std::string tracking = settings_.imb_base;
  if (!tracking.empty()) tracking[0] = identifier[0];
  std::string routing(record_.field(kOvRouting));
  if (routing.size() == kRoutingDigits + 1) routing.resize(kRoutingDigits);
  const std::string imb = barcode(tracking, routing);

  if (settings_.tracking != nullptr) {
    const std::string value = tracking_piece_value(stid_, identifier, options_.mailer_id, numbers.seq_no, routing);
    if (insert_tid(*settings_.tracking, "M", int32_t(numbers.seq_no), 0, value) != kTrackingInserted) {
      ++tracking_errors_;
    }
  }

  const std::string_view oel = container_oel_ ? std::string_view(endorsement_.text) : std::string_view();
  // show_oel reaches only the group file's line; the auto_list.csv line is built without it.
  const std::string group = group_line(record_, numbers, imb, oel, show_oel, line_settings_);
  if (!platform::write_stream(group_file_, group.data(), group.size())) {
    NUVLogErr(errno, kUpdate, ("ERROR: write " + group_file_name(numbers.grp_no)).c_str(), std::strerror(errno));
    return fail(kUpdWriteFailed, "update_delimited.group_write()");
  }
  const std::string line = auto_list_line(record_, numbers, imb, oel);
  if (!platform::write_stream(settings_.auto_list, line.data(), line.size())) {
    NUVLogErr(errno, kUpdate, "ERROR: write auto_list.csv", std::strerror(errno));
    return fail(kUpdWriteFailed, "update_delimited.a_list_write()");
  }
  // Counted only after both lines are written. The fill sink builds its running total from this
  // number, so it must not run ahead of the output.
  ++pieces_written_;
  return kUpdOk;
}

int presorted_list_writer::finish() {
  if (group_file_ != nullptr) {
    const bool closed = platform::close_stream(group_file_);
    group_file_ = nullptr;
    // The file is closed even after an earlier failure, but a close error is reported only when
    // nothing failed before, so the first failure is kept.
    if (!closed && result_ == kUpdOk) {
      NUVLogErr(errno, kUpdate, ("ERROR: write " + group_file_name(open_number_)).c_str(), std::strerror(errno));
      return fail(kUpdWriteFailed, "update_delimited.group_write()");
    }
  }
  if (result_ != kUpdOk) return result_;
  if (settings_.auto_list != nullptr && std::fflush(settings_.auto_list) != 0) {
    NUVLogErr(errno, kUpdate, "ERROR: write auto_list.csv", std::strerror(errno));
    return fail(kUpdWriteFailed, "update_delimited.a_list_write()");
  }
  return kUpdOk;
}

container_sink presorted_list_fill_sink(presorted_list_writer& writer) {
  container_sink sink;
  sink.place = &write_sink_place;
  // The sink holds only the writer's address, so the writer must outlive it.
  sink.context = &writer;
  return sink;
}
