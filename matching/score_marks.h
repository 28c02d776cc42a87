// What scoring records about one candidate: the address flags of the
// thread record, the CASS log's penalties and bonuses with the points they
// add to its totals, and the marks appended to the candidate's z4_notes.
//
// Every function works on the record it is given, which must be the
// calling thread's (the CASS log bits go to the thread's bound context).
#pragma once

#include "matching/phy_candidate.h"

struct thread_record;

// Address flag bit n (0-55) of the candidate being scored; bits outside
// the set are ignored (address_flag answers false).
void address_flag_set(thread_record& r, int n);
bool address_flag(const thread_record& r, int n);

// Sets penalty (bonus) bit n of the CASS log and adds the points to the
// log's penalty (bonus) total and to the points recorded for n.
void charge_penalty(thread_record& r, int n, int points);
void grant_bonus(thread_record& r, int n, int points);

// Appends mark to the candidate's z4_notes, cut at its 32 characters.
void note_add(candidate_address& a, const char* mark);
// Puts mark in front of the z4_notes; the end of the notes is cut to fit.
void note_prepend(candidate_address& a, const char* mark);
// True when the z4_notes contain mark.
bool note_has(const candidate_address& a, const char* mark);
