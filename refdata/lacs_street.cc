/*
 * Finds street records in a sorted table of fixed-width, blank-padded text, either by one exact
 * key or by walking the records of a ZIP and scoring them. The walk adds a name score to a
 * directional and suffix score and drops a record at the first check it fails, so directionals are
 * compared just for names that already reach 75. The best total wins only when it is unique, and
 * the thread's street_outcome tells a tie from a plain miss.
 */
#include "refdata/lacs_street.h"

#include <algorithm>
#include <cstring>

#include "common/compass.h"
#include "common/similarity.h"
#include "common/words.h"
#include "refdata/lacs_data.h"
#include "refdata/lacs_lookup.h"

namespace lf = lacs_format;

namespace {

// Writes no NUL and stops at the field's width. A short or null text leaves the rest of the field
// as it was, so the caller must blank the buffer first.
void put(char* key, int offset, int width, const char* text) {
  if (text == nullptr) return;
  std::memcpy(key + offset, text, strnlen(text, static_cast<std::size_t>(width)));
}

// A record field without trailing blanks into out (width + 1 bytes); empty
// when it begins with a blank.
template <std::size_t N>
const char* field(const char* record, int offset, char (&out)[N]) {
  constexpr int width = static_cast<int>(N) - 1;
  int n = record[offset] == ' ' ? 0 : width;
  while (n > 0 && record[offset + n - 1] == ' ') --n;
  std::memcpy(out, record + offset, static_cast<std::size_t>(n));
  out[n] = '\0';
  return out;
}

bool empty(const char* s) { return s == nullptr || s[0] == '\0'; }

// One record directional against one input directional: "=" or "~".
bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
bool near(const char* a, const char* b) { return dir_adjacent(a, b) != 0; }

// P and Q are the input's directionals, p and q the record's. Each chain tests its best outcome
// first, and a match in the same position outranks one in the other: Q = N against p = N, q = S
// fails both tests of q and gets 10 from p.
int directional_part(const char* P, const char* Q, const char* p, const char* q) {
  const bool has_P = !empty(P), has_Q = !empty(Q), has_p = !empty(p), has_q = !empty(q);
  if (!has_P && !has_Q) return -5 * (has_p ? 1 : 0) - 5 * (has_q ? 1 : 0);
  if (!has_P) {  // only Q
    if (!has_p && !has_q) return -5;
    if (!has_p) return same(q, Q) ? 15 : near(q, Q) ? 10 : kLaxRejected;
    if (!has_q) return same(p, Q) ? 10 : near(p, Q) ? 5 : kLaxRejected;
    return same(q, Q) ? 15 : (near(q, Q) || same(p, Q)) ? 10 : near(p, Q) ? 5 : kLaxRejected;
  }
  if (!has_Q) {  // only P
    if (!has_p && !has_q) return -5;
    if (!has_q) return same(p, P) ? 15 : near(p, P) ? 10 : kLaxRejected;
    if (!has_p) return same(q, P) ? 10 : near(q, P) ? 5 : kLaxRejected;
    return same(p, P) ? 15 : (near(p, P) || same(q, P)) ? 10 : near(q, P) ? 5 : kLaxRejected;
  }
  if (!has_p && !has_q) return kLaxRejected;
  if (!has_q) return same(p, P) ? 20 : near(p, P) ? 15 : same(p, Q) ? 10 : near(p, Q) ? 5 : kLaxRejected;
  if (!has_p) return same(q, Q) ? 20 : near(q, Q) ? 15 : same(q, P) ? 10 : near(q, P) ? 5 : kLaxRejected;
  // With two on each side nothing is matched crosswise and one miss rejects: N and S against NE
  // and S give 25, against N and N nothing.
  if (!(same(p, P) || near(p, P)) || !(same(q, Q) || near(q, Q))) return kLaxRejected;
  return 30 - (same(p, P) ? 0 : 5) - (same(q, Q) ? 0 : 5);
}

lacs_text_view streets() { return lacs_text(lf::kStrName); }

}  // namespace

const char* lax_street_key(const char* zip, const char* predir, const char* name, const char* suffix,
                           const char* postdir, char kind) {
  char key[lf::kStreetKeySize];
  std::memset(key, ' ', sizeof key);
  put(key, lf::kStreetZip, 5, zip);
  if (kind == 'P') {
    put(key, lf::kStreetName, lf::kStreetNameWidth, "PO BOX");
  } else if (kind == 'R') {
    put(key, lf::kStreetName, lf::kStreetNameWidth, name);
  } else {
    put(key, lf::kStreetPredir, 2, predir);
    put(key, lf::kStreetName, lf::kStreetNameWidth, name);
    put(key, lf::kStreetSuffix, 4, suffix);
    put(key, lf::kStreetPostdir, 2, postdir);
  }
  return streets().find(key, sizeof key);
}

const char* lax_street_match(const char* zip, const char* predir, const char* name, const char* suffix,
                             const char* postdir, const char* required) {
  char zip_key[5];
  std::memset(zip_key, ' ', sizeof zip_key);
  put(zip_key, 0, 5, zip);
  const lacs_text_view v = streets();
  // The ZIP leads each record, so its records lie together from here and the loop can stop at the
  // first other ZIP.
  const std::size_t lo = v.lower_bound(zip_key, sizeof zip_key);
  const char* input = name != nullptr ? name : "";
  fcmn_word_list words;
  const int count = fcmn_words(input, words);
  const char* best = nullptr;
  int best_score = 0;
  bool tie = false;
  for (std::size_t i = lo; i < v.count && std::memcmp(v.record(i), zip_key, sizeof zip_key) == 0; ++i) {
    const char* r = v.record(i);
    char record_name[lf::kStreetNameWidth + 1];
    field(r, lf::kStreetName, record_name);
    if (record_name[0] == '\0' || record_name[0] != input[0]) continue;
    int s = token_similarity(record_name, words, count, required);
    // -1 is final, while a merely low score gets a second try on the whole name below.
    if (s == -1) continue;
    if (s < 75) s = similarity(input, record_name);
    if (s < 75) continue;
    const int d = lax_dir_score(predir, suffix, postdir, r);
    if (d == kLaxRejected) continue;
    const int t = s + d;
    // Without directionals, a name at 75 survives a record suffix the input lacks (75 - 10 = 65)
    // but not a conflicting one (75 - 20 = 55).
    if (t < 65) continue;
    if (best == nullptr || t > best_score) {
      best = r;
      best_score = t;
      // A higher total cancels an earlier tie: 90, 90, 95 ends with one best record.
      tie = false;
    } else if (t == best_score) {
      tie = true;
    }
  }
  if (best == nullptr) return nullptr;
  thread_lax_state().street_outcome = tie ? kLaxStreetTie : kLaxStreetBest;
  return tie ? nullptr : best;
}

int lax_dir_score(const char* predir, const char* suffix, const char* postdir, const char* record) {
  char p[3], s[5], q[3];
  field(record, lf::kStreetPredir, p);
  field(record, lf::kStreetSuffix, s);
  field(record, lf::kStreetPostdir, q);
  const int d = directional_part(predir, postdir, p, q);
  // Must come before the suffix points are added, or callers would no longer recognize the value.
  // Real totals run from -30 to 50.
  if (d == kLaxRejected) return kLaxRejected;
  if (empty(suffix)) return d + (s[0] == '\0' ? 20 : -10);
  return d + (std::strcmp(s, suffix) == 0 ? 20 : -20);
}
