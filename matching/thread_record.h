// The engine's per-thread match record.
//
// All state of one match lives in the calling thread's thread_record: the
// address lines and their tokens, the Publication 28 forms and the parse,
// the last line, the search state, the candidate pools and lists, the
// request flags and the thread's contexts of the common library and of the
// reference data (the AMS-II connection, the ZIP+4 block cache, the eLOT
// route, the DPV section and the LACSLink lookup), which the record embeds
// and binds for its thread. The record is allocated once per thread, on the
// thread's first use of the engine, reused for every address and freed when
// the thread ends; nothing in it is freed before.
//
// Thread-safety: a record belongs to its thread. Engine functions take the
// record of the calling thread; no two threads share one.
#pragma once

#include <cstdint>

#include "common/burst_block.h"
#include "common/thread_context.h"
#include "matching/candidates.h"
#include "matching/cityzip.h"
#include "matching/delivery_forms.h"
#include "matching/delivery_parse.h"
#include "matching/input_token.h"
#include "matching/lacs_conversion.h"
#include "matching/line_table.h"
#include "matching/match_slot.h"
#include "matching/observation.h"
#include "matching/phy_candidate.h"
#include "matching/request_flags.h"
#include "matching/search_state.h"
#include "matching/urbanization.h"
#include "refdata/amsii_context.h"
#include "refdata/dpv_tables.h"
#include "refdata/elot.h"
#include "refdata/lacs_lookup.h"
#include "refdata/lookup_scope.h"
#include "refdata/zip4_block.h"

constexpr int PMB_SIZE = 33;
constexpr int FIRM_LINE_SIZE = 256;

// Chosen index values.
constexpr std::int16_t CHOSEN_STOPPED = -2;  // the address stopped before or without the searches

// The per-address words; default-constructed is the start of an address.
struct address_words {
  std::int16_t chosen = 0;          // CHOSEN_STOPPED, 0 or -1 none, else the list position
  std::int8_t last_line_index = 0;  // index of the last address line
  std::int8_t lacs_result = 0;      // LACSLink result code
  char pmb[PMB_SIZE] = {};          // PMB number
  char zip5[6] = {};                // ZIP5 and ZIP+4 texts of the last line
  char zip4[5] = {};
  // Nothing is decided at the start: 255, not 0, which would name CITY.
  std::uint8_t observation = OBS_NONE;
  char result_type = ' ';           // the result type letter
  std::uint8_t street_stop = 0;     // the street-search stop flag
  std::uint8_t ews_hit = 0;         // 0 none; 1-3 where the EWS table held the street
  std::uint8_t pass_kind = 0;       // search pass kind: 0, 1 ZIP move, 2 dropped ZIP
  std::uint8_t perfect = 0;         // a candidate scored as a (visibly) perfect address
};

// Input that did not fit in a fixed table of the record: it was cut off
// and counted here.
struct input_cuts {
  std::uint16_t words = 0;       // words beyond the 32 tokens of the address
  std::uint16_t forms = 0;       // alternate forms beyond 8 per token or longer than 15 characters
  std::uint16_t line_texts = 0;  // stored line texts cut to 255 characters
  std::uint16_t lines = 0;       // lines beyond the line table
  std::uint16_t pmb = 0;         // PMB numbers cut to 32 characters
};

// The token analysis of the address; default-constructed is the start of
// an address.
struct token_analysis {
  std::uint8_t token_count = 0;
  char record_type = TYPE_NONE;  // of the delivery line (tokenize_line)
  delivery_token_lists lists = {};
  std::uint8_t swapped = 0;      // the name line was matched in place of address line 1
  // The span of the current Publication 28 kind (select_kind_span).
  char kind_letter = 0;
  std::int8_t kind_span_first = -1;
  std::int8_t kind_span_last = -1;
  std::uint8_t span_failed = 0;
  // Token positions of the last line.
  std::int8_t zip_token = -1;
  std::int8_t state_token = -1;
  std::int8_t state_first = -1;
  std::int8_t state_last = -1;
  std::int8_t saved_state_first = -1;
  std::int8_t saved_state_last = -1;
  std::int8_t city_first = -1;
  std::int8_t city_last = -1;
  std::int8_t delivery_last = -1;  // last token of the delivery part
  delivery_forms forms;
  input_cuts cuts;
};

// Values of the server's replies and burst service kept per thread.
struct server_values {
  int reply_numbers[2];     // two match-state numbers of the record reply header
  std::uint8_t mode;
  std::uint8_t lastline_marks;
  char key_word[33];
  char elot_code[8];
  char line_buffers[3][128];
  std::uint8_t burst_dump;
  int burst_logic;
  int burst_months;
  char burst_client[kBurstClientTextMax + 1];
};

struct thread_record {
  std::uint8_t address_flags[ADDRESS_FLAG_BYTES] = {};  // of the candidate being scored
  address_words words;
  // A reference lookup of the current address failed in the database (the
  // failure is logged where it happened): the address must not end as if
  // the data had simply held nothing. Cleared by reset_address.
  std::uint8_t data_failure = 0;
  token_analysis analysis;
  // What the reference lookups read of the address and the search under
  // way; every key -1 in a new thread.
  lookup_scope scope;
  search_state search = {};
  current_candidate_record current = {};
  match_slot* slot = &own_slot;
  request_flags request;
  char firm_line[FIRM_LINE_SIZE] = {};  // copy of the name line, read as the firm name
  line_table lines;
  delivery_parse parse;
  cityzip_record work_cz;
  lastline_state lastline;
  input_token tokens[MAX_TOKENS] = {};
  cityzip_record zip_cz;
  cityzip_record city_cz;
  cityzip_record apz_cz;
  candidate_state candidates = {};
  phy_pool_state pool_state;
  phy_candidate pool[PHY_POOL_SIZE] = {};
  urbanization_state urb = {};
  common_thread_context common;
  amsii_thread_context amsii;
  zip4_block_cache zip4_cache;  // file mode's one-block cache
  elot_thread_state elot;       // the last eLOT route and code
  dpv_thread_state dpv;         // the current DPV section
  lax_thread_state lacs;        // the LACSLink lookup
  lax_conversion_state lacs_conversion;  // the LACSLink conversion of the address
  server_values server = {};
  match_slot own_slot;
  char empty_text[1] = {};  // what unset slot lines point to
};

// The calling thread's record, made and bound on the thread's first call;
// nullptr when the heap refuses it (logged "mem_request=N" under
// "current_record()"; a later call tries again).
thread_record* current_record() noexcept;

// Binds the server's slot for the calling thread (null: the record's own
// slot). The caller keeps the slot alive while it is bound. Returns false
// when the thread has no record (allocation refused).
bool bind_match_slot(match_slot* slot) noexcept;

// Resets the per-address state of the record, before each address and
// before the swapped retry: search positions, last-line outcome, token
// analysis, per-address words, the diagnostic note pools (diagnostic mode),
// current_candidate, zip_cz and city_cz, the unique-ZIP table and ZIP-move
// lists, the candidate counters and tree, the candidate pool, the
// urbanization lists, the Puerto Rico flag, the data-failure flag and the
// LACSLink conversion.
void reset_address(thread_record& r);
