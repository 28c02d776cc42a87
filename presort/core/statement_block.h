// The rate blocks of the Standard Mail postage statement data (PS Form
// 3602), shared by the presort program's and the list management library's
// records: a block's rows of counts and amounts at piece or pound rates,
// and how its rows are written.
//
// A row's piece amount is piece rate x count (mills); at pound rates its
// pound amount is (pound rate x count x w + 5000) / 10000 whole mills, w the
// piece weight in ten-thousandths of a pound. A negative count (a split
// that took more pieces than its row held) counts as 0.
//
// Row texts (fields of a statement_record; a row of no pieces is empty):
//   piece rows  count, amount                      (empty at pound rates)
//   pound rows  count, piece amount, pounds, pound amount, row amount
//               (empty at piece rates)
//   total       the block's amount total, empty without pieces; the mark
//               "x" when it has pieces; then the line end
//
// Thread-safety: plain values and functions.
#pragma once

#include <array>
#include <cstdint>

#include "presort/core/statement_record.h"

inline constexpr int kStatementRows = 9;  // the most rows of a block

// The rates of one block (mills per piece, mills per pound), nonprofit (n)
// and regular (r).
struct statement_block_rates {
  int rows = 0;
  std::array<int64_t, kStatementRows> piece_n{}, piece_r{}, pound_n{}, pound_r{};
};

// One block of the statement.
struct statement_block {
  int rows = 0;
  bool pound_rates = false;
  std::array<int64_t, kStatementRows> count{};
  std::array<int64_t, kStatementRows> piece_amount{};  // mills
  std::array<int64_t, kStatementRows> pound_amount{};  // mills, pound rates only
  int64_t pieces() const;
  int64_t total() const;  // mills
};

// The block of the rows' counts at the rates of the block.
statement_block fill_statement_block(const statement_block_rates& rates,
                                     const std::array<int64_t, kStatementRows>& counts, bool nonprofit,
                                     bool pound_rates, int32_t w);

// The first `rows` rows of b as piece rows, as pound rows, and b's total
// and mark with the line end (module comment).
void put_piece_rows(statement_record& r, const statement_block& b, int rows);
void put_pound_rows(statement_record& r, const statement_block& b, int rows, int32_t w);
void put_block_total(statement_record& r, const statement_block& b);
