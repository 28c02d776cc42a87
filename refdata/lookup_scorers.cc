/*
 * Holds the engine's scoring functions in four process-wide atomic pointers, null until
 * set_lookup_scorers stores them. A lookup asks for its hook with its own location, and gets
 * either the function or a null and a log entry, so it must test the result before calling it.
 */
#include "refdata/lookup_scorers.h"

#include <atomic>

#include "common/log.h"

namespace {

std::atomic<name_words_scorer> name_words{nullptr};
std::atomic<firm_name_scorer> firm_name{nullptr};
std::atomic<painter_analyzer> painter_analysis{nullptr};
std::atomic<city_words_matcher> city_words{nullptr};

template <typename Hook>
Hook hook_or_log(const std::atomic<Hook>& hook, const char* location, const char* text) {
  // Loaded once, so the pointer that is tested is also the one returned. Relaxed order is enough
  // because each hook stands alone and no other data is published through it.
  const Hook h = hook.load(std::memory_order_relaxed);
  if (h == nullptr) NUVLogErr(kLookupNoScorer, location, text, "set by the matching engine at start");
  return h;
}

}  // namespace

void set_lookup_scorers(const lookup_scorers& scorers) {
  name_words.store(scorers.name_words, std::memory_order_relaxed);
  firm_name.store(scorers.firm_name, std::memory_order_relaxed);
  painter_analysis.store(scorers.painter_analysis, std::memory_order_relaxed);
  city_words.store(scorers.city_words, std::memory_order_relaxed);
}

name_words_scorer name_words_hook(const char* location) {
  return hook_or_log(name_words, location, "ERROR: name_words_score() is not available");
}

firm_name_scorer firm_name_hook(const char* location) {
  return hook_or_log(firm_name, location, "ERROR: firm_name_score() is not available");
}

painter_analyzer painter_analysis_hook(const char* location) {
  return hook_or_log(painter_analysis, location, "ERROR: PainterAnalysis() is not available");
}

city_words_matcher city_words_hook(const char* location) {
  return hook_or_log(city_words, location, "ERROR: city_words_match() is not available");
}
