// A level pool: every SORT_GROUP (or PACK) of a run, recorded in the order
// made, with where each level's records begin and end.
//
// Records sit in blocks of 512 pointers; a new block is added when the last
// is full, without any limit on the number of blocks. The pool owns its
// records and frees them, and its blocks, on clear() and destruction.
//
// Thread-safety: a pool belongs to one run on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "presort/core/presort_levels.h"

inline constexpr std::size_t kPoolBlockRecords = 512;

// Where a record sits: its block and its slot in the block.
struct pool_place {
  std::size_t block = 0;
  std::size_t slot = 0;
};

// Per level: how many records it has and where its first and last are.
struct pool_level_span {
  std::size_t count = 0;
  pool_place first;
  pool_place last;
};

template <class Record>
class level_pool {
 public:
  level_pool() = default;
  level_pool(const level_pool&) = delete;
  level_pool& operator=(const level_pool&) = delete;
  ~level_pool() { clear(); }

  // A new zeroed record of `level`, recorded in the pool; nullptr when the
  // heap refuses it (the pool is then unchanged).
  Record* make(LEVEL level) {
    if (size_ == blocks_.size() * kPoolBlockRecords) {
      auto block = std::unique_ptr<block_type>(new (std::nothrow) block_type{});
      if (block == nullptr) return nullptr;
      try {
        blocks_.push_back(std::move(block));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    }
    Record* record = new (std::nothrow) Record{};
    if (record == nullptr) return nullptr;
    record->level = level;
    const pool_place place{size_ / kPoolBlockRecords, size_ % kPoolBlockRecords};
    (*blocks_[place.block])[place.slot] = record;
    ++size_;
    pool_level_span& span = levels_[level];
    if (span.count++ == 0) span.first = place;
    span.last = place;
    return record;
  }

  std::size_t size() const { return size_; }
  const pool_level_span& level(LEVEL l) const { return levels_[l]; }
  Record* at(pool_place place) const { return (*blocks_[place.block])[place.slot]; }

  // Frees every record and block; the pool is empty afterwards.
  void clear() {
    for (std::size_t i = 0; i < size_; ++i) delete (*blocks_[i / kPoolBlockRecords])[i % kPoolBlockRecords];
    blocks_.clear();
    size_ = 0;
    levels_ = {};
  }

 private:
  using block_type = std::array<Record*, kPoolBlockRecords>;
  std::vector<std::unique_ptr<block_type>> blocks_;
  std::size_t size_ = 0;
  std::array<pool_level_span, kLevelCount> levels_{};
};
