// The fields of the coded list record (one line of a_list.csv, written by
// the batch list service's merge; lists/list_record.h gives the layout)
// that the product library reads, and the
// list table column that holds each after a load ("f" and the field number
// plus one; fields 15 and on go to u1, u2, ...).
//
//   | field | name    | column | read by                                  |
//   |-------|---------|--------|------------------------------------------|
//   | 0     | OV_KEY  | f1     | review display text, universal fetch     |
//   | 1     | OV_COD  | f2     | category and result of a record          |
//   | 2     | OV_NM1  | f3     | review display text, universal fetch     |
//   | 3     | OV_NM2  | f4     | review display text, universal fetch     |
//   | 4     | OV_AD1  | f5     | review address, universal fetch          |
//   | 5     | OV_AD2  | f6     | review address, universal fetch          |
//   | 6     | OV_LST  | f7     | review address, city/state/ZIP split     |
//   | 7     | routing | f8     | review correction                        |
//   | 8-14  |         | f9-f15 | loaded and fetched unchanged             |
//   | 15-   | echo    | u1-    | loaded and fetched unchanged             |
//
// OV_COD begins with the category digit 0 to 8 ("0nz", "1ps", "2pn", "3ps",
// "4av", "5am", "6an", "7aa", "8au"), then a blank and the result's words
// and tags (M=, Q=, F=, R=, D=, ...).
#pragma once

#include "lists/list_record.h"
enum product_list_field : int {
  kListKey = kOvKey,
  kListResult = kOvCod,
  kListName1 = kOvNm1,
  kListName2 = kOvNm2,
  kListAddress1 = kOvAd1,
  kListAddress2 = kOvAd2,
  kListLastLine = kOvLst,
  kListRouting = kOvRouting,
  kListFixedFields = kOvEchoFirst,  // fields 0 to 14 are the list table's f1 to f15
};

// The longest record read back from a coded list: the echoed input record
// stays far below this; a longer record is refused, never cut.
constexpr int kLongestListRecord = 1 << 20;

// The number of category files (0nz.csv .. 8au.csv).
constexpr int kListCategories = 9;

// The category of a result code field: its leading digit 0 to 8, or -1.
constexpr int list_category(const char* result, unsigned long length) {
  return length > 0 && result[0] >= '0' && result[0] <= '8' ? result[0] - '0' : -1;
}
