// nuvdiag desc, csv, relist and hdrxlate: the list library's description
// parser, delimited reader, record layer and header translation.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "lists/csv_reader.h"
#include "lists/description_file.h"
#include "lists/description_parser.h"
#include "lists/header_translation.h"
#include "lists/list_context.h"
#include "lists/list_files.h"
#include "lists/relist.h"
#include "platform/file.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_escape.h"

namespace {

// The library's log entries would mix with the printed result.
void quiet_log() { NUVLogInit("/dev/null", nullptr, 0); }

// Prints the note buffer one line per line.
void print_notes(const char* notes) {
  std::string text = notes;
  // Notes that lack a final newline get one, so that later output starts on its own line. An empty
  // buffer prints nothing, not even a blank line.
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::fputs(text.c_str(), stdout);
}

int run_desc(const std::vector<std::string_view>& args) {
  quiet_log();
  if (args.size() != 1) return diag_usage_error("desc", "expects FILE");
  std::string text;
  const std::string path(args[0]);
  if (read_description_text(path.c_str(), text, "ReadDescription()") != 0) {
    return diag_usage_error("desc", "cannot read " + path);
  }
  // Static because the list context is given this buffer and outlives the call; a stack array
  // would leave it a dangling pointer.
  static char notes[16384];
  lists_context_reset();
  set_nuv_buffer(lists().note, sizeof notes, notes);
  // A reference into the shared list context, so the parse fills that description in place and the
  // summary below reads it back.
  imp_def& def = lists().file_desc;
  int bad = 0;
  const int code = parse_description(def, text.c_str(), &bad, true);
  std::printf("code=%d type=%d bad=%d fields=%d reclen=%d usable=%d lines=%d recipe=%s\n", code, int(def.type), bad,
              int(def.field_count), int(def.record_length), int(def.usable), int(def.address_lines), def.raw_recipe);
  print_notes(notes);
  // The summary and notes are printed even for a negative code; only the exit status tells the two
  // cases apart. Zero counts as success here, unlike in relist_description().
  return code < 0 ? 1 : 0;
}

// Reads one character option value ("," or an escape such as "\t").
bool option_char(std::string_view text, char& value) {
  const auto decoded = unescape(text);
  // The length is checked after unescaping, so the two typed characters \t pass as one tab. An
  // empty value is accepted too and yields '\0'.
  if (!decoded || decoded->size() > 1) return false;
  value = decoded->empty() ? '\0' : (*decoded)[0];
  return true;
}

int run_csv(const std::vector<std::string_view>& args) {
  quiet_log();
  char delimiter = ',', qualifier = '"';
  int longest = csv_longest(kListCsv, nuv_config.SPC_DELIM);
  std::size_t i = 0;
  // Options are taken in pairs while at least one more argument follows, which leaves the last one
  // for FILE. With "--delim ; a.csv", i goes from 0 to 2 and the check after the loop sees 2 + 1
  // == 3. An unknown word stops the loop early and fails that check unless it is last.
  for (; i + 1 < args.size(); i += 2) {
    if (args[i] == "--delim") {
      if (!option_char(args[i + 1], delimiter)) return diag_usage_error("csv", "--delim takes one character");
    } else if (args[i] == "--qual") {
      if (!option_char(args[i + 1], qualifier)) return diag_usage_error("csv", "--qual takes one character");
    } else if (args[i] == "--max") {
      if (!diag_parse_int(args[i + 1], 1, 1 << 24, longest)) return diag_usage_error("csv", "--max takes a number");
    } else {
      break;
    }
  }
  if (i + 1 != args.size()) return diag_usage_error("csv", "expects [--delim C] [--qual C] [--max N] FILE");
  const std::string path(args[i]);
  // Binary mode hands the reader the bytes as stored, with no line-end translation.
  std::FILE* in = platform::open_file(path.c_str(), "rb");
  if (in == nullptr) return diag_usage_error("csv", "cannot open " + path);
  csv_store store;
  int records = 0, errors = 0;
  for (;;) {
    const int got = fscan_csv(in, store, delimiter, qualifier, longest);
    if (got == kCsvEof) break;
    ++records;
    // A bad record still takes a number and reading goes on, so records=5 errors=1 means four good
    // ones. The last column is the one-based error position for a syntax error, otherwise the
    // length limit in force.
    if (got < 0) {
      ++errors;
      std::printf("%d\tERROR\t%d\t%d\n", records, got, got == kCsvSyntax ? store.error_pos + 1 : longest);
      continue;
    }
    std::string line = std::to_string(records) + "\t" + std::to_string(got);
    // The second bound keeps the index below kCsvMaxFields should the count be larger; the count
    // column still shows the full number.
    for (int f = 0; f < got && f < kCsvMaxFields; ++f) line += "\t" + escaped(store.field(f));
    std::puts(line.c_str());
  }
  std::fclose(in);
  std::printf("records=%d errors=%d\n", records, errors);
  return 0;
}

// Reads a description file into *def; "-" leaves it to the input's header.
bool relist_description(const std::string& path, imp_def* def, const imp_def** chosen) {
  if (path == "-") {
    *chosen = nullptr;
    return true;
  }
  // The result lands in lists().file_desc, which the next description read reuses, so it is copied
  // into the caller's own def.
  if (ReadDescription(path.c_str(), nullptr) <= 0) return false;
  *def = lists().file_desc;
  *chosen = def;
  return true;
}

int run_relist(const std::vector<std::string_view>& args) {
  quiet_log();
  std::vector<std::string_view> rest = args;
  lists_context_reset();
  // The option is recognised only with all four operands after it: 2 + 4 = 6. Erasing the pair
  // leaves the same four positions as without it.
  if (rest.size() == 6 && rest[0] == "--header") {
    std::snprintf(nuv_config.SPC_FSPEC, sizeof nuv_config.SPC_FSPEC, "%.*s", int(rest[1].size()), rest[1].data());
    rest.erase(rest.begin(), rest.begin() + 2);
  }
  if (rest.size() != 4) return diag_usage_error("relist", "expects [--header XLATE] DESC IN OUTDESC OUT");
  static char notes[16384];
  set_nuv_buffer(lists().note, sizeof notes, notes);
  static imp_def reader_def, writer_def;
  const imp_def* reader = nullptr;
  const imp_def* writer = nullptr;
  // The input description is read first, and if it fails the output one is not tried.
  if (!relist_description(std::string(rest[0]), &reader_def, &reader) ||
      !relist_description(std::string(rest[2]), &writer_def, &writer)) {
    print_notes(notes);
    return diag_usage_error("relist", "bad description");
  }
  relist_counts counts;
  const int code = relist(reader, writer, std::string(rest[1]), std::string(rest[3]), &counts);
  std::printf("read=%d written=%d exceptions=%d\n", counts.read, counts.written, counts.exceptions);
  return code == 0 ? 0 : 1;
}

int run_hdrxlate(const std::vector<std::string_view>& args) {
  quiet_log();
  if (args.size() != 2) return diag_usage_error("hdrxlate", "expects XLATEFILE HEADERLINE");
  lists_context_reset();
  // A string_view need not end in a null, hence the explicit length; a longer path is cut to fit.
  std::snprintf(nuv_config.SPC_FSPEC, sizeof nuv_config.SPC_FSPEC, "%.*s", int(args[0].size()), args[0].data());
  const int columns = scan_csv_text(args[1], nullptr, lists().csv, nuv_config.DFLD_DELIM, nuv_config.DFLD_QUAL,
                                    csv_longest(kListCsv, nuv_config.SPC_DELIM));
  if (columns < 0) {
    std::printf("error=%d\n", columns);
    return 1;
  }
  std::string text;
  // The code is tested only after the hdr_xlate() call, so that call runs on success and failure
  // alike.
  const int code = header_description(columns, &text);
  (void)hdr_xlate(nullptr, nullptr);
  if (code != 0) {
    std::printf("error=%d\n", code);
    return 1;
  }
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("desc", "FILE", "parses a file description verbosely: its summary line, then its notes", &run_desc);
NUVDIAG_COMMAND("csv", "[--delim C] [--qual C] [--max N] FILE",
                "reads a delimited file: N, COUNT and the escaped fields of each record, or N ERROR CODE BYTE",
                &run_csv);
NUVDIAG_COMMAND("relist", "[--header XLATE] DESC IN OUTDESC OUT",
                "reads IN through DESC (- for its header) and writes each record through OUTDESC (- the same; refused "
                "ones to OUT.ztx)",
                &run_relist);
NUVDIAG_COMMAND("hdrxlate", "XLATEFILE HEADERLINE", "the description generated for a header line, or error=CODE",
                &run_hdrxlate);
