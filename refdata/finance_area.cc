/*
 * Finds out with one aggregate query which service bits occur among the ZIPs of a finance area,
 * and keeps the answer in the thread's lookup scope. finance_area_has reads it from there, so it
 * answers for the last SetFno call on the same thread.
 */
#include "refdata/finance_area.h"

#include <cstring>

#include "refdata/amsii_query.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_sql.h"

namespace {

// The svc bit of each flag, in flag order.
constexpr int kFlagBits[kFinanceFlags] = {1, 2, 4, 8, 16, 32, 128};

}  // namespace

int SetFno(int state_key, int city_key, int group, int finance, const char* finance_list, int (*flags)[kFinanceFlags]) {
  lookup_scope& scope = thread_lookup_scope();
  scope.state_key = state_key;
  scope.city_key = city_key;
  scope.city_group = group;
  // Cleared before any return, so flags of an earlier search do not outlive a failure.
  std::memcpy(scope.service_flags, "       ", sizeof scope.service_flags);
  if (flags != nullptr) std::memset(*flags, 0, sizeof *flags);
  const char* list = finance_list != nullptr ? finance_list : "";
  if (state_key == -1 || (finance == -1 && list[0] == '\0')) return 1;

  sql_statement s;
  s.add("SELECT count(*)");
  // The maximum is nonzero when at least one ZIP has the bit.
  for (const int bit : kFlagBits) s.addf(",max(svc&%d)", bit);
  s.addf(" FROM zp5_%d WHERE ", state_key);
  if (finance != -1) {
    s.addf("fno=%d", finance);
  } else {
    s.key_condition("fno", list);
  }
  stored_rows r;
  if (const int rc = r.run(s, "fx()", true); rc < 0) return rc;
  if (!r.next() || r.number(0, 0) == 0) return 1;
  for (int i = 0; i < kFinanceFlags; ++i) {
    // Column 0 is the count, so flag i is in column i + 1.
    if (r.number(1 + static_cast<unsigned>(i), 0) == 0) continue;
    scope.service_flags[i] = 'X';
    if (flags != nullptr) (*flags)[i] = 1;
  }
  return 1;
}

bool finance_area_has(finance_flag flag) { return thread_lookup_scope().service_flags[flag] == 'X'; }
