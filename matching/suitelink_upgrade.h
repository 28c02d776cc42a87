// The SuiteLink upgrade of a ZIP+4 assignment: a business at a highrise
// or firm address that the lookup coded to its default add-on ('D') gets
// its own suite from the SuiteLink data, found by the ZIP+4, the primary
// number and the request's firm line, and the candidate is coded again
// with that suite.
//
// Thread-safety: works on the calling thread's record and connection.
#pragma once

#include "refdata/slk.h"

struct thread_record;
struct zip4_lookup_query;
struct phy_candidate;

// The suite of the thread's firm line at ZIP zip (5 digits), add-on addon
// (4 digits) and primary number: slk_lookup of the 9-digit ZIP+4. Returns
// slk_lookup's result; *suite is written when it is 1 or more.
int slk_convert(const thread_record& r, const char* zip, const char* addon, const char* primary, slk_suite* suite);

// Upgrades query q, whose first assignment returned first_rc, for pool
// record c (the record handed out last). It applies when the request asks
// for SuiteLink, the ZIP is not a unique ZIP, the assigned add-on is all
// digits, the flags text holds 'D' and the firm line is not empty; then
// slk_convert must give a suite whose designator, at the thread's
// SuiteLink street and ZIP keys and the primary number, has exactly one
// highrise row (HgrAtUty). The candidate takes the suite and is looked up
// again in that row's block without number variants (once more with the
// designator as secondary number when the suite has none). On success
// "G" is appended to the flags text, c's secondary number moves to its
// previous secondary (unless it was the suite's already), and the re-run's
// result is returned. The upgrade is refused, logged "ERROR: SLK would
// loose secondary data" with "Conversion aborted", when c already holds a
// previous secondary that the suite would replace. A refused or failed
// upgrade leaves q as the first assignment left it and returns first_rc.
int suitelink_upgrade(thread_record& r, zip4_lookup_query& q, phy_candidate& c, int first_rc);
