/*
 * Turns whole-number money and weights into decimal text, sorts permit types into kinds, and
 * assembles and writes the statement record. Fields gather in memory in call order, which fixes
 * their positions in the line, and reach the file only when write is called. Integer arithmetic
 * throughout keeps amounts free of floating-point error.
 */
#include "presort/core/statement_record.h"

#include <cerrno>
#include <cstring>

#include "common/log.h"
#include "platform/file.h"

namespace {

// "%lld.%0*lld" of value split at unit (1000 mills, 10000 ten-thousandths, 100 cents).
std::string fixed_point(const char* prefix, int64_t value, int64_t unit, int digits) {
  // The digits must match the zeros of unit, as the padding keeps the fraction's place value: 1050
  // mills split into 1 and 50 and print as "1.050", not "1.50".
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%0*lld", prefix, static_cast<long long>(value / unit), digits,
                static_cast<long long>(value % unit));
  return text;
}

// Columns: PERMIT_TYPE text, kind, a First-Class name of the presort program.
struct permit_name {
  std::string_view text;
  permit_kind kind;
  bool first_class_name;
};
constexpr permit_name kPermitNames[] = {
    {"PI", permit_kind::imprint, false},
    {"PERMIT IMPRINT", permit_kind::imprint, false},
    {"PS", permit_kind::precanceled_stamps, false},
    {"PRECANCELED STAMPS", permit_kind::precanceled_stamps, false},
    {"PC", permit_kind::precanceled_stamps, true},
    {"PM", permit_kind::postage_meter, false},
    {"POSTAGE METER", permit_kind::postage_meter, false},
    {"MT", permit_kind::postage_meter, true},
};

}  // namespace

std::string mills_text(int64_t mills) { return fixed_point("", mills, 1000, 3); }
std::string dollars_text(int64_t mills) { return fixed_point("$", mills, 1000, 3); }
std::string rate_text(int64_t mills) { return fixed_point("$", mills, 1000, 3); }
// Adding 5 before the division rounds half a cent up: 1234 mills give "$1.23", 1235 give "$1.24".
std::string cents_text(int64_t mills) { return fixed_point("$", (mills + 5) / 10, 100, 2); }
std::string pounds_text(int64_t ten_thousandths) { return fixed_point("", ten_thousandths, 10000, 4); }
std::string piece_weight_text(int32_t w) { return fixed_point("", w, 10000, 4); }

std::string city_line(std::string_view city, std::string_view state, std::string_view zip) {
  std::string line(city);
  line += ' ';
  line += state;
  line += ' ';
  line += zip;
  return line;
}

int64_t pound_amount_mills(int64_t pound_rate, int64_t pieces, int32_t w) {
  // Rounds once for the whole row. At rate 941, 3 pieces of w 2600 give 7339800, plus 5000, over
  // 10000, which is 734; rounding each piece first would give 3 x 245 = 735. The 64-bit pound_rate
  // comes first, so the whole product is 64-bit.
  return (pound_rate * pieces * w + 5000) / 10000;
}

permit_kind permit_kind_of(std::string_view permit_type, bool first_class_names) {
  for (const permit_name& name : kPermitNames) {
    // Without first_class_names, "PC" and "MT" match nothing and fall through to none.
    if (name.text == permit_type && (first_class_names || !name.first_class_name)) return name.kind;
  }
  return permit_kind::none;
}

void statement_record::mailing_fields(const nuv_config_record& config, const std::string& date, permit_kind permit,
                                      int64_t total_pieces) {
  field(date);
  config_field(config.MAILID, "MAILID");
  field(statement_mark(permit == permit_kind::imprint));
  field(statement_mark(permit == permit_kind::precanceled_stamps));
  field(statement_mark(permit == permit_kind::postage_meter));
  field(piece_weight_text(config.WSP_10000THS));
  field(std::to_string(total_pieces));
  // 1000 pieces at 625 give 625000, written as "62.5000".
  field(pounds_text(total_pieces * config.WSP_10000THS));
}

void statement_record::crid2_ending(const nuv_config_record& config) {
  const std::string crid2 = guard_.clean(config.CRID2, "CRID2");
  if (config.MA_NAM[0] != '\0') {
    field(crid2);
  } else if (config.CUS_NAM[0] != '\0') {
    // Raw text is used here because field would put a separator after the CRID2; the literal
    // colons fit only the colon form.
    text(":");
    text(crid2);
  } else {
    text("::");
  }
  line_feed();
}

bool statement_record::write(std::FILE* file) const {
  if (file == nullptr) {
    // No stream call has run on this path, so errno is set by hand to give the log below a fitting
    // reason instead of a stale one.
    errno = EBADF;
  } else if (platform::write_stream(file, text_.data(), text_.size())) {
    return true;
  }
  NUVLogErr(-1, location_, "ERROR: write(pwiz.dat) failed", std::strerror(errno));
  return false;
}
