/*
 * Gives each thread the scope that its lookups read, and fills the parts of it that need checking.
 * A bound scope wins over the thread's own, which is created only when first needed and freed when
 * the thread ends. The selection setters clear first and set a kind only once the new keys are
 * accepted, so a refused request leaves no earlier ZIPs in force.
 */
#include "refdata/lookup_scope.h"

#include <climits>
#include <cstdint>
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
    // The >= leaves room for the NUL: with 123 characters used, a blank and a 4-letter word reach
    // 128 and fit, while a 5-letter word reaches 129 and empties the whole text.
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

void lookup_scope_search_one_zip(lookup_scope& scope, int zip_key) {
  scope.scope_kind = lookup_scope::kOneZip;
  scope.zip_key = zip_key;
  scope.zip_resolved = true;
  (void)scope.zips.select_zip(zip_key);
  scope.order = zip_order::none;
  scope.order_zip_key = -1;
}

// "7,12" gives 2 keys. "7," gives -1, because a comma must be followed by a digit. Keys read
// before a fault stay in out, so callers must go by the return value.
int parse_key_list(std::string_view text, std::span<int> out) {
  if (text.empty()) return 0;
  std::size_t count = 0;
  std::size_t at = 0;
  while (true) {
    int64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
      value = value * 10 + (text[at] - '0');
      // Checked after each digit, so value cannot outgrow 64 bits however long the number is.
      if (value > INT_MAX) return -1;
    }
    if (digits == 0 || count == out.size()) return -1;
    out[count++] = static_cast<int>(value);
    if (at == text.size()) return static_cast<int>(count);
    if (text[at] != ',') return -1;
    ++at;
  }
}

void zip_selection::clear() {
  which_ = kind::none;
  key_ = -1;
  zip_keys_.clear();
}

bool zip_selection::select_zip(int zip_key) {
  clear();
  if (zip_key < 0) return false;
  which_ = kind::one_zip;
  key_ = zip_key;
  return true;
}

bool zip_selection::select_zip_keys(std::span<const int> keys) {
  clear();
  if (!zip_keys_.assign(keys)) return false;
  if (!zip_keys_.empty()) which_ = kind::zip_keys;
  return true;
}

bool zip_selection::select_zip_key_list(std::string_view comma_list) {
  clear();
  if (!zip_keys_.assign_text(comma_list)) return false;
  if (!zip_keys_.empty()) which_ = kind::zip_keys;
  return true;
}

bool zip_selection::select_group(int group) {
  clear();
  // INT_MIN has no positive counterpart in an int, so std::abs of it is undefined.
  if (group == INT_MIN) return false;
  which_ = kind::city_group;
  key_ = std::abs(group);
  return true;
}
