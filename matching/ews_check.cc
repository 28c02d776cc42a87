/*
 * Looks a street up in the ews table by counting rows, for up to three readings of the same
 * address. The check chooses the readings in order, a helper runs and logs each count, and the SQL
 * is built from the ZIP and the four street parts. The first count that is not 0 ends the check,
 * be it a hit or a failure.
 */
#include "matching/ews_check.h"

#include <cstring>

#include "common/log.h"
#include "matching/record_text.h"
#include "matching/street_zip_moves.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "ews_check()";

// " AND column='text'", or " AND column IS NULL" for the empty text.
void text_or_null(sql_statement& s, const char* column, const char* text) {
  // In SQL an equality with NULL is never true, so an empty part needs IS NULL to find rows stored
  // without it.
  s.addf(" AND %s", column);
  if (text[0] == '\0') {
    s.add(" IS NULL");
  } else {
    s.add("=").literal(text);
  }
}

// The count of the reading's street, or -1 after logging the failure.
int count_of(thread_record& r, const char* zip, const street_reading& s) {
  const int n = ews_count(zip, s.predir, s.name, s.suffix, s.postdir);
  if (n < 0) {
    NUVLogErr(n, kWhere, "ews_count()", nullptr);
    // A failure and a street not listed both end as 0 in ews_check; this flag is what tells them
    // apart.
    r.data_failure = 1;
  }
  return n;
}

int hit(thread_record& r, std::uint8_t where) {
  r.words.ews_hit = where;
  return 1;
}

}  // namespace

int ews_count(const char* zip, const char* predir, const char* name, const char* suffix, const char* postdir) {
  sql_statement s;
  s.add("SELECT count(*) FROM ews WHERE zp5=").literal(zip);
  text_or_null(s, "prd", predir);
  s.add(" AND str=").literal(name);
  text_or_null(s, "sfx", suffix);
  text_or_null(s, "psd", postdir);
  return sql_count(s, "ews_count()", nullptr);
}

int prepend_predir(street_reading& s) {
  if (s.predir[0] == '\0') return 0;
  const std::size_t predir = std::strlen(s.predir);
  const std::size_t name = std::strlen(s.name);
  if (predir + 1 + name > STREET_NAME_MAX) return 0;
  // Source and target overlap, hence memmove; name + 1 bytes carry the NUL along. The shift must
  // come before the pre-directional is copied over the front.
  std::memmove(s.name + predir + 1, s.name, name + 1);
  std::memcpy(s.name, s.predir, predir);
  s.name[predir] = ' ';
  s.name_first = s.predir_token;
  s.predir_token = -1;
  s.predir[0] = '\0';
  return 1;
}

int ews_check(thread_record& r) {
  const char* zip = context_zip_text(r);
  if (zip[0] == '\0') return 0;
  delivery_parse& p = r.parse;
  street_reading& s = p.chosen_street;
  const bool alternate = p.alt_reason != ALT_NONE;
  int n = 0;
  if (!alternate) {
    n = count_of(r, zip, s);
    if (n != 0) return n > 0 ? hit(r, EWS_HIT_AS_READ) : 0;
  }
  // prepend_predir stands last because it changes s. A token "NORTH" read as "N" fails the text
  // comparison and is not moved.
  if (s.predir_token >= 0 && same_text(r.tokens[s.predir_token].text, s.predir) && prepend_predir(s) == 1) {
    n = count_of(r, zip, s);
    // Restored before the count is judged, so that a hit, a miss and a failure all leave the
    // reading as it was.
    street_reading_copy(s, p.chosen_saved);
    if (n != 0) return n > 0 ? hit(r, EWS_HIT_PREDIR_IN_NAME) : 0;
  }
  if (!alternate) return 0;
  n = count_of(r, zip, p.alt_street);
  return n > 0 ? hit(r, EWS_HIT_ALTERNATE) : 0;
}
