// The library's process-wide state, gathered in one place: the two kept
// descriptions, the caller's message and note buffers, the current address
// record, the address-line list, and the delimited reader's store.
//
// Thread-safety: one caller at a time (the front end calls the library from
// one thread); nothing here is locked. Tests reset it with
// lists_context_reset().
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lists/address_record.h"
#include "lists/csv_reader.h"
#include "lists/imp_def.h"
#include "lists/line_reader.h"
#include "lists/nuv_print.h"

// The address lines a certification sends, in the order of the raw address
// recipe: pointers into the current address record.
struct raw_address_parts {
  const char* part[8];
  int count;
};

struct lists_context {
  imp_def file_desc;  // the layout of the file being imported or exported
  imp_def list_desc;  // the layout under which a list is held
  nuv_buffer msg;     // import and export results
  nuv_buffer note;    // description notes and errors
  address_record record;
  pave_values pave;
  raw_address_parts parts;
  csv_store csv;
  std::string delimited_header;  // header line of a delimited list, empty when none
  std::string fixed_record;      // the last fixed-field record read (a delimited one is csv.raw)
  // The streams of one run: input list, output list, exception list and
  // user-defined-field file.
  std::FILE* imp_fp;
  std::FILE* auto_fp;
  std::FILE* exc_fp;
  std::FILE* udf_fp;
  uint8_t line_end_mode = kLineEndUnlearned;  // of the input list
  // The header translation file, read on first use and dropped once a
  // header is processed.
  std::string xlate_text;
  bool xlate_loaded;
};

// The one context of the process.
lists_context& lists();

// Back to the state of a freshly loaded library: both descriptions reset,
// buffers unregistered, record cleared, store and header emptied, streams
// closed.
void lists_context_reset();
