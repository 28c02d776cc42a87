/*
 * Computes the amounts of a rate block and writes them as record fields. fill_statement_block
 * prices each row once; the put functions then only format the stored numbers, so rows and totals
 * agree. Rows without pieces still write their empty fields, because a reader finds values by
 * position.
 */
#include "presort/core/statement_block.h"

#include <string>

namespace {

std::string count_text(int64_t n) { return n == 0 ? std::string() : std::to_string(n); }
std::string amount_text(int64_t n, int64_t mills) { return n == 0 ? std::string() : mills_text(mills); }

}  // namespace

int64_t statement_block::pieces() const {
  int64_t n = 0;
  for (int i = 0; i < rows; ++i) n += count[size_t(i)];
  return n;
}

int64_t statement_block::total() const {
  int64_t mills = 0;
  // Both amounts can be added at either rate kind, since pound_amount stays zero at piece rates.
  for (int i = 0; i < rows; ++i) mills += piece_amount[size_t(i)] + pound_amount[size_t(i)];
  return mills;
}

statement_block fill_statement_block(const statement_block_rates& rates,
                                     const std::array<int64_t, kStatementRows>& counts, bool nonprofit,
                                     bool pound_rates, int32_t w) {
  statement_block b;
  b.rows = rates.rows;
  b.pound_rates = pound_rates;
  for (int i = 0; i < rates.rows; ++i) {
    const int64_t n = counts[size_t(i)] > 0 ? counts[size_t(i)] : 0;
    b.count[size_t(i)] = n;
    // In mills: 1000 pieces at a rate of 173 give 173000, written as "173.000".
    b.piece_amount[size_t(i)] = (nonprofit ? rates.piece_n : rates.piece_r)[size_t(i)] * n;
    if (pound_rates)
      b.pound_amount[size_t(i)] = pound_amount_mills((nonprofit ? rates.pound_n : rates.pound_r)[size_t(i)], n, w);
  }
  return b;
}

void put_piece_rows(statement_record& r, const statement_block& b, int rows) {
  for (int i = 0; i < rows; ++i) {
    const bool filled = !b.pound_rates && b.count[size_t(i)] != 0;
    r.field(filled ? count_text(b.count[size_t(i)]) : "");
    r.field(filled ? mills_text(b.piece_amount[size_t(i)]) : "");
  }
}

void put_pound_rows(statement_record& r, const statement_block& b, int rows, int32_t w) {
  for (int i = 0; i < rows; ++i) {
    // Treating the count as 0 at piece rates empties all five fields of the row.
    const int64_t n = b.pound_rates ? b.count[size_t(i)] : 0;
    r.field(count_text(n));
    r.field(amount_text(n, b.piece_amount[size_t(i)]));
    // The product is 64-bit because n is: 200 pieces at w 3000 give 600000, written as "60.0000".
    r.field(n == 0 ? "" : pounds_text(n * w));
    r.field(amount_text(n, b.pound_amount[size_t(i)]));
    r.field(amount_text(n, b.piece_amount[size_t(i)] + b.pound_amount[size_t(i)]));
  }
}

void put_block_total(statement_record& r, const statement_block& b) {
  // Sums all rows of b, not just those a caller chose to write, and goes by pieces rather than
  // amount to decide whether the field is empty.
  r.field(amount_text(b.pieces(), b.total()));
  r.field(statement_mark(b.pieces() != 0));
  r.line_feed();
}
