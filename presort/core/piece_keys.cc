/*
 * Reads the sort keys of one coded-list record out of its text fields into a PIECE. The piece
 * class chooses the automation or the non-automation reader; each checks a field's length and
 * digits before cutting or converting it, and returns false at the first value that fails.
 * read_piece_keys turns that false into a reject reason, a log entry and a dropped class. Fields
 * are filled as they are read, so a rejected piece may be partly filled.
 */
#include "presort/core/piece_keys.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "lists/list_record.h"

namespace {

// Counted back from the end of the line: "62703-1234" is 10 characters, and "IL 62703-1234" is 13.
constexpr size_t kAutoZipFromEnd = 10;    // "ZIP5-ZIP4"
constexpr size_t kAutoStateFromEnd = 13;  // "ST ZIP5-ZIP4"
constexpr size_t kZip4Digits = 4;
constexpr size_t kElotDigits = 4;
constexpr size_t kMaxCountyDigits = 9;  // keeps the number inside int32_t

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// The value of the tag (" R=" etc.) up to the next blank or the field's end;
// has_tag false when the field holds no such tag.
std::string_view tag_value(std::string_view field, std::string_view tag, bool* has_tag) {
  // An absent tag and an empty value both return an empty view; only has_tag tells them apart.
  // Callers accept a missing route but reject " R=" with nothing after it.
  const size_t at = field.find(tag);
  *has_tag = at != std::string_view::npos;
  if (!*has_tag) return {};
  std::string_view value = field.substr(at + tag.size());
  return value.substr(0, value.find(' '));
}

// The leading digits of text as a number, when there are 1 to 9 of them.
bool leading_number(std::string_view text, int32_t* number) {
  // Text after the digits is ignored, so "167X" gives 167.
  const size_t digits = std::find_if_not(text.begin(), text.end(), is_digit) - text.begin();
  if (digits == 0 || digits > kMaxCountyDigits) return false;
  int32_t n = 0;
  for (size_t i = 0; i < digits; ++i) n = n * 10 + (text[i] - '0');
  *number = n;
  return true;
}

// Cuts text that doesn't fit and always ends it with a NUL. size must be at least 1, because size
// - 1 would wrap around at 0.
void copy_text(char* dest, size_t size, std::string_view text) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

// The word after " BOX " in the delivery line, else its first word.
std::string_view primary_number(std::string_view delivery) {
  const size_t box = delivery.find(" BOX ");
  std::string_view rest = box != std::string_view::npos ? delivery.substr(box + 5) : delivery;
  // With only blanks left the search returns npos; min turns that into the whole length, so the
  // result is empty instead of the view being moved past its end.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  return rest.substr(0, rest.find(' '));
}

bool county_configured() { return nuv_config.COUNTY[0] != '\0'; }

// CRIS_SORT keys of an automation piece; false when a value is cut short.
bool read_cris_keys(std::string_view code, std::string_view last, std::string_view delivery, PIECE* piece) {
  // stoi cannot throw here, because read_automation_keys has already checked these four digits,
  // and 9999 fits an int16_t.
  piece->zip4 = int16_t(std::stoi(std::string(last.substr(last.size() - kZip4Digits))));
  bool has = false;
  const std::string_view route = tag_value(code, " R=", &has);
  if (has) {
    if (route.size() != size_t(kRouteSize)) return false;
    copy_text(piece->route, sizeof piece->route, route);
  }
  const std::string_view elot = tag_value(code, " E=", &has);
  if (has) {
    // One direction character and four digits, so "A0123" gives 'A' and 123; the digit check also
    // keeps stoi from throwing.
    if (elot.size() != 1 + kElotDigits || !all_digits(elot.substr(1))) return false;
    piece->elot_direction = elot[0];
    piece->elot_sequence = int16_t(std::stoi(std::string(elot.substr(1))));
  }
  if (county_configured()) {
    // The state needs three more characters than the ZIP check guarantees, so a 10-character last
    // line passes only while no county is configured.
    if (last.size() < kAutoStateFromEnd) return false;
    const std::string_view state = last.substr(last.size() - kAutoStateFromEnd, 2);
    const std::string_view county = tag_value(code, " C=", &has);
    // For another state the county value is not even parsed, so a malformed number there does not
    // drop the piece, and in_county keeps its earlier value.
    if (has && state == nuv_config.COUNTY_STATE) {
      int32_t number = 0;
      if (!leading_number(county, &number)) return false;
      piece->in_county = number == nuv_config.COUNTY_NUMBER;
    }
  }
  copy_text(piece->primary, sizeof piece->primary, primary_number(delivery));
  return true;
}

bool read_automation_keys(std::string_view code, std::string_view last, std::string_view delivery, PIECE* piece) {
  // Must come before the subtractions below, which would wrap around on a shorter line.
  if (last.size() < kAutoZipFromEnd) return false;
  const std::string_view zip5 = last.substr(last.size() - kAutoZipFromEnd, kZip5Size);
  const std::string_view zip4 = last.substr(last.size() - kZip4Digits);
  if (!all_digits(zip5) || !all_digits(zip4)) return false;
  copy_text(piece->zip5, sizeof piece->zip5, zip5);
  return nuv_config.CRIS_SORT == 0 || read_cris_keys(code, last, delivery, piece);
}

bool read_nonautomation_keys(std::string_view code, std::string_view last, PIECE* piece) {
  if (last.size() < size_t(kZip5Size)) return false;
  const std::string_view zip5 = last.substr(last.size() - kZip5Size);
  if (!all_digits(zip5)) return false;
  copy_text(piece->zip5, sizeof piece->zip5, zip5);
  bool has = false;
  const std::string_view county = tag_value(code, " C=", &has);
  if (county_configured() && has) {
    int32_t number = 0;
    // "IL167" splits into state IL and number 167. The size test keeps substr(2) from throwing,
    // and a state with no digits after it fails in leading_number.
    if (county.size() < 2 || !leading_number(county.substr(2), &number)) return false;
    piece->in_county = county.substr(0, 2) == nuv_config.COUNTY_STATE && number == nuv_config.COUNTY_NUMBER;
  }
  return true;
}

}  // namespace

// The integrity texts also serve as log titles in read_piece_keys, so rewording one changes the
// log too.
const char* reject_reason_text(int reason) {
  switch (reason) {
    case kRejectNotSelected:
      return "not selected";
    case kRejectAutoIntegrity:
      return "AUTO-PRESORT Integrity Failure";
    case kRejectIntegrity:
      return "PRESORT Integrity Failure";
    case kRejectNoZone:
      return "no zone for ZIP prefix";
    default:
      return "";
  }
}

// '9' also gives -1, which is no piece_class value, so callers must test for it before using the
// result as a class.
int piece_class_of_category(char category) {
  if (category == '0') return kPieceDropped;
  if (category >= '1' && category <= '3') return kPieceNonAutomation;
  if (category >= '4' && category <= '8') return kPieceAutomation;
  return -1;
}

int read_piece_keys(const csv_store& record, int* piece_class, PIECE* piece) {
  const std::string_view code = record.field(kOvCod);
  const std::string_view last = record.field(kOvLst);
  // Taken before *piece_class is overwritten, since it picks both the reader and the reject
  // reason.
  const bool automation = *piece_class == kPieceAutomation;
  const bool kept = automation ? read_automation_keys(code, last, record.field(kOvAd2), piece)
                               : read_nonautomation_keys(code, last, piece);
  if (kept) return kRejectNone;
  const int reason = automation ? kRejectAutoIntegrity : kRejectIntegrity;
  // The views need not end in a NUL, so they are copied into strings before being passed to the
  // log as C strings.
  const std::string key(record.field(kOvKey));
  const std::string last_line(last);
  NUVLog(reject_reason_text(reason), key.c_str(), last_line.c_str());
  *piece_class = kPieceDropped;
  return reason;
}
