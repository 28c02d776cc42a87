/*
 * Holds each writer in its own atomic; the relaxed stores publish neither the pair as one unit nor
 * other data, so installation must finish before reader threads start.
 */
#include "matching/reply_writers.h"

#include <atomic>

namespace {
std::atomic<int (*)(char*)> record_writer{nullptr};
std::atomic<int (*)()> label_writer{nullptr};
}  // namespace

void install_reply_writers(const reply_writers& writers) {
  record_writer.store(writers.record_reply, std::memory_order_relaxed);
  label_writer.store(writers.label_reply, std::memory_order_relaxed);
}

reply_writers installed_reply_writers() {
  reply_writers w;
  w.record_reply = record_writer.load(std::memory_order_relaxed);
  w.label_reply = label_writer.load(std::memory_order_relaxed);
  return w;
}
