// Hands the best city of a search over to the work record.
#include "matching/city_pick.h"

#include "matching/record_text.h"
#include "matching/thread_record.h"

int city_pick_finish(thread_record& r, int probe, int state_key, const city_pick& best, int result,
                     std::uint8_t* postal, std::uint8_t* nonpostal) {
  *postal = 0;
  *nonpostal = 0;
  if (best.score <= 0) return 0;
  const bool is_postal = best.city_key >= 0;
  // The lookup is needed just for a postal city: a pick without a city key is non-postal already,
  // so the || skips the call.
  const bool has_npc_rows = !is_postal || npc_name_rows(r, best.name_key, state_key) > 0;
  *postal = is_postal ? 1 : 0;
  *nonpostal = has_npc_rows ? 1 : 0;
  if (probe != 0) {
    copy_cut(r.work_cz.city_name, sizeof r.work_cz.city_name, best.name);
    return result;
  }
  // The two flags are set by now, while work_cz is still untouched. A result of 80 comes back as
  // -80.
  if (best.open_tie) return -result;
  // The copy has to come first because it would overwrite the fields set below.
  cityzip_copy(r.work_cz, r.city_cz);
  if (is_postal) {
    r.work_cz.city_key = best.city_key;
    copy_cut(r.work_cz.city_name, sizeof r.work_cz.city_name, best.name);
    r.work_cz.name_key = best.name_key;
  }
  if (has_npc_rows) {
    copy_cut(r.work_cz.npc_name, sizeof r.work_cz.npc_name, best.name);
    r.work_cz.npc_name_key = best.name_key;
  }
  r.work_cz.city_score = result;
  return result;
}
