// The stages of the delivery-line driver that need the reference data:
// the last-line resolution, the searches with their resolution, the
// urbanization search, the primary-name count and the LACSLink step.
//
// The engine runs without reference data lookups until the program
// installs its stages: the last line is then read from the tokens alone
// (lastline_tokens.h), no search runs (the address stops where the searches
// would begin, with nothing decided), no urbanization line is found, no
// line status is asked, and the LACSLink result is 0.
//
// Install once at start, before threads use the engine; any thread may
// read them afterwards.
#pragma once

struct thread_record;

struct engine_stages {
  // Resolves the last line: 1 when a ZIP or city was resolved, else 0
  // with OBSERVATION set and the chosen index CHOSEN_STOPPED.
  int (*resolve_lastline)(thread_record& r) = nullptr;
  // Searches the ZIP contexts and resolves the candidates; sets OBSERVATION
  // and the chosen index.
  void (*search_contexts)(thread_record& r) = nullptr;
  // The index of the urbanization line of a Puerto Rico address, or -1.
  int (*urbanization_line)(thread_record& r) = nullptr;
  // The number of reference rows that know `name` as a primary name.
  int (*primary_name_count)(thread_record& r, const char* name) = nullptr;
  // The LACSLink conversion of the chosen candidate; sets the LACSLink
  // result code.
  void (*lacslink_step)(thread_record& r) = nullptr;
};

// Installs the stages; a null stage keeps the behaviour without reference
// data described above.
void install_engine_stages(const engine_stages& stages);

// The installed stages; resolve_lastline is never null (the token reading
// stands in for it).
engine_stages installed_engine_stages();

// Keeps the installed stages but the searches, so that an address is
// matched up to where its searches would begin (the last line resolved,
// the delivery line parsed, nothing decided). Install-time only, like
// install_engine_stages.
void stop_engine_before_search();
