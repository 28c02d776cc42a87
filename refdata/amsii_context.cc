/*
 * Resolves the calling thread's context without a lock: a bound one wins over the private one,
 * which is built on first use and destroyed at thread exit, closing its connection.
 */
#include "refdata/amsii_context.h"

#include <mysql.h>

#include <memory>

namespace {
thread_local std::unique_ptr<amsii_thread_context> own_context;
thread_local amsii_thread_context* bound_context = nullptr;
}  // namespace

amsii_thread_context::~amsii_thread_context() {
  if (connection != nullptr) mysql_close(connection);
}

amsii_thread_context& thread_amsii_context() {
  if (bound_context != nullptr) return *bound_context;
  if (!own_context) own_context = std::make_unique<amsii_thread_context>();
  return *own_context;
}

void bind_thread_amsii_context(amsii_thread_context* ctx) noexcept { bound_context = ctx; }
