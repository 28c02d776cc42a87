// LIST_RECORD as the merge writes it (lists/list_record.h holds the layout
// every reader shares): one line of the coded list "a_list.csv" and of the category
// files, which the duplicate detection and presort programs and the list
// library read back. Fields are comma-separated, each in CSV form
// (append_csv_field), field 7 also quoted for bytes above 127; the line
// ends with CR LF.
//
//   | field | name     | content                                              |
//   |-------|----------|------------------------------------------------------|
//   | 0     | OV_KEY   | the record's key; without a key column its 1-based   |
//   |       |          | record number                                        |
//   | 1     | OV_COD   | the result text (category code and tags)             |
//   | 2     | OV_NM1   | the personal name (after "::" in the burst record)   |
//   | 3     | OV_NM2   | the company (before "::", its quotes removed); for   |
//   |       |          | category 2 and up with a Q in the Q= value: input    |
//   |       |          | line B instead                                       |
//   | 4     | OV_AD1   | result extra line; categories 0, 1 when empty:       |
//   |       |          | input line A                                         |
//   | 5     | OV_AD2   | result delivery line; categories 0, 1 when empty:    |
//   |       |          | input line B                                         |
//   | 6     | OV_LST   | result last line; categories 0, 1 when empty: input  |
//   |       |          | last line (category 1: cut before "-NNNN")           |
//   | 7     | routing  | routing_code()                                       |
//   | 8     |          | input line A                                         |
//   | 9     |          | input line B                                         |
//   | 10    |          | input last line (category 1: cut before "-NNNN")     |
//   | 11-14 |          | NCOALink fields 5 to 8 of the result when its move   |
//   |       |          | class is above 0, else empty; absent with            |
//   |       |          | SHORT_SVCFILE outside NCOALink jobs                  |
//   | 15-   |          | the echoed input record, absent with SHORT_SVCFILE   |
//
// Input lines A and B and the last line are the three lines of the burst
// record after its name part (batchsvc/input_record.h).
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "batchsvc/result_text.h"
#include "lists/list_record.h"

namespace batchsvc {

enum list_record_field : int {
  kFieldKey = kOvKey,
  kFieldResult = kOvCod,
  kFieldPerson = kOvNm1,
  kFieldCompany = kOvNm2,
  kFieldExtraLine = kOvAd1,
  kFieldDeliveryLine = kOvAd2,
  kFieldLastLine = kOvLst,
  kFieldRoutingCode = kOvRouting,
  kFieldInputLineA = kOvInputLine1,
  kFieldInputLineB = kOvInputLine2,
  kFieldInputLast = kOvInputLast,
  kFieldNcoaFirst = kOvNcoaFirst,
  kFieldEchoFirst = kOvEchoFirst,
};

inline constexpr int kResultFields = 4;      // result text, extra, delivery, last line
inline constexpr int kResultFieldsNcoa = 8;  // and four NCOALink fields

// One record of the burst request, split as the merge needs it.
struct request_fields {
  std::string person;
  std::string company;
  std::string line_a, line_b, last;
};

// Splits a burst record's name part and address part.
request_fields split_request(std::string_view name_part, std::string_view address_part);

// One result record (TAB-separated; missing fields are empty).
struct result_fields {
  std::string field[kResultFieldsNcoa];
};
result_fields split_result(std::string_view line);

// The input last line of a category 1 record: an ending "-" and four
// characters cut off.
std::string cut_zip4(std::string_view last);

// Field 7 by category: 0 empty; 1 the last 5 characters of the cut input
// last line; 2 and 3 the last 5 characters of the result last line; 4 and
// up ZIP (the 5 characters 10 before the end of the result last line),
// ZIP+4 (its last 4), the first 2 characters of the D= value and "C". A
// line or D= value too short for its cut gives an empty field.
std::string routing_code(int category, std::string_view input_last, std::string_view result_last,
                         std::string_view dp);

// Fields 4 to 6 (extra, delivery and last line): the result's lines; for
// categories 0 and 1 an empty one is the input's line (the last line cut
// as for category 1).
struct coded_lines {
  std::string extra, delivery, last;
};
coded_lines coded_address_lines(const request_fields& request, const result_fields& result, int category);

struct list_record_options {
  bool ncoa_job = false;
  bool short_svcfile = false;
};

// The whole line, CR LF included. `result` holds the decoded result text
// (field 0) and category is decode_result_text's answer (negative: the
// record is written without the category rules); echo holds the echoed
// fields, each after a comma (list_reader::append_echo).
std::string build_list_record(std::string_view key, const request_fields& request, const result_fields& result,
                              int category, const diag_record& diag, std::string_view echo,
                              const list_record_options& options);

}  // namespace batchsvc
