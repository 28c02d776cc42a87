/*
 * Splits one burst request and its result into fields and puts them together as one line of the
 * coded list. build_list_record drives the last step: coded_address_lines chooses between result
 * and input lines and routing_code derives field 7, both by category. No state is kept between
 * calls, and the structs and strings returned to callers own their text.
 */
#include "batchsvc/list_record.h"

#include "batchsvc/list_reader.h"

namespace batchsvc {
namespace {

constexpr size_t kZipLength = 5;
constexpr size_t kZip4Tail = 10;  // "12345-6789": the ZIP starts 10 from the end

std::string_view last_chars(std::string_view text, size_t n) {
  // Too short a text gives an empty view, not the shorter text, so routing_code does not pass on
  // part of a ZIP.
  return text.size() < n ? std::string_view() : text.substr(text.size() - n);
}

}  // namespace

request_fields split_request(std::string_view name_part, std::string_view address_part) {
  request_fields r;
  // The first "::" divides: "ACME"::JOHN gives company ACME and person JOHN. Without one, the
  // whole part is the company and person stays empty.
  const size_t sep = name_part.find("::");
  std::string_view first = name_part.substr(0, sep);
  if (sep != std::string_view::npos) r.person = std::string(name_part.substr(sep + 2));
  if (first.size() >= 2 && first.front() == '"' && first.back() == '"') first = first.substr(1, first.size() - 2);
  r.company = std::string(first);
  std::string* lines[] = {&r.line_a, &r.line_b, &r.last};
  for (std::string* line : lines) {
    const size_t lf = address_part.find('\n');
    *line = std::string(address_part.substr(0, lf));
    address_part = lf == std::string_view::npos ? std::string_view() : address_part.substr(lf + 1);
  }
  return r;
}

result_fields split_result(std::string_view line) {
  result_fields r;
  for (int i = 0; i < kResultFieldsNcoa && !line.empty(); ++i) {
    const size_t tab = line.find('\t');
    r.field[i] = std::string(line.substr(0, tab));
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  }
  return r;
}

std::string cut_zip4(std::string_view last) {
  // The dash alone decides, whatever the four characters after it are: AUSTIN TX 78701-1234
  // becomes AUSTIN TX 78701.
  if (last.size() >= 5 && last[last.size() - 5] == '-') last.remove_suffix(5);
  return std::string(last);
}

std::string routing_code(int category, std::string_view input_last, std::string_view result_last,
                         std::string_view dp) {
  // The temporary from cut_zip4 lives until the end of this statement, so the view into it is
  // still valid while the string is built.
  if (category == 1) return std::string(last_chars(cut_zip4(input_last), kZipLength));
  if (category == 2 || category == 3) return std::string(last_chars(result_last, kZipLength));
  if (category < 4 || result_last.size() < kZip4Tail || dp.size() < 2) return {};
  // For AUSTIN TX 78701-1234 and a dp of 99, the ZIP starts at 20 - 10 = 10, and 78701, 1234, 99
  // and C give 78701123499C.
  std::string code(result_last.substr(result_last.size() - kZip4Tail, kZipLength));
  code += last_chars(result_last, 4);
  code += dp.substr(0, 2);
  code += 'C';
  return code;
}

coded_lines coded_address_lines(const request_fields& request, const result_fields& result, int category) {
  const bool unmatched = category == 0 || category == 1;
  const std::string input_last = category == 1 ? cut_zip4(request.last) : request.last;
  auto or_input = [&](const std::string& value, const std::string& input) -> const std::string& {
    return unmatched && value.empty() ? input : value;
  };
  return {or_input(result.field[1], request.line_a), or_input(result.field[2], request.line_b),
          or_input(result.field[3], input_last)};
}

std::string build_list_record(std::string_view key, const request_fields& request, const result_fields& result,
                              int category, const diag_record& diag, std::string_view echo,
                              const list_record_options& options) {
  const std::string input_last = category == 1 ? cut_zip4(request.last) : request.last;
  const coded_lines lines = coded_address_lines(request, result, category);
  const bool company_is_line_b = category >= 2 && diag.aqf.find('Q') != std::string::npos;
  const std::string routing = routing_code(category, request.last, result.field[3], diag.dp);
  std::string line;
  bool first = true;
  auto field = [&](std::string_view value, bool quote_high = false) {
    // A flag instead of line.empty(), since an empty key can leave line empty and its comma would
    // then be lost.
    if (!first) line += ',';
    first = false;
    append_csv_field(line, value, quote_high);
  };
  field(key);
  field(result.field[0]);
  field(request.person);
  field(company_is_line_b ? request.line_b : request.company);
  field(lines.extra);
  field(lines.delivery);
  field(lines.last);
  field(routing, true);
  field(request.line_a);
  field(request.line_b);
  field(input_last);
  if (options.ncoa_job || !options.short_svcfile) {
    const bool moved = options.ncoa_job && diag.move_class > 0;
    // The four columns are written even without a move, so that the echo still starts at field 15.
    for (int i = kResultFields; i < kResultFieldsNcoa; ++i) field(moved ? result.field[i] : std::string());
  }
  // echo already has its commas and quotes; field() would turn it into one quoted value.
  if (!options.short_svcfile) line += echo;
  line += "\r\n";
  return line;
}

}  // namespace batchsvc
