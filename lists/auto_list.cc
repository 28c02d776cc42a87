/*
 * Turns each record of a job's list into one tab-separated label line. The job run loads the
 * description and configuration, opens the list, and then alternates between reading a record and
 * building its label. Reading fills the library's shared record, and the label builder takes its
 * input from there rather than from arguments, so a record must be in place before a label is
 * built. Barcodes are checked between building and writing.
 */
#include "lists/auto_list.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/address_lines.h"
#include "common/config.h"
#include "common/log.h"
#include "lists/description_file.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"
#include "lists/list_files.h"
#include "platform/file.h"

namespace {

constexpr size_t kNoteSize = 2048;

std::string field(int id) { return lists().record.field[id - 1]; }

// Joins two texts by a blank when together they stay below a label line.
bool join(std::string& into, const std::string& more) {
  // On failure the target stays unchanged, so callers can try another way. Lengths 300 and 210
  // make 511 with the blank and fit; 300 and 211 make 512 and do not.
  if (into.size() + 1 + more.size() >= size_t(kLabelLineSize)) return false;
  into += " " + more;
  return true;
}

}  // namespace

label_lines build_label_lines(bool oel) {
  lists_context& c = lists();
  label_lines label;
  const std::string first = field(kIdFirstName), last = field(kIdLastName);
  // The blank is added only when both parts exist; otherwise one of them is empty and plain
  // concatenation gives the other.
  std::string name = !first.empty() && !last.empty() ? first + " " + last : first + last;
  const std::string firm = field(kIdFirm);
  if (name.empty() && firm.empty()) name = "RECIPIENT";
  std::vector<std::string> names;  // name, then firm, the non-empty ones
  if (!name.empty()) names.push_back(name);
  if (!firm.empty()) names.push_back(firm);
  label.barcode = field(kIdCassBarcode);
  label.last = field(kIdCassLastLine);
  if (label.last.empty()) {
    const std::string zip4 = field(kIdCassZip4);
    label.last =
        field(kIdCassCity) + " " + field(kIdCassState) + " " + field(kIdCassZip) + (zip4.empty() ? " " : "-") + zip4;
  }
  const std::string state = field(kIdCassState);
  const std::string urbanization = state == "PR" ? field(kIdCassUrbanization) : "";
  // A '^' in the CASS flags moves the urbanization to the builder's second urbanization argument;
  // the first is then passed empty so it is not used twice.
  const bool second_urbanization = std::strchr(c.record.field[kIdCassFlags - 1], '^') != nullptr;
  address_line_area area{};
  (void)ams_line_set(area, field(kIdCassAddressType).c_str(), second_urbanization ? "" : urbanization.c_str(),
                     second_urbanization ? urbanization.c_str() : "", field(kIdCassBuilding).c_str(), "", "",
                     field(kIdCassDeliveryLine).c_str(), "", "", "", "", "", "", state.c_str(), 0, 0);
  label.delivery = area.one;
  std::vector<std::string> extras;  // the builder's second and third lines, the non-empty ones
  if (area.two[0] != '\0') extras.push_back(area.two);
  if (area.three[0] != '\0') extras.push_back(area.three);
  // With the OEL option the top slot is held back, leaving two.
  const size_t room = oel ? 2 : 3;
  // Shrinks the lines until they fit. The first pass only folds extra lines into the delivery
  // line; joining name and firm waits for a later pass. Name, firm and two extras make 4 against
  // 3: folding the second extra leaves 3. From the second pass on, a turn that cannot fold an
  // extra ends the loop, so it terminates even when nothing fits.
  for (int pass = 1; names.size() + extras.size() > room; ++pass) {
    if (extras.size() == 2 && join(label.delivery, extras[1])) {
      extras.pop_back();
    } else if (extras.size() == 1 && extras[0].rfind("PMB ", 0) == 0 && join(label.delivery, extras[0])) {
      extras.clear();
    } else {
      if (pass >= 2 && names.size() == 2 && join(names[0], names[1])) names.pop_back();
      if (pass >= 2) break;
    }
  }
  // From slot 3 upward: the extra lines, then the firm, then the name. A
  // line that finds no free slot is left out (the name first).
  std::vector<std::string> from_bottom = extras;
  for (auto it = names.rbegin(); it != names.rend(); ++it) from_bottom.push_back(*it);
  for (size_t i = 0; i < 3 && i < from_bottom.size(); ++i) label.slot[2 - i] = from_bottom[i];
  const char* oel_text = c.pave[kIdPaveOel - kIdFirstPave];
  // Replaces whatever slot 0 held. With an empty OEL text the slot keeps its content.
  if (oel && oel_text[0] != '\0') label.slot[0] = oel_text;
  return label;
}

int verify_IMb(const char* text) {
  const std::string t = text != nullptr ? text : "";
  if ((t.size() == 25 || t.size() == 31) && t.find_first_not_of("0123456789") == std::string::npos) return 0;
  if (t.size() == 65 && t.find_first_not_of("ADFT") == std::string::npos) return 0;
  return -1;
}

int NUVAutoList(int32_t* oel, const char* job_folder) {
  lists_context& c = lists();
  const std::string folder = job_folder != nullptr ? job_folder : "";
  auto path = [&folder](const char* name) { return list_path(folder, name, ""); };
  char notes[kNoteSize] = "";
  // The notes go to a local array, so the old buffer is put back right after the read, before any
  // return; otherwise the library would keep a pointer to dead stack memory.
  const nuv_buffer kept_note = c.note;
  set_nuv_buffer(c.note, int(sizeof notes), notes);
  const int type = ReadDescription(path("file.ztd").c_str(), nullptr);
  c.note = kept_note;
  if (type < 0) {
    NUVLogErr(type, "ERROR: ReadDescription()", path("file.ztd").c_str(), notes);
    return 0;
  }
  NUVLog("File Description", notes, nullptr);
  char message[kConfigMessageSize];
  ReadConfig(path("config.svc").c_str(), 0, message, 0);
  if (message[0] != '\0') {
    NUVLogErr(-1, "ERROR: ReadConfig()", path("config.svc").c_str(), message);
    return 0;
  }
  if (ImpOpen(path("auto_list.dat").c_str(), 0, nullptr, nullptr) != 0) return 0;
  // Binary mode keeps the written CR LF unchanged on platforms that translate line ends in text
  // mode.
  std::FILE* out = platform::open_file(path("auto_list.txt").c_str(), "wb");
  if (out == nullptr) {
    NUVLogErr(-1, "ERROR: fopen()", path("auto_list.txt").c_str(), nullptr);
    (void)ImpClose();
    return 0;
  }
  const bool with_oel = oel != nullptr && *oel != 0;
  int written = 0;
  for (uint32_t n = 0; read_address_record(n, true, true) == 0; ++n) {
    const label_lines label = build_label_lines(with_oel);
    // A failed check is only logged; the label is still written and counted.
    if (!label.barcode.empty() && verify_IMb(label.barcode.c_str()) != 0) {
      NUVLogErr(-1, "ERROR: verify_IMb()", label.barcode.c_str(), nullptr);
    }
    const std::string line = label.slot[0] + "\t" + label.slot[1] + "\t" + label.slot[2] + "\t" + label.delivery +
                             "\t" + label.last + "\t" + label.barcode + "\r\n";
    // A short write ends the run, and that record is not counted.
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) break;
    ++written;
  }
  std::fclose(out);
  (void)ImpClose();
  return written;
}
