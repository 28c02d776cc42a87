/*
 * Ranks candidates that stay in the record's items array; the tree and the list hold only pointers
 * to them. A caller fills the slot from candidate_next, passes it to candidate_add, which rewrites
 * the list from the tree, and then raises the count itself. count_above and trim_candidates
 * shorten the list alone, so a later successful candidate_add lists the cut candidates again.
 */
#include "matching/candidate_list.h"

#include <cstring>

#include "common/limb.h"
#include "common/log.h"
#include "matching/thread_record.h"

namespace {

// A negative result ranks the key first: REL 90 type S against REL 80 type F gives -1, as the
// letter counts only at equal REL.
int by_rel_then_type(const void* key, const void* item) {
  const auto* a = static_cast<const match_candidate*>(key);
  const auto* b = static_cast<const match_candidate*>(item);
  if (a->rel != b->rel) return a->rel > b->rel ? -1 : 1;
  const auto ta = static_cast<unsigned char>(a->type_notes[0]);
  const auto tb = static_cast<unsigned char>(b->type_notes[0]);
  return ta == tb ? 0 : (ta < tb ? -1 : 1);
}

LIMB* take_node(void* pool) {
  candidate_state& s = *static_cast<candidate_state*>(pool);
  if (s.counters.tree_nodes >= CANDIDATE_TREE_NODES) return nullptr;
  // Emptying the tree only resets the count, so the slot may still hold an old node and is cleared
  // when taken.
  LIMB* node = &s.nodes[s.counters.tree_nodes++];
  *node = LIMB{};
  return node;
}

// Spares come back in the reverse order of taking; an absorbed node that is
// not the last taken stays taken until the tree is emptied.
void give_back_node(void* pool, LIMB* node) {
  candidate_state& s = *static_cast<candidate_state*>(pool);
  if (s.counters.tree_nodes > 0 && node == &s.nodes[s.counters.tree_nodes - 1]) --s.counters.tree_nodes;
}

struct flatten_walk {
  candidate_state* s;
  int n;
};

void list_one(void* item, void* user) {
  auto* w = static_cast<flatten_walk*>(user);
  if (w->n < MAX_CANDIDATES) w->s->list[w->n++] = static_cast<match_candidate*>(item);
}

void flatten(candidate_state& s) {
  flatten_walk w{&s, 0};
  walklimb(s.counters.tree_root, &list_one, &w, 0);
  s.counters.listed = w.n;
}

int insert(candidate_state& s, match_candidate& c) {
  const limb_source source{&take_node, &give_back_node, &s};
  if (limb_insert_from(&s.counters.tree_root, &c, &by_rel_then_type, source) != 0) {
    NUVLogErr(CANDIDATE_REFUSED, "candidate_add()", "CANDIDATE TREE FULL", nullptr);
    return CANDIDATE_REFUSED;
  }
  return CANDIDATE_ADDED;
}

bool has_route(const match_candidate& c) { return c.carrier_route[0] != '\0'; }

}  // namespace

match_candidate* candidate_next(thread_record& r) {
  candidate_state& s = r.candidates;
  if (s.counters.count >= MAX_CANDIDATES) {
    NUVLogErr(CANDIDATE_REFUSED, "candidate_add()", "TOO MANY CANDIDATES", nullptr);
    return nullptr;
  }
  // The count is not raised here, so the slot of a refused candidate is handed out again.
  match_candidate* c = &s.items[s.counters.count];
  std::memset(c, 0, sizeof *c);
  c->log_text = r.empty_text;
  // Must follow the clearing: index 0 would name a real pool record.
  c->pool_index = -1;
  c->first_pool_index = -1;
  c->dpv_result = 255;
  return c;
}

int candidate_add(thread_record& r, match_candidate& c) {
  const int result = insert(r.candidates, c);
  if (result == CANDIDATE_ADDED) flatten(r.candidates);
  return result;
}

// A REL changed after its insert does not move the candidate in the tree; inserting the candidates
// again does.
int rebuild_candidates(thread_record& r) {
  candidate_state& s = r.candidates;
  reset_candidates(r);
  int result = 1;
  for (int i = 0; i < s.counters.count && result == 1; ++i) {
    if (insert(s, s.items[i]) != CANDIDATE_ADDED) result = CANDIDATE_REFUSED;
  }
  flatten(s);
  return result;
}

void reset_candidates(thread_record& r) {
  r.candidates.counters.tree_root = nullptr;
  r.candidates.counters.tree_nodes = 0;
}

int count_above(thread_record& r, int rel) {
  candidate_counters& k = r.candidates.counters;
  int n = 0;
  while (n < k.listed && r.candidates.list[n]->rel > rel) ++n;
  k.listed = n;
  return n;
}

// With a at or below b, the first REL below a ends the list and the route never matters. With a =
// 89 and b = 60, RELs 60 to 88 stay only with a route.
int trim_candidates(thread_record& r, int a, int b) {
  candidate_state& s = r.candidates;
  int kept = 0;
  for (int i = 0; i < s.counters.listed; ++i) {
    match_candidate* c = s.list[i];
    if (c->rel < a && c->rel < b) break;
    if (c->rel < a && !has_route(*c)) continue;
    s.list[kept++] = c;
  }
  s.counters.listed = kept;
  return kept;
}
