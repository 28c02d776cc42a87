#include "common/thread_context.h"

#include <memory>

namespace {
// The default context is made on first use only: most threads of a program
// never touch it, and it is too large to sit in every thread's storage.
thread_local std::unique_ptr<common_thread_context> default_context;
thread_local common_thread_context* bound_context = nullptr;
}  // namespace

common_thread_context& thread_common_context() noexcept {
  if (bound_context != nullptr) return *bound_context;
  if (!default_context) default_context = std::make_unique<common_thread_context>();
  return *default_context;
}

void bind_thread_common_context(common_thread_context* ctx) noexcept { bound_context = ctx; }
