// The reply writers of the server, as the engine calls them.
//
// The server formats the record reply and the label reply of the address
// that the calling thread has just matched, reading the thread's record.
// It installs its writers once at start, before any server thread runs;
// match_request (match_entry.h) calls them. Without installed writers the
// reply is empty (length 0).
#pragma once

struct reply_writers {
  // Writes the record reply into target, or into the calling thread's slot
  // reply buffer when target is null; returns its length.
  int (*record_reply)(char* target) = nullptr;
  // Writes the label reply into the calling thread's slot reply buffer;
  // returns its length.
  int (*label_reply)() = nullptr;
};

// Installs the writers (either may be null). Call before threads use the
// engine; any thread may read them afterwards.
void install_reply_writers(const reply_writers& writers);

// The installed writers.
reply_writers installed_reply_writers();
