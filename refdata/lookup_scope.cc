#include "refdata/lookup_scope.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
thread_local std::unique_ptr<lookup_scope> own_scope;
thread_local lookup_scope* bound_scope = nullptr;
}  // namespace

lookup_scope& thread_lookup_scope() {
  if (bound_scope != nullptr) return *bound_scope;
  if (!own_scope) own_scope = std::make_unique<lookup_scope>();
  return *own_scope;
}

void bind_thread_lookup_scope(lookup_scope* scope) noexcept { bound_scope = scope; }

void lookup_scope_set_city_words(lookup_scope& scope, std::span<const char* const> words) {
  std::size_t used = 0;
  scope.city_words[0] = '\0';
  scope.city_words_too_long = false;
  for (const char* word : words) {
    const std::size_t n = std::strlen(word);
    const std::size_t blank = used > 0 ? 1 : 0;
    if (used + blank + n >= sizeof scope.city_words) {
      scope.city_words[0] = '\0';
      scope.city_words_too_long = true;
      return;
    }
    if (blank != 0) scope.city_words[used++] = ' ';
    std::memcpy(scope.city_words + used, word, n);
    used += n;
    scope.city_words[used] = '\0';
  }
}

int lookup_scope_group(const lookup_scope& scope) { return std::abs(scope.city_group); }
