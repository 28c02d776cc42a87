/*
 * Keeps the process-wide engine hooks, each in an atomic pointer of its own. Installing overwrites
 * all five, and reading assembles a fresh struct from them. The stores are separate and relaxed,
 * so a reader running during an install could see a mix of old and new stages; installation must
 * therefore be finished before other threads read.
 */
#include "matching/engine_stages.h"

#include <atomic>

#include "matching/lastline_tokens.h"

namespace {
std::atomic<int (*)(thread_record&)> resolve_stage{nullptr};
std::atomic<void (*)(thread_record&)> search_stage{nullptr};
std::atomic<int (*)(thread_record&)> urbanization_stage{nullptr};
std::atomic<int (*)(thread_record&, const char*)> name_count_stage{nullptr};
std::atomic<void (*)(thread_record&)> lacslink_stage{nullptr};
}  // namespace

void install_engine_stages(const engine_stages& stages) {
  resolve_stage.store(stages.resolve_lastline, std::memory_order_relaxed);
  search_stage.store(stages.search_contexts, std::memory_order_relaxed);
  urbanization_stage.store(stages.urbanization_line, std::memory_order_relaxed);
  name_count_stage.store(stages.primary_name_count, std::memory_order_relaxed);
  lacslink_stage.store(stages.lacslink_step, std::memory_order_relaxed);
}

engine_stages installed_engine_stages() {
  engine_stages s;
  s.resolve_lastline = resolve_stage.load(std::memory_order_relaxed);
  if (s.resolve_lastline == nullptr) s.resolve_lastline = &lastline_from_tokens;
  s.search_contexts = search_stage.load(std::memory_order_relaxed);
  s.urbanization_line = urbanization_stage.load(std::memory_order_relaxed);
  s.primary_name_count = name_count_stage.load(std::memory_order_relaxed);
  s.lacslink_step = lacslink_stage.load(std::memory_order_relaxed);
  return s;
}

void stop_engine_before_search() {
  // The copy read here already has the token reading filled in for an unset last-line stage, so
  // that function is now stored explicitly; later reads give the same result.
  engine_stages stages = installed_engine_stages();
  stages.search_contexts = nullptr;
  install_engine_stages(stages);
}
