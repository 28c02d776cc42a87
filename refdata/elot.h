// The eLOT sequence data: loading the section files and the eLOT code of a
// delivery point.
//
// openelot reads every section file of the served ZIP prefixes whole into
// memory at server start (only when the eLOT service is enabled); elot_free
// releases them at shutdown. elot_section decodes the words of one route
// into the calling thread's entry table; elot_code finds a delivery point
// in it and writes the five-character eLOT code ("%c%04d": direction and
// sequence; "D0000" when there is none).
//
// Ownership and threads: openelot and elot_free run on the starting thread
// while no other thread reads the sections. Between them any thread may call
// elot_section and elot_code at once: the images are only read and each
// thread decodes into its own table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

// openelot results. (Files are read with positioned reads, which cannot
// fail as a seek does; those codes of the file layer are not given.)
constexpr int kElotOpenFailed = -2;  // a file cannot be opened, or its size read
constexpr int kElotNoMemory = -4;
constexpr int kElotReadFailed = -6;
constexpr int kElotDamaged = -7;  // the index does not fit the file (elot_format.h)

constexpr int kElotMaxEntries = 10000;
constexpr int kElotCodeSize = 6;  // five characters and NUL

// One decoded entry of a route.
struct elot_entry {
  int32_t addon_low = 0;
  int32_t addon_high = 0;
  int32_t point_low = 0;  // delivery points, 0 to 99
  int32_t point_high = 0;
  int32_t sequence = 0;
  char direction = 'A';  // 'A' ascending, 'D' descending
};

// The per-thread part: the entries of the last route decoded and the eLOT
// code of the current candidate. The engine's thread record embeds one and
// binds it; other threads get a private one of their own.
struct elot_thread_state {
  int count = 0;
  elot_entry entries[kElotMaxEntries];
  char code[kElotCodeSize] = {};
};

// The calling thread's state: the bound one, else the thread's own.
elot_thread_state& thread_elot_state();

// Binds state for the calling thread (nullptr returns to the thread's own).
// The caller keeps it alive while it is bound.
void bind_thread_elot_state(elot_thread_state* state) noexcept;

// Reads the section files "ML<version>.Z<nn>" of every served prefix nn
// (served_prefixes[nn] not 0) from directory, finding each name whatever
// its letter case. A directory ending in "%v" has it replaced by
// data_version (four digits MMYY); the directory may be given in the
// original "C:\NUV\..." form. A section whose file does not exist is absent
// (its routes have no eLOT). Sections loaded before are replaced. Returns
// 0, or a kElot* code logged under "openelot()"; on failure no section is
// loaded.
[[nodiscard]] int openelot(const char* directory, const char* data_version,
                           std::span<const uint8_t, 100> served_prefixes);

// Frees every section and sets the memory counter to 0. Returns 0.
int elot_free();

// Bytes of the sections held in memory (the "lot" count of the cache
// report). Any thread.
int64_t elot_memory_bytes();

// Decodes the route (type 'B', 'C', 'H' or 'R' followed by the digits of a
// number 0 to 999, such as "C001" or "C0001") of the five-digit ZIP into the calling thread's entry table.
// Returns the number of entries (at most kElotMaxEntries; a route with more
// keeps its first ones); 0 for another route type or form, a key of 0, a
// section not loaded, a route not in the index, or route words that end
// inside an entry.
int elot_section(const char* zip, const char* route);

// Sets the calling thread's eLOT code for a delivery point and returns it
// (valid until the thread's next call): "A0001" for a general delivery
// route (type 'G'); else the direction and sequence ("%c%04d") of the first
// entry of the route whose add-on range holds the add-on (four digits) and
// whose delivery point range holds the delivery point (two digits);
// "D0000" when there is none, or when its sequence passes 9999.
const char* elot_code(const char* zip, const char* route, const char* addon, const char* delivery_point);
