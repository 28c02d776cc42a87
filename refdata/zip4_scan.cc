/*
 * Walks the records of a ZIP+4 block and lists them, sums up their number range or matches a
 * lookup's numbers against them, as the mode letter says. Zip4Range and Zip4RangeLookup fetch a
 * block through zip4_block and hand it to scan_zp4_buf, which pulls records from one decoder in
 * stored order, since a record may take its route from the one before. Results gather in the
 * caller's zip4_scan_out and, for lookups, in the query's entries. When the record count and the
 * bytes do not run out together, the text and the entries' results are cleared.
 */
#include "refdata/zip4_scan.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "common/thread_context.h"
#include "refdata/zip4_addon.h"
#include "refdata/zip4_number.h"

namespace {

// Appends formatted text; false (nothing appended) when it does not fit
// with its NUL.
bool append(zip4_scan_out* out, const char* format, ...) {
  // Also keeps the unsigned subtraction below from wrapping.
  if (out->text == nullptr || out->used >= out->size) return false;
  const std::size_t room = out->size - out->used;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out->text + out->used, room, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, so n >= room means it was cut. The
  // NUL put back at used drops the partial line: with 14 bytes and 12 used, a 6-character line is
  // refused and the 12 stay.
  if (n < 0 || static_cast<std::size_t>(n) >= room) {
    out->text[out->used] = '\0';
    return false;
  }
  out->used += static_cast<std::size_t>(n);
  return true;
}

// A range text as lists show it: a leading '-' as '0' ("-DR-" -> "0DR-").
void shown(const char* text, char* out) {
  // Copies the whole array, not just the string, so both arguments must be kZip4TextSize bytes.
  std::memcpy(out, text, kZip4TextSize);
  if (out[0] == '-') out[0] = '0';
}

bool list_addon(const zip4_record& r, zip4_scan_out* out) {
  char addon[kZip4AddonSize];
  zip4_addon_text(r.addon_low, addon);
  return append(out, "%s\r\n", addon);
}

bool list_range(const zip4_record& r, zip4_scan_out* out) {
  char low[kZip4TextSize];
  char high[kZip4TextSize];
  char addon_low[kZip4AddonSize];
  char addon_high[kZip4AddonSize];
  shown(r.low, low);
  shown(r.high, high);
  zip4_addon_text(r.addon_low, addon_low);
  zip4_addon_text(r.addon_high, addon_high);
  return append(out, "%s\t%s\t%s\t%s\t%s\t%c\t%s\t%d\t%s\r\n", low, high, addon_low, addon_high, r.route, r.parity,
                (r.flags & kZip4MarkedL) != 0 ? "L" : "", static_cast<int>(r.city_key), r.city_key == -1 ? "" : "+");
}

// Mode 'r': the block's number range. Records stored as texts (text ranges
// and names) count as text ranges, all others as numeric ones.
class range_summary {
 public:
  explicit range_summary(zip4_scan_out* out) : out_(out) {}
  void add(const zip4_record& r, int position) {
    // A numeric record sets this back to 0, so after the last record it is nonzero only if that
    // one was a text record. Positions start at 1, which leaves 0 free for none.
    last_text_position_ = r.text ? position : 0;
    if (r.text) {
      if (first_text_position_ == 0) {
        first_text_position_ = position;
        shown(r.low, out_->low_text);
        shown(r.high, out_->high_text);
      }
      return;
    }
    const int64_t low = zip4_leading_value(r.low);
    const int64_t high = zip4_leading_value(r.high);
    // A low of 0 means no numbered record has been met yet, so the next one sets both ends. From
    // then on the low stays and the high only grows: 101-199, 100-298, 1-9 gives 101 and 298.
    if (out_->low == 0) {
      out_->low = low;
      out_->high = high;
    } else if (high > out_->high) {
      out_->high = high;
    }
  }
  // At the end of the block: a later text range as the last record gives
  // the high text.
  void finish(const zip4_record& last) {
    // With a single text record both positions are equal, and add has already taken its high.
    if (last_text_position_ != 0 && last_text_position_ != first_text_position_) shown(last.high, out_->high_text);
  }

 private:
  zip4_scan_out* out_;
  int first_text_position_ = 0;
  int last_text_position_ = 0;
};

// Mode 'V': the record against every entry of its class. Returns the matches.
int verify(zip4_query* q, const zip4_record& r, int position, const char* given_addon, zip4_scan_out* out) {
  if (q == nullptr) return 0;
  zip4_range_forms forms;
  if (!r.no_number) {
    zip4_classify_range(r, &forms);
    // Noted before any entry is compared, so a separator is reported even when no number matches.
    // Only the low is examined.
    if (forms.low_class != 1 && zip4_has_separator(forms.low)) out->separator = true;
  }
  if (q->addon_only) {
    // Every record without number writes its add-on: the block's last one stands.
    if (!r.no_number || q->entries.empty()) return 0;
    // Goes into the first entry's own add-on; no hit is stored and out->hits stays as it is.
    zip4_code_text(zip4_numeric_addon(r, q->entries[0].value, 0, given_addon), q->entries[0].addon);
    return 1;
  }
  int matches = 0;
  for (zip4_number_entry& e : q->entries) {
    // For a record without number forms was never filled, so no_number is tested first and every
    // entry is tried. Otherwise the classes must agree, except that an entry of class 2 also meets
    // a range of class 1, as 12A does 10-20.
    if (!r.no_number && e.number_class != forms.low_class && !(e.number_class == 2 && forms.low_class == 1)) continue;
    const int m = zip4_record_match(*q, r, forms, position, given_addon, &e);
    if (m == kZip4NoMatch) continue;
    ++matches;
    if (m == kZip4CountedMatch) ++out->hits;
  }
  return matches;
}

// Takes back what the records before the damage have already written. Listings come without a
// query and have only the text to empty.
void forget_results(zip4_query* q, zip4_scan_out* out) {
  if (out->text != nullptr && out->size > 0) out->text[0] = '\0';
  out->used = 0;
  out->hits = 0;
  if (q == nullptr) return;
  for (zip4_number_entry& e : q->entries) zip4_clear_results(&e);
}

// The one buffer for log texts built here. A second text would overwrite the first, so
// Zip4RangeLookup keeps its other one in a local array.
char* message() { return thread_common_context().message; }

}  // namespace

int scan_zp4_buf(zip4_query* query, char mode, const zip4_block_view& block, const char* route, const char* given_addon,
                 zip4_scan_out* out) {
  // Makes the buffer a string even if no record adds to it. Text already counted in used is kept
  // and appended to.
  if (out->text != nullptr && out->size > 0) out->text[out->used < out->size ? out->used : 0] = '\0';
  zip4_record_decoder decoder(block.records, block.kind, route);
  range_summary summary(out);
  zip4_record r;
  int matches = 0;
  for (uint32_t i = 1; i <= block.count; ++i) {
    if (!decoder.next(&r)) {
      forget_results(query, out);
      return kZip4ScanDamaged;
    }
    const int position = static_cast<int>(i);
    switch (mode) {
      case 'Z':
        // Returns without decoding the rest, so overflow is reported even when the block is
        // damaged further on.
        if (!list_addon(r, out)) return kZip4ScanOverflow;
        break;
      case 'R':
        if (!list_range(r, out)) return kZip4ScanOverflow;
        break;
      case 'r':
        summary.add(r, position);
        break;
      case 'V':
        matches += verify(query, r, position, given_addon, out);
        break;
      default:
        break;
    }
  }
  // Bytes left after the last counted record mean that count and length disagree, which is treated
  // like a record that runs out.
  if (decoder.remaining() != 0) {
    forget_results(query, out);
    return kZip4ScanDamaged;
  }
  // r still holds the last record decoded.
  if (mode == 'r') summary.finish(r);
  return mode == 'V' ? matches : static_cast<int>(block.count);
}

int zip4_decode_block(const zip4_block_view& block, const char* route, std::vector<zip4_record>* records) {
  records->clear();
  zip4_record_decoder decoder(block.records, block.kind, route);
  zip4_record r;
  // The count is not trusted for the allocation: records are added as they decode.
  for (uint32_t i = 0; i < block.count; ++i) {
    if (!decoder.next(&r)) {
      records->clear();
      return kZip4ScanDamaged;
    }
    // Stores a copy, since the next call overwrites r.
    records->push_back(r);
  }
  if (decoder.remaining() != 0) {
    records->clear();
    return kZip4ScanDamaged;
  }
  return static_cast<int>(block.count);
}

int Zip4Range(int state_key, int32_t offset, char mode, const char* route, const char* given_addon,
              zip4_scan_out* out) {
  zip4_block_view block;
  const int rc = zip4_block(state_key, offset, &block);
  if (rc != 0) {
    std::snprintf(message(), common_thread_context::kMessageSize, "zip4_block(%d)", rc);
    NUVLogErr(-99, "Zip4Range()", message(), nullptr);
    return rc;
  }
  // With a null query mode 'V' matches nothing and gives 0.
  const int count = scan_zp4_buf(nullptr, mode, block, route, given_addon, out);
  if (count == kZip4ScanOverflow) NUVLogErr(count, "scan_zp4_buf()", "OVERFLOW", nullptr);
  if (count == kZip4ScanDamaged) {
    std::snprintf(message(), common_thread_context::kMessageSize, "ape(%d) off(%d)", state_key,
                  static_cast<int>(offset));
    NUVLogErr(count, "scan_zp4_buf()", "DAMAGED BLOCK", message());
  }
  return count;
}

int Zip4RangeLookup(zip4_query* q, bool* separator, int* hits) {
  *separator = false;
  *hits = 0;
  // Read from the signed offset, before the sign is dropped below.
  q->default_records = q->offset < 0 || q->route[0] != '\0';
  // A negative offset asks for default hits; INT_MIN has no absolute value.
  const int32_t offset = q->offset == INT32_MIN ? -1 : (q->offset < 0 ? -q->offset : q->offset);
  // Done before the block is fetched, so a zip4_block error leaves no results of an earlier lookup
  // behind.
  for (zip4_number_entry& e : q->entries) zip4_clear_results(&e);
  zip4_block_view block;
  const int rc = zip4_block(q->state_key, offset, &block);
  if (rc != 0) return rc;
  zip4_scan_out out;
  int matches = scan_zp4_buf(q, 'V', block, q->route, q->given_addon, &out);
  // A damaged block gives a negative result and is not scanned again; a default hit counts as a
  // match and also prevents the second scan.
  if (matches == 0 && q->given_addon[0] != '\0') {
    // Starts afresh, so the separator flag and the hits come from the second scan alone.
    out = zip4_scan_out{};
    matches = scan_zp4_buf(q, 'V', block, q->route, "", &out);
  }
  if (matches < 0) {
    char where[64];
    std::snprintf(where, sizeof where, "ape(%d) off(%d)", q->state_key, static_cast<int>(offset));
    std::snprintf(message(), common_thread_context::kMessageSize, "ERROR: scan_zp4_buf() hits=%d", matches);
    NUVLogErr(matches, "Zip4RangeLookup()", message(), where);
    return matches;
  }
  *separator = out.separator;
  *hits = out.hits;
  return matches;
}
