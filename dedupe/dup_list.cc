#include "dedupe/dup_list.h"

#include <algorithm>
#include <string>

#include "common/log.h"
#include "dedupe/list_record_fields.h"
#include "lists/csv_reader.h"

namespace {

// Longest coded-list line read; a longer one is rejected.
constexpr int kLongestLine = 1 << 20;

int list_of(int category) {
  if (category == 2) return DUP_LIST_CATEGORY_2;
  if (category == 3) return DUP_LIST_CATEGORY_3;
  return DUP_LIST_AUTOMATION;
}

std::string_view field_or_empty(const csv_store& store, int i) {
  return i < std::min(store.count, kCsvMaxFields) ? store.field(i) : std::string_view();
}

}  // namespace

int read_dup_list(std::string_view list, dup_lists* out) {
  csv_store store;
  std::size_t pos = 0;
  while (true) {
    while (pos < list.size() && (list[pos] == '\r' || list[pos] == '\n')) ++pos;
    if (pos >= list.size()) return DUP_READ_OK;
    std::size_t consumed = 0;
    const int fields = scan_csv_text(list.substr(pos), &consumed, store, ',', '"', kLongestLine);
    if (fields < 0) {
      NUVLog("FATAL read_dup_list() ERROR", "syntax", std::to_string(pos).c_str());
      return DUP_READ_SYNTAX;
    }
    const dup_line_span span{static_cast<std::int64_t>(pos), static_cast<std::int64_t>(store.raw.size())};
    pos += consumed;
    ++out->total;
    const std::string_view code = field_or_empty(store, LIST_FIELD_RESULT_CODE);
    const int category = dup_category(code);
    const int group = dup_group_of(category);
    if (group < 0) {
      out->category_1.push_back(span);
      ++out->non_automation;
      continue;
    }
    DUP_RECORD& record = out->records.emplace_back();
    record.offset = span.offset;
    record.length = span.length;
    const list_record_view view{code, field_or_empty(store, LIST_FIELD_NAME_1), field_or_empty(store, LIST_FIELD_NAME_2),
                                field_or_empty(store, LIST_FIELD_DELIVERY_LINE),
                                field_or_empty(store, LIST_FIELD_LAST_LINE)};
    if (parse_record(view, group, category, &record) != 0) {
      out->records.pop_back();
      return DUP_READ_PARSE;
    }
    if (group == DUP_GROUP_UNCODED) {
      out->records.pop_back();
      ++out->uncoded;
      continue;
    }
    if (group == DUP_GROUP_AUTOMATION) {
      ++out->automation;
    } else {
      ++out->non_automation;
    }
    out->lists[list_of(category)].push_back(&record);
  }
}

void sort_dup_lists(dup_lists* lists) {
  for (std::vector<DUP_RECORD*>& list : lists->lists) {
    std::stable_sort(list.begin(), list.end(),
                     [](const DUP_RECORD* a, const DUP_RECORD* b) { return dup_key_compare(*a, *b) < 0; });
    link_dup_records(list.data(), list.size());
  }
}

void find_duplicates_in_lists(dup_lists* lists, dup_search& search) {
  for (std::vector<DUP_RECORD*>& list : lists->lists) {
    if (!list.empty()) find_all_duplicates(list.front(), search);
  }
}

std::string_view dup_line_text(std::string_view list, std::int64_t offset, std::int64_t length) {
  if (offset < 0 || length < 0 || static_cast<std::uint64_t>(offset) > list.size()) return {};
  return list.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}
