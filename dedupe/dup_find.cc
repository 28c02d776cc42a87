#include "dedupe/dup_find.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/similarity.h"
#include "dedupe/name_tables.h"

namespace {

constexpr int kProgressEvery = 500;
constexpr int kFirmAgree = 80;      // fuzzy score from which a firm's names agree
constexpr int kPartialAgree = 85;   // the same for names lacking a first or last name
constexpr int kSimilarName = 90;    // similarity or phonetic similarity of equal names

dup_name_cache& cache_of(DUP_RECORD& record) {
  if (!record.cache) record.cache = std::make_unique<dup_name_cache>();
  return *record.cache;
}

// The texts of a record are NUL-ended, so their data() are C strings.
const phonetic_codes& codes_of(std::string_view word, std::unique_ptr<phonetic_codes>& slot) {
  if (!slot) slot = std::make_unique<phonetic_codes>(word.data());
  return *slot;
}

// Names that are equal, or alike in spelling or in sound.
bool similar_names(std::string_view a, std::unique_ptr<phonetic_codes>& a_codes, std::string_view b,
                   std::unique_ptr<phonetic_codes>& b_codes) {
  if (a == b) return true;
  if (similarity(a.data(), b.data()) >= kSimilarName) return true;
  return word_similarity(codes_of(a, a_codes), codes_of(b, b_codes)) >= kSimilarName;
}

// 1 when m's nickname list of `name` (its first or middle name) holds
// r_name; 0 when not; -1 when the list cannot be built.
int nickname_holds(std::string_view name, std::unique_ptr<std::string>& list, std::string_view r_name) {
  try {
    if (!list) {
      auto built = std::make_unique<std::string>();
      nickname_list(name, built.get());
      list = std::move(built);
    }
    if (list->empty()) return 0;
    return list->find("::" + std::string(r_name) + "::") != std::string::npos ? 1 : 0;
  } catch (const std::bad_alloc&) {
    NUVLog("FATAL name_match() ERROR", "malloc()", name.data());
    return -1;
  }
}

bool single_letter(std::string_view name) { return name.size() == 1; }

// The first character of a text, NUL for an empty one.
char first_char(std::string_view text) { return text.empty() ? '\0' : text[0]; }

bool same_run(const DUP_RECORD& first, const DUP_RECORD& m) {
  if (!first.has_address || !m.has_address) return false;
  if (std::strcmp(first.zip5, m.zip5) != 0 || first.address_key() != m.address_key()) return false;
  return m.highrise || std::strcmp(first.zip4, m.zip4) == 0;
}

// The level's exception: the record and its neighbour in the whole list
// (its next record, or its previous when it is the last) are at the same
// address key and differ in the second address piece.
bool unit_differs_from_neighbour(const DUP_RECORD& record) {
  const DUP_RECORD* neighbour = record.next != nullptr ? record.next : record.previous;
  if (neighbour == nullptr || !record.has_address || !neighbour->has_address) return false;
  return record.address_key() == neighbour->address_key() && record.address_part(0) != neighbour->address_part(0);
}

bool level_keeps(const DUP_RECORD& record, int level) {
  const bool applies = level == DUP_LEVEL_ALL || (level == DUP_LEVEL_HIGHRISE && record.highrise);
  return applies && unit_differs_from_neighbour(record);
}

void decide(DUP_RECORD& record, std::int64_t mark, dup_search& search) {
  record.mark = mark;
  if (mark == DUP_DUPLICATE) ++search.duplicates;
  record.free_names();
  ++search.processed;
  if (search.progress && search.processed % kProgressEvery == 0) search.progress(search);
}

}  // namespace

int name_match(DUP_RECORD& r, DUP_RECORD& m) {
  // Decision: agreeing first names (equal ones too) still need agreeing
  // middle names.
  dup_name_cache& rc = cache_of(r);
  dup_name_cache& mc = cache_of(m);
  if (r.first() != m.first()) {
    if (single_letter(r.first()) || single_letter(m.first())) {
      if (first_char(r.first()) != first_char(m.first())) return 0;
    } else if (!similar_names(r.first(), rc.first_codes, m.first(), mc.first_codes)) {
      if (nickname_holds(m.first(), mc.first_nicknames, r.first()) != 1) return 0;
    }
  }
  if (r.middle().empty() || m.middle().empty() ||
      similar_names(r.middle(), rc.middle_codes, m.middle(), mc.middle_codes)) {
    return 1;
  }
  if (single_letter(r.middle()) || single_letter(m.middle())) {
    return first_char(r.middle()) == first_char(m.middle()) ? 1 : 0;
  }
  return nickname_holds(m.middle(), mc.middle_nicknames, r.middle()) == 1 ? 1 : 0;
}

int names_agree(DUP_RECORD& r, DUP_RECORD& m) {
  if (r.name() == m.name()) return 1;  // both empty, or equal
  if (!r.suffix().empty() && !m.suffix().empty() && r.suffix() != m.suffix()) return 0;
  const bool firm = r.firm_words != 0 || m.firm_words != 0;
  if (firm && !r.name().empty() && !m.name().empty()) {
    if (fuzzy_name_score(r.name().data(), m.name().data()) >= kFirmAgree) return 1;
  } else if (r.first().empty() || r.last().empty() || m.first().empty() || m.last().empty()) {
    return first_char(r.name()) == first_char(m.name()) &&
                   fuzzy_name_score(r.name().data(), m.name().data()) >= kPartialAgree
               ? 1
               : 0;
  }
  if (r.first().empty() || r.last().empty() || m.first().empty() || m.last().empty()) return 0;
  if (first_char(r.last()) != first_char(m.last())) return 0;
  dup_name_cache& rc = cache_of(r);
  dup_name_cache& mc = cache_of(m);
  if (!similar_names(r.last(), rc.last_codes, m.last(), mc.last_codes)) return 0;
  return name_match(r, m);
}

void link_dup_records(DUP_RECORD* const* records, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    records[i]->previous = i > 0 ? records[i - 1] : nullptr;
    records[i]->next = i + 1 < count ? records[i + 1] : nullptr;
    records[i]->next_open = records[i]->next;
  }
}

DUP_RECORD* next_undecided(DUP_RECORD* record) {
  DUP_RECORD* found = record;
  while (found != nullptr && found->mark < 0) found = found->next_open;
  // Every record passed over is decided: it may point past them all.
  while (record != nullptr && record != found) {
    DUP_RECORD* after = record->next_open;
    record->next_open = found;
    record = after;
  }
  return found;
}

DUP_RECORD* find_duplicates(DUP_RECORD* first, dup_search& search) {
  const std::int64_t run = first->offset + 1;
  first->mark = run;
  // Kept between calls: a search makes one run after another.
  thread_local std::vector<DUP_RECORD*> members;
  thread_local std::vector<DUP_RECORD*> agreeing;
  members.clear();
  agreeing.assign(1, first);
  for (DUP_RECORD* m = next_undecided(first->next_open); m != nullptr && same_run(*first, *m);
       m = next_undecided(m->next_open)) {
    m->mark = run;
    members.push_back(m);
  }
  DUP_RECORD* survivor = first;
  for (DUP_RECORD* m : members) {
    if (names_agree(*first, *m)) {
      survivor = m;
      agreeing.push_back(m);
    } else {
      m->mark = DUP_UNDECIDED;  // decided later, in a run of its own
    }
  }
  for (DUP_RECORD* m : agreeing) {
    const bool kept = m == survivor || level_keeps(*m, search.level);
    decide(*m, kept ? DUP_KEPT : DUP_DUPLICATE, search);
  }
  return next_undecided(first);
}

void find_all_duplicates(DUP_RECORD* head, dup_search& search) {
  for (DUP_RECORD* r = next_undecided(head); r != nullptr; r = find_duplicates(r, search)) {
  }
}
