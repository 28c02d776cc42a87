/*
 * Routes street searches through one replaceable, process-wide function pointer.
 */
#include "matching/street_search_driver.h"

#include <atomic>

namespace {

std::atomic<street_search_fn> installed_search{nullptr};

} // namespace

void install_street_search(street_search_fn search) {
  // Relaxed order publishes the pointer alone, not earlier writes.
  installed_search.store(search, std::memory_order_relaxed);
}

int street_search_driver(thread_record& r, int level) {
  // Loaded once, so null test and call agree.
  const street_search_fn search =
      installed_search.load(std::memory_order_relaxed);
  return search != nullptr ? search(r, level) : 0;
}
