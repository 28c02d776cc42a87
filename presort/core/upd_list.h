// The presorted list writer: each time a container builder places pieces of
// a group in a container it calls UpdList, which numbers the pieces, picks
// the group's endorsement (level_oel.h) and writes every piece with
// update_delimited: the piece's record is read again from the input list at
// its offset, its Intelligent Mail barcode is made, one line goes to the
// group file of its container and one to auto_list.csv
// (presorted_lines.h), and with a tracking table one row goes there
// (tracking_table.h).
//
// Numbers of a piece:
//   GRP_NO  the container number
//   BND_NO  the bundle within the container: 1 for the first UpdList call
//           of a container, 1 more for each further call with it
//   BSQ_NO  the position within the call (the bundle), from 1
//   SEQ_NO  (total placed) - (pieces of this call) + position
//
// OEL flag of a container, decided when its group file is opened: set with
// the force-OEL switch, at a carrier-route level, for flats and for
// Periodicals. Where it is set the lines carry the OEL text and the
// barcode identifier's first digit is the level's digit, else '0'.
//
// Barcode: tracking code = the run's base record (imb_tracking.h) with its
// first character replaced as above; routing code = record field 7, a
// 12-character value cut to 11. With IMB_DATA the field holds the digits
// of both (a length other than 31 or 25 logs "ERROR: ImbCode() data should
// be 31 or 25 -- TRACKING -- ROUTING" and is counted); otherwise ImbCode's
// 65 bars, and an encoder error logs "ERROR: ImbCode() TRACKING ROUTING"
// with the key, counts, and leaves that piece's field empty. An empty base
// record (no MAILERID) leaves every barcode field empty; that is logged
// once per run ("No IMb" / "MAILERID is empty").
//
// Group files are "group_N.csv" in the group folder, one open at a time. A
// container met again after another one appends to its file and goes on
// with its bundle numbers, so no line is lost to a reopened file.
//
// Failures. The writer never ends the process. It stops at the first
// failure: that call and every later one return the same result, and
// failure() names it for the caller's abort ("-abort- " + failure()).
//   result             failure()                            logged (NUVLogErr)
//   kUpdSeekFailed     "update_delimited.fseek()"           "ERROR: update_delimited.fseek() into
//                                                            input-address list offset=N"
//   kUpdMissingRecord  "update_delimited(missing record)"   "ERROR: update_delimited() no record at
//                                                            offset=N", or "... record at offset=N is
//                                                            not ZIP Z" (the list changed)
//   kUpdBadRecord      "update_delimited(bad record)"       "ERROR: CSV record=SEQ_NO byte=B" or the
//                                                            overflow text, with "offset=N"
//   kUpdPremature      "UpdList(Premature End)"             "Premature End (ZIP5)lvl(L)tot(T)place(C)",
//                                                            the neighbours, "Expected (C) Found (F)"
//   kUpdWriteFailed    "update_delimited.group_write()" or  "ERROR: write FILE" with the system text
//                      "update_delimited.a_list_write()"
//   kUpdPanic          the PANIC EXIT message (below)       the system error under "auto_open()", then
//                                                            the title "PANIC EXIT" with "ERROR:
//                                                            auto_open() errno=E on group_N.csv"
// kUpdPanic (a group file that cannot be created) first calls the sink's
// panic with "PANIC EXIT ERROR: auto_open() errno=E on group_N.csv": the
// presort program sends it after "-abort- " and ends with exit code 99; a
// caller whose sink returns gets kUpdPanic. A tracking-table row that
// cannot be inserted is logged by insert_tid and counted; the run goes on.
//
// Thread-safety: one writer belongs to one run on one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/config.h"
#include "lists/csv_reader.h"
#include "presort/core/level_oel.h"
#include "presort/core/presorted_lines.h"
#include "presort/core/tracking_table.h"

struct container_sink;

// Results of UpdList, update_delimited and finish.
enum upd_list_result : int {
  kUpdOk = 0,
  kUpdSeekFailed = -1,
  kUpdMissingRecord = -2,
  kUpdBadRecord = -3,
  kUpdPremature = -4,
  kUpdWriteFailed = -5,
  kUpdPanic = -6,
};

// Where the writer hands what only its owner may do: end the process.
struct presorted_list_sink {
  // A group file could not be created; message is "PANIC EXIT ...". Null:
  // the call just returns kUpdPanic.
  void (*panic)(void* context, const std::string& message) = nullptr;
  void* context = nullptr;
};

// The name a run's output file is written under while the run lasts (the
// presort program writes each under a temporary name and renames it at the
// end, presort/run_outputs.h). Null: the file's own name.
struct output_namer {
  std::string (*path)(void* context, const std::string& name) = nullptr;
  void* context = nullptr;
  std::string operator()(const std::string& name) const { return path != nullptr ? path(context, name) : name; }
};

// The configuration the writer reads (nuv_config at the run's start).
struct presorted_list_options {
  bool imb_data = false;      // IMB_DATA: the barcode field holds digits, not bars
  bool oel_first_only = false;  // OEL_1ST_ONLY
  int edit_case = 0;            // EDIT_CASE
  std::string keyline;          // XTRA_NAD_DATA
  std::string mailer_id;        // MAILERID, for the tracking rows
  int longest = 8192;           // longest record read (SPC_DELIM as the input reader has it)
};

presorted_list_options presorted_list_options_of(const nuv_config_record& config);

// What one run's writer works with. The files and the table are borrowed.
struct presorted_list_settings {
  std::FILE* input = nullptr;      // the coded list, opened for binary reading
  std::FILE* auto_list = nullptr;  // auto_list.csv, its header (if any) written
  std::string group_dir;           // folder of the group files; "" the current one
  std::string imb_base;            // the tracking base record; "" prints no barcodes
  bool force_oel = false;          // -o
  mail_class cls = kClassFirstClass;
  mail_shape shape = kShapeLetter;
  tracking_table* tracking = nullptr;  // -p; null without
  presorted_list_sink sink;
  oel_code_lookup codes;  // code texts of the destination levels' OELs
  output_namer namer;     // the group files' names while the run lasts
};

class presorted_list_writer {
 public:
  presorted_list_writer(const presorted_list_settings& settings, const presorted_list_options& options);
  presorted_list_writer(const presorted_list_writer&) = delete;
  presorted_list_writer& operator=(const presorted_list_writer&) = delete;
  ~presorted_list_writer();  // closes a group file left open (unchecked: finish checks)

  // Writes `count` pieces of `group`, from `first` on (the group's pieces
  // end at group.last), into container number `container`. total_placed
  // counts every piece placed in the run including these; a count equal to
  // it marks the run's first call and resets the bundle and container
  // memory. Returns kUpdOk or a result above.
  [[nodiscard]] int UpdList(const SORT_GROUP& group, const PIECE* first, int32_t count, int64_t total_placed,
                            int32_t container);

  // The carrier-route builder marks the containers it sequences by line of
  // travel ("LOT" in place of "WSH" in the OEL) for the calls that follow.
  void set_line_of_travel(bool on) { line_of_travel_ = on; }

  // Closes the open group file and flushes auto_list.csv, both checked.
  // Returns kUpdOk, the earlier failure, or kUpdWriteFailed.
  [[nodiscard]] int finish();

  int result() const { return result_; }
  const std::string& failure() const { return failure_; }
  int64_t pieces_written() const { return pieces_written_; }
  int32_t last_container() const { return open_number_; }
  int64_t imb_errors() const { return imb_errors_; }        // pieces whose barcode could not be made
  int64_t tracking_errors() const { return tracking_errors_; }  // rows not inserted

 private:
  int update_delimited(const PIECE& piece, const piece_numbers& numbers, bool show_oel);
  int read_record(const PIECE& piece, const piece_numbers& numbers);
  int open_group_file(int32_t container);
  std::string barcode(const std::string& tracking, const std::string& routing);
  int fail(int result, const char* failure);
  void log_premature_end(const SORT_GROUP& group, const PIECE* previous, const PIECE* last, int32_t count,
                         int32_t found);

  presorted_list_settings settings_;
  presorted_list_options options_;
  group_line_settings line_settings_;
  csv_store record_;
  std::FILE* group_file_ = nullptr;
  int32_t open_number_ = 0;         // container of the open (or last) group file
  bool container_oel_ = false;      // OEL flag of that container
  std::unordered_map<int32_t, int32_t> bundles_;  // container -> its last BND_NO; a file exists
  const SORT_GROUP* last_group_ = nullptr;
  bool last_line_of_travel_ = false;
  bool line_of_travel_ = false;
  level_endorsement endorsement_;
  bool no_imb_logged_ = false;
  int result_ = kUpdOk;
  std::string failure_;
  int64_t pieces_written_ = 0;
  int64_t imb_errors_ = 0;
  int64_t tracking_errors_ = 0;
  int stid_ = 0;
};

// A container_sink (container_fill.h) that writes every placement through
// the writer, numbering by the writer's own running total. The sink keeps
// no state; after filling, the caller checks writer.result().
container_sink presorted_list_fill_sink(presorted_list_writer& writer);
