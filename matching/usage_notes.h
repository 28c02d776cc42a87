// Diagnostic texts of a candidate's token usage.
//
// In diagnostic mode every decision of the token usage is appended to the
// candidate's note text at its note end, which advances past what was
// written: a heading is the byte 0x1E and its text, an item the bytes 0x1E
// 0x1D and its text. Callers pass texts that begin with one blank. Writes
// stop at the end of the note text (note_text_size bytes with the NUL);
// without a note text (diagnostic mode off) nothing is written.
//
// Thread-safety: the candidate belongs to the calling thread's record.
#pragma once

#include "matching/phy_candidate.h"

void usage_heading(candidate_address& a, const char* format, ...) __attribute__((format(printf, 2, 3)));
void usage_item(candidate_address& a, const char* format, ...) __attribute__((format(printf, 2, 3)));

// An item naming a token range: `lead` with its one %s filled by `text`,
// then " USING n" or " USING n - m" (tokens counted from 1).
void usage_span_item(candidate_address& a, const char* lead, const char* text, int first, int last);
