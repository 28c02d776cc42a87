// The engine library's exports that run in the caller's process: word and
// number checks, delivery point digits, observation names, the calling
// thread's address-line buffers, and the statistics and tuning switches,
// which do nothing.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/address_lines.h"
#include "common/delivery_point.h"
#include "common/dpv_footnotes.h"
#include "common/last_line.h"
#include "common/state_lists.h"
#include "common/export.h"
#include "server/client_api.h"
#include "common/log.h"
#include "common/pub28_words.h"
#include "matching/edit_address.h"
#include "matching/observation.h"
#include "matching/thread_record.h"
#include "refdata/dpv_interface.h"
#include "refdata/zip4_ranges.h"

namespace {

char empty_text[1] = "";

// The 26 characters that a browse text must not hold.
constexpr const char* kIllegalCharacters = "~`!@$^&*()+=\\|[]{};:'\"<>,?";

// Words that count as numbers although they hold no digit.
constexpr const char* kNumberWords[] = {"ONE", "OFC", "TEN", "TWO", "ADM"};
constexpr std::size_t kNumberWordMax = 10;

char* line_buffer(int line) {
  thread_record* record = current_record();
  return record != nullptr ? record->server.line_buffers[line] : empty_text;
}

}  // namespace

NUV_EXPORT std::int32_t PainterIllegalCharacters(const char* text) {
  const std::size_t legal = std::strcspn(text, kIllegalCharacters);
  return static_cast<std::int32_t>(std::strlen(text) - legal);
}

// 1 when the word has at most 10 characters and a digit comes before any
// character other than A to Z, '-' and '.', or when it is a number word.
NUV_EXPORT std::int32_t NUVCheckNumber(const char* word) {
  for (const char* w : kNumberWords) {
    if (std::strcmp(word, w) == 0) return 1;
  }
  if (std::strlen(word) > kNumberWordMax) return 0;
  for (const char* p = word; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') return 1;
    if (!((*p >= 'A' && *p <= 'Z') || *p == '-' || *p == '.')) return 0;
  }
  return 0;
}

NUV_EXPORT char* ZTDPVpainterC(const void*, const void*, const void*, const void*, const void*, const void*,
                               const void*, const void*, const void*, const void*, const void*,
                               std::int32_t* result_out) {
  *result_out = 255;
  return empty_text;
}

// ---- Address lines: line outs hold kAddressLineSize bytes ----

NUV_EXPORT std::int32_t AMSSAuxCtrl(const std::int32_t* options) { return ams_aux_ctrl(*options); }

NUV_EXPORT char* AMSLineLst(char* out, const char* city, const char* state, const char* zip, const char* zip4) {
  return ams_line_lst(out, kAddressLineSize, city, state, zip, zip4);
}

NUV_EXPORT char* AMSLineDel(char* out, const char* type, const char* primary, const char* predir, const char* name,
                            const char* suffix, const char* postdir, const char* designator, const char* unit,
                            const char* secondary) {
  return ams_line_del(out, kAddressLineSize, type, primary, predir, name, suffix, postdir, designator, unit,
                      secondary);
}

// Builds the calling thread's three line buffers (AMSLineOne to Three).
NUV_EXPORT const char* AMSLineSet(const char* type, const char* urbanization, const char* alternate, const char* firm,
                                  const char* primary, const char* predir, const char* name, const char* suffix,
                                  const char* postdir, const char* designator, const char* unit,
                                  const char* secondary, const char* pmb, const char* state,
                                  const std::int32_t* input_lines, const std::int32_t* spacing) {
  thread_record* record = current_record();
  if (record == nullptr) return empty_text;
  address_line_area area = {};
  const char* code = ams_line_set(area, type, urbanization, alternate, firm, primary, predir, name, suffix, postdir,
                                  designator, unit, secondary, pmb, state, *input_lines, *spacing);
  static_assert(sizeof record->server.line_buffers[0] == sizeof area.one);
  std::memcpy(record->server.line_buffers[0], area.one, sizeof area.one);
  std::memcpy(record->server.line_buffers[1], area.two, sizeof area.two);
  std::memcpy(record->server.line_buffers[2], area.three, sizeof area.three);
  return code;
}

NUV_EXPORT const char* AMSLineAux(const char* type, const char* urbanization, const char* alternate,
                                  const char* extra, const char* name, const char* state) {
  return ams_line_aux(type, urbanization, alternate, extra, name, state);
}

NUV_EXPORT std::int32_t AMSPmbAlternate(const char* type, const char* urbanization, const char* alternate,
                                        const char* extra, const char* name, const char* pmb, const char* state,
                                        const std::int32_t* lines) {
  return ams_pmb_alternate(type, urbanization, alternate, extra, name, pmb, state, *lines);
}

// out1 to out4 hold kAddressLineSize bytes each.
NUV_EXPORT std::int32_t AMSReduceLines(const std::int32_t* max_lines, const char* name, const char* second_name,
                                       const char* r, const char* s, const char* d, char* out1, char* out2,
                                       char* out3, char* out4) {
  char* const outs[4] = {out1, out2, out3, out4};
  return ams_reduce_lines(*max_lines, name, second_name, r, s, d, outs, kAddressLineSize);
}

// The range lines into out (kZip4RangeListOut bytes).
NUV_EXPORT std::int32_t ZP4RngLst(const char* low, const char* high, const char* addon_low, const char* addon_high,
                                  const char* parity_code, char* out) {
  constexpr std::size_t kZip4RangeListOut = 65536;
  return zip4_range_list(low, high, addon_low, addon_high, *parity_code, out, kZip4RangeListOut);
}

NUV_EXPORT const char* AMSObservation(const std::int32_t* code) { return observation_name(*code); }

NUV_EXPORT char* AMSLineOne() { return line_buffer(0); }
NUV_EXPORT char* AMSLineTwo() { return line_buffer(1); }
NUV_EXPORT char* AMSLineThree() { return line_buffer(2); }

NUV_EXPORT char* AMSEditAddress(char* text, const std::int32_t* trim) { return edit_address(text, *trim); }

NUV_EXPORT char* AMSfu_dpc4pno(char* out, const char* number, const std::int32_t* flag) {
  return fu_dpc4pno(out, number, *flag);
}

NUV_EXPORT char* AMSfu_dpc4sno(char* out, const char* number, const std::int32_t* force, std::int32_t* rule) {
  int r = 0;
  fu_dpc4sno(out, number, *force, &r);
  *rule = r;
  return out;
}

NUV_EXPORT char* AMSfu_check_digit(const char* zip, const char* zip4, char* dp) { return fu_check_digit(zip, zip4, dp); }

NUV_EXPORT const char* AMSuffixWord(const char* word) {
  const char* full = ams_suffix_word(word);
  return full != nullptr ? full : empty_text;
}

NUV_EXPORT const char* AMSDirectionalWord(const char* word) {
  const char* full = ams_directional_word(word);
  return full != nullptr ? full : empty_text;
}

// The word's standard form; *kind gets its kind letter and *length its
// length (0 and 0 when it has none, with "" returned).
NUV_EXPORT const char* AMSXlate(const char* word, const std::int32_t* flags, char* kind, std::int32_t* length) {
  int n = 0;
  const char* standard = ams_xlate(word, *flags, kind, &n);
  *length = n;
  return standard != nullptr ? standard : empty_text;
}

// The state lists write into a caller buffer of STATE_LIST_SIZE bytes.
NUV_EXPORT std::int32_t AMSMap2StcList(const char* text) { return ams_map2_stc_list(text); }

NUV_EXPORT std::int32_t AMSApe2ApeStcList(const char* key_text, char* out) {
  return ams_ape2_ape_stc_list(key_text, out, STATE_LIST_SIZE);
}

NUV_EXPORT std::int32_t AMStc2ApeStcList(const char* text, char* out) {
  return ams_stc2_ape_stc_list(text, out, STATE_LIST_SIZE);
}

// city out holds 129 bytes, state 3, ZIP 6 and ZIP+4 5.
NUV_EXPORT std::int32_t AMSParseLast(const char* line, char* city, char* state, char* zip, char* zip4) {
  constexpr std::size_t kCityOut = 129;
  char st[AMS_STATE_SIZE], z[AMS_ZIP_SIZE], z4[AMS_ZIP4_SIZE];
  const int rc = ams_parse_last(line, city, kCityOut, st, z, z4);
  std::memcpy(state, st, sizeof st);
  std::memcpy(zip, z, sizeof z);
  std::memcpy(zip4, z4, sizeof z4);
  return rc;
}

// The DPV result byte of an address text alone (no candidate, no fields):
// the text of *length bytes (cut at its NUL) in the place of the
// observation, the length as the flag, and -1 as the last argument.
NUV_EXPORT std::int32_t ZTDPVinterfaceNOCODE(const char* text, const std::int32_t* length) {
  const std::size_t n = *length > 0 ? strnlen(text, static_cast<std::size_t>(*length)) : 0;
  return dpv_interface({}, {}, {}, {}, {}, {}, {}, std::string_view(text, n), *length != 0, true);
}

// The DPV footnotes of a result byte; footnote_out holds kDpvFootnoteSize
// bytes.
NUV_EXPORT char* ZTDPVDecode(char* footnote_out, const std::int32_t* result, const char* record_type,
                             const std::int32_t* flag, char* char_out1, char* char_out2) {
  const char code = *flag != 0 ? 'U' : record_type[0];
  return dpv_footnotes(footnote_out, kDpvFootnoteSize, static_cast<std::uint8_t>(*result), code, char_out1, char_out2);
}

NUV_EXPORT std::int32_t AMSInitLog(const char* path, const char* name) { return NUVLogInit(path, name, 0); }

NUV_EXPORT std::int32_t AMStatisticsStart() { return 0; }
NUV_EXPORT std::int32_t AMStatisticsStop() { return 0; }
NUV_EXPORT std::int32_t AMStatisticsReport() { return 0; }
NUV_EXPORT std::int32_t AMStatisticsOn() { return 0; }
NUV_EXPORT std::int32_t AMStatisticsOff() { return 0; }
NUV_EXPORT std::int32_t AMSTuneOn() { return 0; }
NUV_EXPORT std::int32_t AMSTuneOff() { return 0; }
