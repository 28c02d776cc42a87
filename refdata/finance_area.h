// The finance area of a search: which kinds of records its ZIPs hold.
//
// SetFno reads the service bits of every ZIP of a finance number (or of a
// list of them) and keeps, in the calling thread's lookup scope, the state
// key, city key and group of the search with seven service flags, one for
// each zp5 svc bit 1, 2, 4, 8, 16, 32 and 128. The street searches run only
// when the area has street records (flag of bit 2), the firm search only
// when it has firm records (bit 4).
//
// Thread-safety: the calling thread's connection and scope only.
#pragma once

// Positions of the flags in the service flag text and array.
enum finance_flag : int {
  kFlagPoBoxes = 0,          // svc 1
  kFlagStreets = 1,          // svc 2
  kFlagFirms = 2,            // svc 4
  kFlag8 = 3,                // svc 8
  kFlagGeneralDelivery = 4,  // svc 16
  kFlag32 = 5,               // svc 32
  kFlagUnique = 6,           // svc 128
};
constexpr int kFinanceFlags = 7;

// Sets the scope's state key, city key and group to the given ones (in
// every case), then its service flag text: seven blanks, and 'X' (flag 1)
// for each bit that some ZIP of the finance number, or of the finance
// numbers of finance_list (decimal numbers joined by ','), has. With state
// key -1, or finance number -1 and an empty list, every flag is 0 and no
// statement runs. flags may be null. Returns 1, or -1 (statement failed,
// or a malformed list), -2 (no result set), logged under "fx()". A missing
// table counts as a finance area without ZIPs.
[[nodiscard]] int SetFno(int state_key, int city_key, int group, int finance, const char* finance_list,
                         int (*flags)[kFinanceFlags]);

// True when the scope's finance area has the flag.
bool finance_area_has(finance_flag flag);
