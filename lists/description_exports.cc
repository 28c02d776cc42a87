/*
 * Gives the front end C functions over the one shared context that lists() returns. Description
 * text goes through parse_description into file_desc or list_desc, and later calls compare, copy
 * or report on what these hold. NUVAttributeAvailability works on whatever was loaded last and
 * writes to the note buffer, so the descriptions and the buffer have to be set before it. State
 * stays between calls and no lock is taken.
 */
#include "lists/description_exports.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/config.h"
#include "common/log.h"
#include "lists/description_file.h"
#include "lists/description_parser.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"
#include "lists/list_files.h"

// The underscore alias of an export: the same function under a second name.
#define NUV_UNDERSCORE_ALIAS(ret, name, params) \
  extern "C" __attribute__((visibility("default"), alias(#name))) ret _##name params;

namespace {

int32_t g_availability_count = 0;  // runs on across calls, as the front end expects

// -1 marks a free slot. The overlay slot counts too, because the parser stores an overlaid general
// line there and not in general_column.
bool declared_general(const imp_def& d, int g) {
  return d.general_column[g] != -1 || d.general_overlay_column[g] != -1;
}
// Ids start at 1 and slots at 0. The id is compared with kOverlaySlots first, so a higher id never
// reads past the overlay arrays.
bool declared_field(const imp_def& d, int id) {
  return d.field_column[id - 1] != -1 || (id <= kOverlaySlots && d.overlay_column[id - 1] != -1);
}

bool same_name(const char* a, const char* b) { return std::strlen(a) == std::strlen(b) && strcasecmp(a, b) == 0; }

}  // namespace

int NUVResetFileDescription(void) {
  imp_def_reset(lists().file_desc);
  return 0;
}

int NUVResetListDescription(void) {
  imp_def_reset(lists().list_desc);
  return 0;
}

int NUVReadFileDescription(const char* path) { return ReadDescription(path, nullptr); }

// The static scratch record keeps its content between calls. Verbose parsing never takes the
// parser's shortcut for unchanged text, so each call checks the whole text, and its notes land in
// the shared note buffer. Any parser code becomes -1.
int NUVTestDescription(const char* text, int32_t* bad_line) {
  static imp_def scratch;
  int bad = 0;
  const int code = parse_description(scratch, text, &bad, true);
  if (bad_line != nullptr) *bad_line = bad;
  return code < 0 ? -1 : 0;
}

int NUVLoadListDescription(const char* text) {
  lists_context& c = lists();
  if (text == nullptr) text = "";
  std::string description = text;
  // "9 1 0 DL\n<hdr=NAME>" gives the description "9 1 0 DL" and the header "NAME". Without this
  // part the header kept earlier stays in place.
  if (const char* hdr = std::strstr(text, "<hdr=")) {
    std::string header = hdr + 5;
    if (!header.empty()) header.pop_back();  // the closing '>'
    c.delimited_header = header;
    std::size_t end = std::size_t(hdr - text);
    // Only the LF goes; a CR before it is dropped later by the parser.
    if (end > 0 && text[end - 1] == '\n') --end;
    description.assign(text, end);
  }
  int bad = 0;
  // A quiet parse writes no notes and does not look for duplicate comments. When the text equals
  // the one already held, the record is left as it is and its type is returned again.
  const int code = parse_description(c.list_desc, description.c_str(), &bad, false);
  return code < 0 ? code : c.list_desc.type;
}

int NUVAttributeAvailability(int32_t* count) {
  lists_context& c = lists();
  imp_def& file = c.file_desc;
  const imp_def& list = c.list_desc;
  int lines = 0;
  auto missing = [&](const char* name) {
    nuv_print(c.note, nullptr, "%s%s", name, "\n");
    ++lines;
  };
  // General line g has the id -(g + 1), so slot 2 is named through field_name(-3).
  for (int g = 0; g < kGeneralSlots; ++g) {
    if (declared_general(file, g) && !declared_general(list, g)) missing(field_name(-(g + 1)));
  }
  for (int id = 1; id <= kOverlaySlots; ++id) {
    if (declared_field(file, id) && !declared_field(list, id)) missing(field_name(id));
  }
  if (declared_field(file, kIdPmb) && !declared_field(list, kIdPmb)) missing(field_name(kIdPmb));
  // A user flag or user-defined field is available when the list has one
  // of the same name; a missing one is noted.
  auto mark = [&](int count, const char(*names)[kCommentSize], uint8_t* available, int list_count,
                  const char(*list_names)[kCommentSize], const char* format) {
    // Each mark starts from 0, so a repeated call reflects the list description loaded now. Names
    // match without regard to case.
    for (int k = 0; k < count; ++k) {
      available[k] = 0;
      for (int j = 0; j < list_count; ++j) available[k] |= same_name(names[k], list_names[j]) ? 1 : 0;
      if (!available[k]) {
        nuv_print(c.note, nullptr, format, names[k], "\n");
        ++lines;
      }
    }
  };
  mark(file.flag_count, file.flag_name, file.flag_available, list.flag_count, list.flag_name, "User Flag(%s)%s");
  mark(file.udf_count, file.udf_name, file.udf_available, list.udf_count, list.udf_name, "User Defined Field(%s)%s");
  // With three attributes missing, a first call reports 3 and a second one 6; a caller takes the
  // difference.
  g_availability_count += lines;
  if (count != nullptr) *count = g_availability_count;
  return 1;
}

int NUVAttributeCompatability(void) { return 0; }
int NUVGetValidImport(void) { return lists().list_desc.usable; }
int NUVGetStageITestStatus(void) { return 0; }
// For a delimited description this counts columns, so a CASS line that shares a column is left
// out. Otherwise it counts lines, the END line included.
int NUVGetFieldCount(void) { return lists().file_desc.field_count; }

int NUVMirrorDescription(void) {
  lists().file_desc = lists().list_desc;
  return 0;
}

int NUVSetBaseline(int32_t*) { return 0; }

int NUVInitLog(const char* name, int32_t* echo) {
  NUVLogInit(name, nullptr, echo != nullptr ? *echo : 0);
  return 0;
}

// A null delimiter, qualifier or length keeps the present setting, but a null xlate_file empties
// SPC_FSPEC.
int NUVSetDelimControls(const char* delimiter, const char* qualifier, int32_t* longest, const char* xlate_file) {
  if (delimiter != nullptr) nuv_config.DFLD_DELIM = *delimiter;
  if (qualifier != nullptr) nuv_config.DFLD_QUAL = *qualifier;
  if (longest != nullptr) nuv_config.SPC_DELIM = *longest;
  std::snprintf(nuv_config.SPC_FSPEC, sizeof nuv_config.SPC_FSPEC, "%s", xlate_file != nullptr ? xlate_file : "");
  return 1;
}

// "l3" becomes -3 and "x25" becomes 25; text after the digits is ignored. The range test comes
// before the cast, so a huge number gives "" and is not cut to some other id.
const char* NUVGetColumnName(const char* text, int32_t* id) {
  if (text == nullptr || text[0] == '\0') return field_name(id != nullptr ? *id : 0);
  char* end = nullptr;
  const long number = std::strtol(text + 1, &end, 10);
  if (end == text + 1 || number < -100000 || number > 100000) return "";
  return field_name(text[0] == 'l' ? int32_t(-number) : int32_t(number));
}

int NUVMsg(int32_t* size, char* buffer) {
  set_nuv_buffer(lists().msg, size != nullptr ? *size : 0, buffer);
  return 1;
}

// Verbose parser notes and the lines of NUVAttributeAvailability go here. A null size is passed on
// as 0.
int NUVNote(int32_t* size, char* buffer) {
  set_nuv_buffer(lists().note, size != nullptr ? *size : 0, buffer);
  return 1;
}

int SetNuvNote_(int size, char* buffer) {
  set_nuv_buffer(lists().note, size, buffer);
  return 1;
}

int ReadDescription_(const char* path, const char* copy_path) { return ReadDescription(path, copy_path); }
int WriteDescription_(const char* path, const char* text) { return WriteDescription(path, text); }
int ImpOpen_(const char* path, uint8_t count_records, int32_t* count, char* header) {
  return ImpOpen(path, count_records, count, header);
}
int AutoOpen_(const char* path) { return AutoOpen(path); }
int ExceptionOpen_(const char* path) { return ExceptionOpen(path); }

// An alias needs its target defined in this same source file under its plain C name, and the
// parameter list must match. A new export gets its underscore name only through a line here.
NUV_UNDERSCORE_ALIAS(int, NUVResetFileDescription, (void))
NUV_UNDERSCORE_ALIAS(int, NUVResetListDescription, (void))
NUV_UNDERSCORE_ALIAS(int, NUVReadFileDescription, (const char*))
NUV_UNDERSCORE_ALIAS(int, NUVTestDescription, (const char*, int32_t*))
NUV_UNDERSCORE_ALIAS(int, NUVLoadListDescription, (const char*))
NUV_UNDERSCORE_ALIAS(int, NUVAttributeAvailability, (int32_t*))
NUV_UNDERSCORE_ALIAS(int, NUVAttributeCompatability, (void))
NUV_UNDERSCORE_ALIAS(int, NUVGetValidImport, (void))
NUV_UNDERSCORE_ALIAS(int, NUVGetStageITestStatus, (void))
NUV_UNDERSCORE_ALIAS(int, NUVGetFieldCount, (void))
NUV_UNDERSCORE_ALIAS(int, NUVMirrorDescription, (void))
NUV_UNDERSCORE_ALIAS(int, NUVSetBaseline, (int32_t*))
NUV_UNDERSCORE_ALIAS(int, NUVInitLog, (const char*, int32_t*))
NUV_UNDERSCORE_ALIAS(int, NUVSetDelimControls, (const char*, const char*, int32_t*, const char*))
NUV_UNDERSCORE_ALIAS(const char*, NUVGetColumnName, (const char*, int32_t*))
NUV_UNDERSCORE_ALIAS(int, NUVMsg, (int32_t*, char*))
NUV_UNDERSCORE_ALIAS(int, NUVNote, (int32_t*, char*))
