// The ZIP+4 files of the loaded states and the reading of one block.
//
// openzp4 opens the file of every state with ZIP rows at server start;
// closezp4 closes them at shutdown. In memory mode each file is read whole
// into an image and closed again; in file mode the files stay open and each
// block is read on demand with positioned reads into the calling thread's
// one-block cache.
//
// Ownership and threads: openzp4 and closezp4 run on the starting thread
// while no other thread reads the files. Between them every thread may call
// zip4_block and zip4_block_flag at once, in either mode: the images and
// descriptors are only read, file reads name their own offset, and each
// thread has its own block cache. (The cache is per thread, not per
// process, so that file mode is safe from several threads.)
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "refdata/zip4_record.h"

constexpr int kZip4StateKeys = 62;  // state keys `ape` 0 to 61

// openzp4 results.
constexpr int kZip4OpenAlreadyOpen = -1;  // a state's file is already open
constexpr int kZip4OpenFailed = -2;       // a file cannot be opened
constexpr int kZip4OpenNoMemory = -3;     // no memory for an image
constexpr int kZip4OpenSizeFailed = -4;   // the size of a file cannot be read
constexpr int kZip4OpenReadFailed = -5;   // reading an image fails

// zip4_block results.
constexpr int kZip4BlockBadOffset = -1;  // no such state file, or a negative offset
constexpr int kZip4BlockNoHeader = -2;   // fewer header bytes than the header needs
constexpr int kZip4BlockNoMemory = -3;
constexpr int kZip4BlockPastEnd = -4;  // the block's length passes the end of the file
constexpr int kZip4BlockReadFailed = -5;

// A state whose ZIP+4 file is to be opened: a row of the state table.
struct zip4_state_file {
  int state_key = -1;     // `ape`, 0 to 61
  const char* code = "";  // two-letter state code, as it begins the file name
  int zip_count = 0;      // ZIP rows of the state; a state with none has no file
};

// Opens "<code><version>.ZP4" in directory for every state whose zip_count
// is above 0, finding the name whatever its letter case. A directory that
// ends in "%v" has it replaced by data_version (four digits MMYY); the
// directory may be given in the original "C:\NUV\..." form. memory_mode
// (bit 1 of Z4_DPV_CACHE) reads every file whole and adds its size to the
// memory counter. Returns 0, or a kZip4Open* code, logged under "openzp4()";
// on failure every file this call opened is closed again.
[[nodiscard]] int zip4_open_states(const char* directory, const char* data_version,
                                   std::span<const zip4_state_file> states, bool memory_mode);

// zip4_open_states for the loaded states of the state table (common/
// state_table.h): every entry whose row count is above 0.
[[nodiscard]] int openzp4(const char* directory, const char* data_version, bool memory_mode);

// Closes every open state file and frees the images (memory counter 0) and
// the calling thread's block cache. Returns 0, or -1 when closing a file
// failed (every file is released either way).
[[nodiscard]] int closezp4();

// Bytes of the ZIP+4 images held in memory (the "zp4" count of the cache
// report). Any thread.
int64_t zip4_memory_bytes();

// One block: its kind, record count and record bytes. In memory mode the
// bytes lie in the image and stay valid until closezp4; in file mode they
// lie in the calling thread's block cache and stay valid until that
// thread's next zip4_block call.
struct zip4_block_view {
  int kind = 0;
  uint32_t count = 0;
  std::span<const uint8_t> records;
};

// Reads the block at offset of the state's file. Returns 0 with *view set,
// or a kZip4Block* code, logged under "zip4_block()" with state key, offset
// and the system error. In file mode a block that was read whole stays in
// the thread's cache until another block is read; a failed read leaves the
// cache empty.
[[nodiscard]] int zip4_block(int state_key, int32_t offset, zip4_block_view* view);

// 1 when the block at offset is of kind 0 and its first record is an ALTR
// special record, else 0; -1 when the state has no file or the offset is
// negative, -2 when the block's first bytes cannot be read.
[[nodiscard]] int zip4_block_flag(int state_key, int32_t offset);

// The one-block cache of file mode. The engine's thread record embeds one
// and binds it; other threads get a private one of their own.
struct zip4_block_cache {
  bool valid = false;
  int state_key = -1;
  int32_t offset = 0;
  uint64_t generation = 0;  // the open that filled it; a later open or close empties it
  int kind = 0;
  uint32_t count = 0;
  uint64_t length = 0;
  std::unique_ptr<uint8_t[]> bytes;
};

// The calling thread's cache: the bound one, else the thread's own.
zip4_block_cache& thread_zip4_block_cache() noexcept;

// Binds cache for the calling thread (nullptr returns to the thread's own).
// The caller keeps it alive while it is bound.
void bind_thread_zip4_block_cache(zip4_block_cache* cache) noexcept;
