/*
 * Answers questions about a ZIP from tables that are split by state. Each public lookup hands two
 * callbacks to one shared loop: the first writes the statement for a candidate state, the second
 * reads the rows of the first state that has any. The loop owns the order of states and the
 * handling of empty results and failures, so the callbacks run with a row already current.
 */
#include "refdata/zip_state_lookups.h"

#include <cstdlib>
#include <cstring>

#include "refdata/amsii_query.h"
#include "refdata/amsii_schema.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "fx()";

// Builds, for each candidate state of the ZIP in turn, the statement of
// build(statement, state key, ZIP number) and runs it; the first state
// whose statement gives rows goes to use(rows, state key), whose result is
// returned. 0 when no candidate gives rows; -1 or -2 when a statement
// fails.
template <typename Build, typename Use>
int first_state_holding(const char* zip, Build build, Use use) {
  char codes[ZIP_STATES_CODES_SIZE];
  uint8_t keys[STATE_COUNT];
  // A null zip gives -1, which skips the loop and ends as "not found", like a ZIP without
  // candidates.
  const int candidates = zip != nullptr ? zip_states(zip, codes, keys) : -1;
  // The tables are searched by number, so leading zeros drop out: "00501" becomes 501.
  const int number = candidates > 0 ? std::atoi(zip) : 0;
  for (int i = 0; i < candidates; ++i) {
    sql_statement s;
    build(s, keys[i], number);
    stored_rows r;
    // A failure ends the search at once; going on to the next state could turn it into a wrong
    // "not found".
    if (const int rc = r.run(s, kWhere, true); rc < 0) return rc;
    if (r.rows() == 0) continue;
    r.next();
    return use(r, keys[i]);
  }
  return 0;
}

// state_code may be null when only the county is wanted; otherwise it must have room for
// STATE_CODE_SIZE bytes. It is written only when a state holds the ZIP.
int county_of(const char* zip, char* state_code) {
  return first_state_holding(
      zip,
      [](sql_statement& s, int state, int number) { s.addf("SELECT cnty FROM zp5_%d WHERE zp5=%d", state, number); },
      [state_code](stored_rows& r, int state) {
        if (state_code != nullptr) {
          char code[STATE_CODE_SIZE];
          ape_to_state(state, code);
          std::memcpy(state_code, code, sizeof code);
        }
        return static_cast<int>(r.number(0, 0));
      });
}

}  // namespace

int Zip2SvcFlag(const char* zip) {
  return first_state_holding(
      zip,
      [](sql_statement& s, int state, int number) { s.addf("SELECT svc FROM zp5_%d WHERE zp5=%d", state, number); },
      [](stored_rows& r, int) { return (r.number(0, 0) & kZp5Unique) != 0 ? 1 : 0; });
}

int Zip2Cnty(const char* zip) { return county_of(zip, nullptr); }

int Zip2CntySt(const char* zip, char (&state_code)[STATE_CODE_SIZE]) {
  // Cleared first because county_of leaves it untouched when nothing is found or a statement
  // fails.
  state_code[0] = '\0';
  return county_of(zip, state_code);
}

int Zip2CtyState(const char* zip, zip_city_state* out) {
  *out = zip_city_state{};
  return first_state_holding(
      zip,
      [](sql_statement& s, int state, int number) {
        s.addf(
            "SELECT cty.apc,apz,fno,apg,svc,nam,abr FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc "
            "JOIN cnm ON cty.cnm=cnm.cnm WHERE zp5=%d",
            state, state, number);
      },
      [out](stored_rows& r, int state) {
        // Columns are read by their position in the SELECT list, so the two must change together.
        out->city_key = static_cast<int>(r.number(0, -1));
        out->zip_key = static_cast<int>(r.number(1, -1));
        out->finance = static_cast<int>(r.number(2, -1));
        out->group = static_cast<int>(r.number(3, -1));
        const int64_t svc = r.number(4, 0);
        out->unique_zip = (svc & kZp5Unique) != 0 ? 1 : 0;
        // The mask drops the unique bit and bit 64 before comparing: svc 144 (128 + 16) sets both
        // unique_zip and service_class_16.
        out->service_class_16 = (svc & 0x3f) == kZp5GeneralDelivery ? 1 : 0;
        copy_text(out->city_name, sizeof out->city_name, r.text(5));
        out->abbreviation_key = static_cast<int>(r.number(6, -1));
        // Without an abbreviation key there is no name to look up, and the abbreviation stays
        // empty.
        if (out->abbreviation_key >= 0) {
          sql_statement s;
          s.addf("SELECT nam FROM cnm WHERE cnm=%d", out->abbreviation_key);
          stored_rows a;
          if (const int rc = a.run(s, kWhere); rc < 0) return rc;
          if (const int rc = a.expect_one(kWhere); rc < 0) return rc;
          copy_text(out->abbreviation, sizeof out->abbreviation, a.text(0));
        }
        sql_statement s;
        s.addf("SELECT DISTINCT fno FROM zp5_%d WHERE apc=%d", state, out->city_key);
        stored_rows f;
        // Recoded so that a caller can tell this statement's failure from the -1 and -2 of the
        // ZIP's own statement.
        if (const int rc = f.run(s, kWhere); rc < 0) return rc == kAmsiiNoResult ? -4 : -3;
        out->several_finance = f.rows() > 1 ? 1 : 0;
        // The state is filled in last: if a follow-up statement fails, state_key is still -1
        // although the city fields are already set.
        out->state_key = state;
        ape_to_state(state, out->state_code);
        return 1;
      });
}
