/*
 * Loads the rows of a list table into a sorted tree of pieces and later chains them for the level
 * steps. LoadPAVEList streams the rows, piece_of_row checks and converts each one, and setleaf
 * files it under run.pieces by compare_pave_pieces. link_pieces then walks that tree, and
 * free_pieces releases it. CRIS_SORT must not change during a load, because it decides the
 * selected columns, the fields filled and the sort keys alike.
 */
#include "pave/pave_pieces.h"

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "lists/project_db.h"
#include "lists/setleaf.h"

namespace pave {
namespace {

constexpr const char* kLocation = "LoadPAVEList()";
constexpr std::size_t kElotLength = 7;  // check digit, direction, 4-digit sequence, then the county

// Column positions of the query.
enum column : int { kErc, kZip, kAddOn, kDeliveryPoint, kApk, kElot, kRoute, kPrimary, kState };

// True for an empty text as well, so callers check the length where digits are required.
bool is_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Copies at most size - 1 characters and the NUL.
void copy_field(char* out, std::size_t size, std::string_view value) {
  // Needs a size of at least 1; a longer value is cut without notice.
  const std::size_t n = std::min(value.size(), size - 1);
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
}

// Reads leading digits only: "12A4" gives 12 and an empty text 0. It stops once the value has six
// digits, so the int cannot overflow.
int number_of(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || value > 99999) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A NULL column reads as empty. The view points into the fetched row and is valid only until the
// next fetch, so piece_of_row copies what it keeps.
std::string_view field(MYSQL_ROW row, const unsigned long* lengths, int i) {
  return row[i] != nullptr ? std::string_view(row[i], lengths[i]) : std::string_view();
}

void collect(void* item, void* user) { static_cast<std::vector<PIECE*>*>(user)->push_back(static_cast<PIECE*>(item)); }

// Why a row is not a piece.
enum class row_refusal { none, no_zip5, no_routing };

// True when the add-on and delivery point complete a routing code that a
// barcode can carry: a 4-digit add-on, then no delivery point or 2 digits.
bool barcode_routing(std::string_view add_on, std::string_view delivery_point) {
  const bool delivery_point_ok = delivery_point.empty() || (delivery_point.size() == 2 && is_digits(delivery_point));
  return add_on.size() == 4 && is_digits(add_on) && delivery_point_ok;
}

// The piece of one row, or why the row is not one.
row_refusal piece_of_row(const pave_run& run, MYSQL_ROW row, const unsigned long* lengths, bool cris_sort,
                         pave_piece& p, bool* missing_elot) {
  const std::string_view zip = field(row, lengths, kZip);
  if (zip.size() != 5 || !is_digits(zip)) return row_refusal::no_zip5;
  // Every piece is priced at automation rates: one without a barcode
  // would be claimed at a rate it does not qualify for.
  if (!barcode_routing(field(row, lengths, kAddOn), field(row, lengths, kDeliveryPoint))) {
    // Refused rows are counted by reason in LoadPAVEList and skipped; they do not stop the load.
    return row_refusal::no_routing;
  }
  p.piece.offset = std::strtoll(std::string(field(row, lengths, kApk)).c_str(), nullptr, 10);
  copy_field(p.piece.zip5, sizeof p.piece.zip5, zip);
  const std::string routing =
      std::string(zip) + std::string(field(row, lengths, kAddOn)) + std::string(field(row, lengths, kDeliveryPoint));
  // Holds 9 digits, or 11 with a delivery point: 12208, 1234 and 56 give 12208123456.
  copy_field(p.routing, sizeof p.routing, routing);
  *missing_elot = false;
  // Without CRIS_SORT the query ends at apk, so the columns from kElot on do not exist in the row
  // and must not be read.
  if (!cris_sort) return row_refusal::none;
  const std::string_view elot = field(row, lengths, kElot);
  // A short eLOT does not refuse the piece; it is stored without direction and sequence, and the
  // count of such rows makes the load fail at its end.
  if (elot.size() < kElotLength) {
    *missing_elot = true;
  } else {
    // For "5A0012001" the direction is A, the sequence 0012 is 12 and the county 001 is 1.
    p.piece.elot_direction = elot[1];
    p.piece.elot_sequence = int16_t(number_of(elot.substr(2, 4)));
    // The county number has to be tested first: the state column is selected only when it is not
    // 0.
    if (run.entry.county_number != 0 && field(row, lengths, kState) == run.entry.county_state &&
        is_digits(elot.substr(6)) && number_of(elot.substr(6)) == run.entry.county_number) {
      p.piece.in_county = 1;
    }
  }
  copy_field(p.piece.route, sizeof p.piece.route, field(row, lengths, kRoute));
  p.piece.zip4 = int16_t(number_of(field(row, lengths, kAddOn).substr(0, 4)));
  copy_field(p.piece.primary, sizeof p.piece.primary, field(row, lengths, kPrimary));
  return row_refusal::none;
}

void log_count(const char* title, const char* format, long count) {
  char text[96];
  std::snprintf(text, sizeof text, format, count);
  NUVLog(title, text, nullptr);
}

}  // namespace

// Valid only for a PIECE that sits inside a pave_piece, such as those stored by LoadPAVEList; the
// cast relies on it being the first member.
const char* routing_of(const PIECE& piece) { return reinterpret_cast<const pave_piece&>(piece).routing; }

int compare_pave_pieces(const void* a, const void* b) {
  const PIECE& x = *static_cast<const PIECE*>(a);
  const PIECE& y = *static_cast<const PIECE*>(b);
  if (const int c = std::strcmp(x.zip5, y.zip5); c != 0) return c;
  if (nuv_config.CRIS_SORT != 0) {
    if (const int c = std::strcmp(x.route, y.route); c != 0) return c;
    if (x.elot_sequence != y.elot_sequence) return x.elot_sequence < y.elot_sequence ? -1 : 1;
    // Direction A sorts the primary numbers upward, any other value downward, so "100" comes
    // before "102" only with A.
    if (const int c = std::strcmp(x.primary, y.primary); c != 0) return x.elot_direction == 'A' ? c : -c;
    if (x.zip4 != y.zip4) return x.zip4 < y.zip4 ? -1 : 1;
  }
  // The apk settles the last tie, so two rows compare equal only when they share it.
  return x.offset < y.offset ? -1 : x.offset > y.offset ? 1 : 0;
}

// On a failure after the query, pieces already stored remain in run.pieces until free_pieces is
// called.
int LoadPAVEList(pave_run& run, int32_t list, std::string_view where) {
  const std::string table = "stgi" + std::to_string(list);
  const bool cris_sort = nuv_config.CRIS_SORT != 0;
  // The column order must match the enum above, since fields are read by position.
  std::string query = "SELECT erc,f25,f26,f29,apk";
  if (cris_sort) query += run.entry.county_number != 0 ? ",f30,f27,f17,f24" : ",f30,f27,f17";
  query += " FROM " + table + " ";
  query += where;
  MYSQL* connection = project_main_connection();
  if (connection == nullptr || mysql_real_query(connection, query.data(), query.size()) != 0) {
    const int error = connection != nullptr ? int(mysql_errno(connection)) : -2;
    const std::string text = query + "\r\n" + (connection != nullptr ? mysql_error(connection) : "not connected");
    NUVLogErr(error, kLocation, "ERROR: query failed", text.c_str());
    return -2;
  }
  // mysql_use_result streams the rows, so the connection can take no other statement until the
  // result is read out and freed; the UPDATE below therefore comes after mysql_free_result.
  MYSQL_RES* result = mysql_use_result(connection);
  if (result == nullptr) {
    NUVLogErr(-3, kLocation, "ERROR: no result", query.c_str());
    return -3;
  }
  // A where clause also restricts the load to rows whose erc starts with "***".
  const bool coded_only = !where.empty();
  long not_zip5 = 0, no_routing = 0, missing_elot = 0, loaded = 0;
  bool stored = true;
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    if (coded_only && !field(row, lengths, kErc).starts_with("***")) continue;
    pave_piece p;
    bool no_elot = false;
    const row_refusal refusal = piece_of_row(run, row, lengths, cris_sort, p, &no_elot);
    if (refusal != row_refusal::none) {
      ++(refusal == row_refusal::no_zip5 ? not_zip5 : no_routing);
      continue;
    }
    if (setleaf(&p, sizeof p, &run.pieces, compare_pave_pieces) == nullptr) {
      stored = false;
      break;
    }
    missing_elot += no_elot ? 1 : 0;
    ++loaded;
  }
  // mysql_fetch_row returns null both at the end and on an error; only the error number tells a
  // complete read from a broken one.
  const bool read_whole = mysql_errno(connection) == 0;
  if (!read_whole) NUVLogErr(int(mysql_errno(connection)), kLocation, "ERROR: rows not read", mysql_error(connection));
  mysql_free_result(result);
  if (!stored) {
    NUVLogErr(-3, kLocation, "ERROR: piece not stored", nullptr);
    return -3;
  }
  if (!read_whole) return -3;
  if (not_zip5 > 0) log_count(kLocation, "%ld rows without a 5-digit ZIP not loaded", not_zip5);
  if (no_routing > 0) log_count(kLocation, "%ld rows without a ZIP+4 routing code not loaded", no_routing);
  run.piece_count = int32_t(loaded);
  if (missing_elot > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld records missing eLOT data", missing_elot);
    NUVLog("ERROR: Carrier sort requires eLOT", text, nullptr);
    return -int32_t(loaded);
  }
  // The earlier result stays in the list unless this run goes ahead.
  const int32_t minimum = run.cls == kClassFirstClass ? kFirstClassMinimum : kOtherClassMinimum;
  if (loaded < minimum) return int32_t(loaded);
  // Blanks every row, loaded or not, so that afterwards a filled f7 means a sequence given by this
  // run.
  const std::string reset = "UPDATE " + table + " SET f7=''";
  if (ExecuteProject(reset.c_str(), true) != 0) {
    NUVLogErr(-1, kLocation, "Quillane reset failure:", reset.c_str());
    return -1;
  }
  return int32_t(loaded);
}

std::vector<PIECE*> link_pieces(pave_run& run) {
  std::vector<PIECE*> pieces;
  // A negative count would turn into a huge size_t, hence the lower bound of 0.
  pieces.reserve(std::size_t(std::max(run.piece_count, 0)));
  walklimb(run.pieces, collect, &pieces, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The ends of the chain get null, and neighbours point at each other in the order of the walk.
    pieces[i]->previous = i > 0 ? pieces[i - 1] : nullptr;
    pieces[i]->next = i + 1 < pieces.size() ? pieces[i + 1] : nullptr;
  }
  return pieces;
}

void free_pieces(pave_run& run) {
  freelimb(run.pieces, 1);
  // Pointer and count are cleared together, so a later load starts from an empty tree.
  run.pieces = nullptr;
  run.piece_count = 0;
}

}  // namespace pave
