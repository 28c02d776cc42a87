/*
 * Joins fields into one coded-list line, choosing the quoting rules by field position. An empty
 * list of fields still appends CR LF.
 */
#include "dedupe/list_record_fields.h"

#include "lists/csv_reader.h"

namespace {

constexpr std::size_t kRoutingCodeField = 7;

}  // namespace

void append_list_record(std::string* out, const std::vector<std::string_view>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out->push_back(',');
    const csv_dialect& dialect = i == kRoutingCodeField ? kListCsv : kBatchCsv;  // kListCsv quotes high bytes
    qualify_field(*out, fields[i], ',', '"', dialect);
  }
  out->append("\r\n");
}
