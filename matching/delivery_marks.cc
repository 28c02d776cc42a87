/*
 * Turns a candidate's fields into its two marks, checking the request flag and the needed fields
 * before each lookup, so a missing field gives an empty mark.
 */
#include "matching/delivery_marks.h"

#include "matching/candidates.h"
#include "matching/request_flags.h"
#include "refdata/elot.h"
#include "refdata/rdi.h"

const char* elot_of(const request_flags& flags, const match_candidate& c) {
  if (flags.elot == 0 || c.carrier_route[0] == '\0' || c.zip4[0] == '\0') return "";
  // elot_code reads two delivery point digits; the candidate keeps the
  // check digit behind them.
  const char* dp = c.delivery_point;
  // For an empty delivery point the second character is not read.
  const char point[3] = {dp[0], dp[0] != '\0' ? dp[1] : '\0', '\0'};
  return elot_code(c.zip, c.carrier_route, c.zip4, point);
}

char rdi_mark_of(const request_flags& flags, const match_candidate& c) {
  if (flags.rdi == 0 || c.zip4[0] == '\0' || c.delivery_point[0] == '\0') return '\0';
  return rdi_lookup(c.zip, c.zip4, c.delivery_point) != 0 ? 'R' : 'B';
}
