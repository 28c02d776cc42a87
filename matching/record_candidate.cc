/*
 * Builds the record-type candidates in r.current and takes them through lookup and evaluation. A
 * search saves the token usage in a record_usage_scope, calls record_form_start to set up the
 * candidate and its token cost, and then turns fetched rows into candidates, as record_block_rows
 * does. The steps share r.current.a and depend on their order: the ZIP step loads r.apz_cz, which
 * the ZIP+4 query reads, and the box number must be in place before that query. A failed fetch
 * shows as an empty text with a negative count.
 */
#include "matching/record_candidate.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/delivery_point.h"
#include "matching/candidate_eval.h"
#include "matching/candidate_zip4.h"
#include "matching/kind_span.h"
#include "matching/leftovers.h"
#include "matching/query_rows_reader.h"
#include "matching/recipient_lines.h"
#include "matching/thread_record.h"
#include "matching/usage_cost.h"
#include "matching/usage_steps.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_sql.h"
#include "refdata/zip4_lookup.h"

namespace {

constexpr std::size_t BOX_NUMBER_MAX = 9;  // a joined box number stays shorter than 10
constexpr std::size_t ROWS_SIZE = amsii_thread_context::kRowsSize;

template <std::size_t N>
void set_text(char (&out)[N], const char* text) {
  copy_field(text != nullptr ? text : "", out, N);
}

// current_candidate cleared, keeping its diagnostic buffers (emptied).
void clear_current(thread_record& r) {
  candidate_address& a = r.current.a;
  char* note = a.note;
  char* note_text = a.note_text;
  const std::uint32_t note_size = a.note_size;
  const std::uint32_t note_text_size = a.note_text_size;
  a = candidate_address{};
  a.note = note;
  a.note_text = note_text;
  // The end pointer returns to the start of note_text because the text itself is emptied below.
  a.note_end = note_text;
  a.note_size = note_size;
  a.note_text_size = note_text_size;
  if (note != nullptr && note_size > 0) note[0] = '\0';
  if (note_text != nullptr && note_text_size > 0) note_text[0] = '\0';
  // No key is -1, not 0, because tests such as zip_key >= 0 take 0 for a key.
  a.zip_key = -1;
  a.street_key = -1;
  a.urb_key = -1;
  a.score_value1 = -1;
  a.dpv_result = 255;
  r.current.rel = 0;
}

// Allocates the buffer on first use and reuses it afterwards, so a second fetch overwrites the
// rows of the first. The leading zero makes it an empty text should the fetch write nothing.
char* fetch_into(std::unique_ptr<char[]>& buffer) {
  if (buffer == nullptr) buffer = std::make_unique<char[]>(ROWS_SIZE);
  buffer[0] = '\0';
  return buffer.get();
}

// The empty text ends a reader loop at once, so callers can read without a check; *count stays
// negative for them to see. A count of 0 is no failure.
const char* checked_rows(thread_record& r, const char* rows, const char* location, int* count) {
  if (*count >= 0) return rows;
  sql_log(*count, location, "FetchAMSII()");
  r.data_failure = 1;
  return "";
}

}  // namespace

// Construct it before record_form_start, which overwrites the usage and the kind letter; later it
// would save the form's own state.
record_usage_scope::record_usage_scope(thread_record& r)
    : r_(r),
      saved_(r.search.positions),
      kind_letter_(r.analysis.kind_letter),
      span_first_(r.analysis.kind_span_first),
      span_last_(r.analysis.kind_span_last) {}

record_usage_scope::~record_usage_scope() {
  r_.search.positions = saved_;
  r_.analysis.kind_letter = kind_letter_;
  r_.analysis.kind_span_first = span_first_;
  r_.analysis.kind_span_last = span_last_;
}

// The order matters. clear_current would wipe the record type and street if it came later. The
// usage is emptied before marks go into it, the dual exemption precedes the recipient lines
// because those take untaken tokens, and the points come last because they cost what is still
// untaken.
int record_form_start(thread_record& r, char type, const char* street, int first, int last) {
  clear_current(r);
  candidate_address& a = r.current.a;
  a.record_type[0] = type;
  set_text(a.street, street);
  r.analysis.kind_letter = type;
  r.search.positions = usage_positions{};
  mark_kind_span(r, type);
  take_recipient_lines(r);
  r.search.record_type.leftover_text[0] = '\0';
  // A form without tokens, or one ending beyond the token arrays, takes nothing, yet the points
  // are still worked out.
  if (first >= 0 && last < MAX_TOKENS) {
    take_tokens(r, first, last);
    if (leftover_flag(r, last) != 0) leftover_words(r, last + 1);
  }
  return record_points(r);
}

int record_points(thread_record& r) {
  candidate_address& a = r.current.a;
  // The cost reads only the address part of a pool record when it makes no
  // allowances.
  phy_candidate c{};
  c.a = a;
  c.urb_entry = -1;
  c.first_name_token = c.last_name_token = -1;
  const int points = dual_exemptions(r, c, false);
  // The whole address part is copied back, as the cost may have changed it, so unused_points has
  // to be set afterwards.
  a = c.a;
  a.unused_points = static_cast<std::uint8_t>(points);
  return points;
}

const char* record_city_list(const thread_record& r) {
  const char* list = r.search.context.city_key_list;
  return sql_is_key_list(list) ? list : "";
}

void record_box_number(thread_record& r, int token, bool continues) {
  std::string number;
  if (token >= 0 && token < r.analysis.token_count) {
    number = r.tokens[token].text;
    const int next = token + 1;
    // "12" followed by "1/2" gives 2 + 3 = 5, within the limit of 9, and so "12 1/2"; the sum
    // leaves out the blank. Beyond the limit the number stands alone, without a part of the next
    // token.
    if (continues && next < r.analysis.token_count &&
        number.size() + std::strlen(r.tokens[next].text) <= BOX_NUMBER_MAX) {
      number += ' ';
      number += r.tokens[next].text;
    }
  }
  copy_field(number, r.current.a.primary, sizeof r.current.a.primary);
}

bool record_row_zip(thread_record& r, std::string_view zip_field) {
  candidate_address& a = r.current.a;
  // Cleared before anything can fail, so a row that is given up leaves no result of the row before
  // it.
  a.zip4[0] = a.carrier_route[0] = a.delivery_point[0] = a.z4_notes[0] = '\0';
  a.flags = 0;
  a.dpv_result = 255;
  int zip_key = -1;
  if (!read_field_int(zip_field, &zip_key)) return false;
  a.zip_key = zip_key;
  const cityzip_record& cz = r.search.search_cz;
  return load_apz_city(r, cz.state_key, zip_key, cz.state_code) == 0;
}

bool record_zip4_step(thread_record& r, int rng, bool usx_default) {
  candidate_address& a = r.current.a;
  zip4_lookup_query q;
  zip4_query_of(r, a, rng, r.apz_cz.zip_code, q);
  copy_field(a.street, q.scan.route, sizeof q.scan.route);  // the route of route records without one
  const zip4_candidate& z = q.candidate;
  const int rc = Zip4Lookup(&q);
  // Copied back before rc is tested, so that the fallback and the failure marks work on what the
  // lookup left.
  copy_field(z.primary, a.primary, sizeof a.primary);
  set_text(a.zip4, z.zip4);
  set_text(a.carrier_route, z.carrier_route);
  set_text(a.z4_notes, z.z4_notes);
  a.dpv_result = z.dpv_result;
  // The field holds the city key of the ZIP+4 candidate here, whatever its name suggests.
  a.score_value1 = static_cast<std::int16_t>(z.city_key);
  if (q.diagnostic && a.note != nullptr && a.note_size > 0) std::snprintf(a.note, a.note_size, "%s", q.cass_part);

  if (rc < 0 && !(usx_default && unique_zip_fallback(r, a))) {
    mark_zip4_failure(a);
    a.zip4[0] = a.carrier_route[0] = a.delivery_point[0] = '\0';
    return false;
  }
  // Comes last because the lookup may have rewritten the primary number.
  fu_dpc4pno(a.delivery_point, a.primary, 0);
  return true;
}

const char* record_rows(thread_record& r, sql_statement& s, const char* location, int* count,
                        std::unique_ptr<char[]>& buffer) {
  const char* rows = sql_fetch(s, location, count, fetch_into(buffer), ROWS_SIZE);
  return checked_rows(r, rows, location, count);
}

const char* record_pending_rows(thread_record& r, const char* location, int* count, std::unique_ptr<char[]>& buffer) {
  const char* rows = FetchAMSII(location, count, fetch_into(buffer), ROWS_SIZE);
  return checked_rows(r, rows, location, count);
}

record_round record_block_rows(thread_record& r, sql_statement& s, const char* location, int box, bool continues,
                               bool usx_default) {
  enum block_column { BLOCK_RNG, BLOCK_ZIP, BLOCK_COLUMNS };
  record_round round;
  int count = 0;
  std::unique_ptr<char[]> buffer;
  query_rows_reader reader(record_rows(r, s, location, &count, buffer));
  std::string_view row[BLOCK_COLUMNS];
  while (reader.next(row, BLOCK_COLUMNS) == BLOCK_COLUMNS) {
    int rng = 0;
    // A row with an unreadable block or ZIP, or whose city fails to load, is skipped and not
    // counted in round.rows.
    if (!read_field_int(row[BLOCK_RNG], &rng) || !record_row_zip(r, row[BLOCK_ZIP])) continue;
    ++round.rows;
    // Set again for each row, because the ZIP+4 step of the row before may have rewritten the
    // primary number.
    record_box_number(r, box, continues);
    (void)record_zip4_step(r, rng, usx_default);
    // A row that got no ZIP+4 is evaluated too, with its failure notes; |= keeps the 1 of an
    // earlier row.
    round.kept |= evaluate_candidate(r, nullptr);
  }
  if (count < 0) round.rows = count;
  return round;
}
