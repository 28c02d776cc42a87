#include "common/thread_context.h"

namespace {
thread_local common_thread_context default_context;
thread_local common_thread_context* bound_context = nullptr;
}  // namespace

common_thread_context& thread_common_context() noexcept {
  return bound_context != nullptr ? *bound_context : default_context;
}

void bind_thread_common_context(common_thread_context* ctx) noexcept { bound_context = ctx; }
