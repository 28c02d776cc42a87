// The shared conversion of the street rows of the street searches into
// street candidates of the pool, and the key search's sink that makes one
// of every kept street.
//
// Thread-safety: works on the calling thread's record only.
#pragma once

#include "common/clue_set.h"

struct thread_record;

// Match method of the candidates of the key search ("ANALYSIS").
constexpr int STREET_ROW_METHOD_ANALYSIS = 15;
// Street row fields that hold no value.
constexpr int STREET_ROW_NONE = -1;

// One street row, its fields read: the range fields of str_N and, for a
// scored row, the name scoring of the row.
struct street_row {
  const char* name = "";  // the street name
  int range = 0;          // rng: the street's ZIP+4 block
  int street_key = -1;    // aps
  int zip_key = -1;       // apz
  int suffix_key = STREET_ROW_NONE;       // sfx
  int directionals = STREET_ROW_NONE;     // sdr: pre-directional code * 16 + post-directional code
  int service = 0;                        // svc
  int urbanization_key = STREET_ROW_NONE;  // apu
  // False for a row of an exact lookup: the name scores 100 over the
  // tokenizer's street-name span, and the fields below are not read.
  bool scored = false;
  int score = 100;
  int first_token = -1;
  int last_token = -1;
  int word_match = 0;  // input token of the word match (the row's third value); 0 none
  const char* words[3] = {nullptr, nullptr, nullptr};  // unmatched name words: first, middle, last
};

// Makes a fresh street candidate ('S') of row with match method `method`
// and creator flag `creator`: its street name (replaced_name instead of the
// row's name when not null, counted in its replaced-name count), ZIP and street keys, directionals
// (fcmn_dir_text), suffix (Apk2Sfx), service flags PHYC_FLAG_SVC_BOTH or
// PHYC_FLAG_SVC_ONLY for svc bit 0x10, name score and token span, word
// texts and word match, urbanization key and name (Apu2Urb); then runs
// HgrAt_step on it with the row's svc. Returns HgrAt_step's result (1 when
// a highrise or firm candidate was kept), or 0 when the pool is full
// (logged by GetPhyc) or a lookup of the suffix or urbanization name
// failed (logged "Apk2Sfx()" or "Apu2Urb()"); the candidates made before
// stay.
int phyc_from_street_row(thread_record& r, int method, int creator, const street_row& row,
                         const char* replaced_name);

// Makes a street candidate of every row of `text`, the rows of a street
// lookup: scored rows (15 fields) when `scored`, else the 8 fields of an
// exact row; each through phyc_from_street_row with `method`, creator 0 and
// replaced_name. A row that cannot be read logs "ERROR: <routine>(mbuf)"
// under "<routine>()" with the rows and the request lines, and ends the
// conversion; so does a full pool (logged by GetPhyc). Returns 1 when the
// highrise step of a row's candidate kept a candidate, else 0; the
// candidates made stay in every case.
int street_rows_to_candidates(thread_record& r, const char* text, bool scored, int method, const char* routine,
                              const char* replaced_name);

// The street_clue_sink of the key search (street_key_search.h): the
// clue's range row as a scored street row of method "ANALYSIS", created by
// the clue's matching token.
int clue_to_candidate(thread_record& r, const CLUE& clue);
