// The record form of the postage statement data in pwiz.dat, and the texts
// of its money, weights and marks, shared by the statement writers.
//
// Units: money in mills (thousandths of a dollar) as 64-bit whole numbers;
// a piece rate in mills per piece, a pound rate in mills per pound; piece
// weights w in ten-thousandths of a pound (one ounce is 625).
//
// Texts:
//   function          form                  of
//   mills_text        "%lld.%03lld"         an amount (dollars and mills)
//   dollars_text      "$%lld.%03lld"        an amount with '$'
//   rate_text         "$%d.%03d"            a piece rate
//   cents_text        "$%lld.%02lld"        an amount in cents, (mills + 5) / 10
//   pounds_text       "%lld.%04lld"         ten-thousandths of a pound
//   piece_weight_text "%d.%04d"             w / 10000, w modulo 10000
//   city_line         "%s %s %s"            city, state, ZIP
// Row amounts: rate x pieces; pound amounts (pound rate x pieces x w +
// 5000) / 10000.
//
// Record forms (statement_form):
//   colon  the presort program's: every field is followed by ':'; a line
//          ends with CR LF only where the form says
//   tab    the list management library's: every field is followed by TAB;
//          a line ends with LF where the form says
// Configured texts go through a colon_guard of the form's separator, so a
// separator inside one becomes a blank and its key is logged.
//
// Permit kind of PERMIT_TYPE (exact, case counts):
//   "PI", "PERMIT IMPRINT"                      permit imprint
//   "PS", "PRECANCELED STAMPS", "PC"            precanceled stamps
//   "PM", "POSTAGE METER", "MT"                 postage meter
//   anything else, the default "Permit Imprint" among them: none
// ("PC" and "MT" are the presort program's First-Class names; the library's
// records know only the other six.)
//
// Thread-safety: a record belongs to one writer on one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/config.h"
#include "presort/core/colon_guard.h"

std::string mills_text(int64_t mills);
std::string dollars_text(int64_t mills);
std::string rate_text(int64_t mills);
std::string cents_text(int64_t mills);
std::string pounds_text(int64_t ten_thousandths);
std::string piece_weight_text(int32_t w);
std::string city_line(std::string_view city, std::string_view state, std::string_view zip);

// (pound_rate x pieces x w + 5000) / 10000 whole mills.
int64_t pound_amount_mills(int64_t pound_rate, int64_t pieces, int32_t w);

// "x" when set, else "".
inline const char* statement_mark(bool set) { return set ? "x" : ""; }

enum class permit_kind : uint8_t { none, imprint, precanceled_stamps, postage_meter };
// first_class_names: "PC" and "MT" count too.
permit_kind permit_kind_of(std::string_view permit_type, bool first_class_names = true);

enum class statement_form : uint8_t { colon, tab };

// The permit holder's address field: PH_POB (presort program), or PH_POB
// when set, else PH_ADD (list management library).
enum class holder_address : uint8_t { po_box, po_box_or_street };

// A statement record being built in memory and written whole.
class statement_record {
 public:
  // location: the writer's name for the log, "pwiz_3600r()".
  explicit statement_record(const char* location, statement_form form = statement_form::colon)
      : location_(location), form_(form), guard_(location, separator()) {}

  // A field: text, then the separator.
  void field(std::string_view text) {
    text_ += text;
    text_ += separator();
  }
  // A configured text as a field; a ':' in it becomes a blank (key logged).
  void config_field(std::string_view text, std::string_view key) { field(guard_.clean(text, key)); }
  // A configured city line as a field.
  void city_field(const char* city, const char* state, const char* zip, std::string_view key) {
    config_field(city_line(city, state, zip), key);
  }
  // The permit holder's fields that begin line 2 of every form: permit,
  // name, contact, address, city line, an empty field, telephone.
  void permit_holder_fields(const nuv_config_record& config, holder_address address = holder_address::po_box) {
    config_field(config.PH_PERMIT, "PH_PERMIT");
    config_field(config.PH_NAM, "PH_NAM");
    config_field(config.PH_CONTACT, "PH_CONTACT");
    if (address == holder_address::po_box_or_street && config.PH_POB[0] == '\0') {
      config_field(config.PH_ADD, "PH_ADD");
    } else {
      config_field(config.PH_POB, "PH_POB");
    }
    city_field(config.PH_CTY, config.PH_STC, config.PH_ZIP, "PH_CTY");
    field("");
    config_field(config.PH_TEL, "PH_TEL");
  }
  // The mailing's fields of line 2 of every form: date, MAILID, the permit
  // imprint, precanceled stamps and postage meter marks, the piece weight,
  // the total pieces and the total weight (total pieces x WSP_10000THS).
  void mailing_fields(const nuv_config_record& config, const std::string& date, permit_kind permit,
                      int64_t total_pieces);
  void text(std::string_view raw) { text_ += raw; }
  void line_feed() { text_ += form_ == statement_form::tab ? "\n" : "\r\n"; }

  // The end of line 2 of the presort program's forms: the CRID2 and ':' when MA_NAM is set;
  // else ':' and the CRID2 when CUS_NAM is set; else "::"; then the line feed.
  void crid2_ending(const nuv_config_record& config);

  const std::string& data() const { return text_; }

  // Writes the record to file. False, with "ERROR: write(pwiz.dat) failed"
  // and errno's text logged under the location, when it cannot be written.
  [[nodiscard]] bool write(std::FILE* file) const;

 private:
  char separator() const { return form_ == statement_form::tab ? '\t' : ':'; }

  const char* location_;
  statement_form form_;
  colon_guard guard_;
  std::string text_;
};
