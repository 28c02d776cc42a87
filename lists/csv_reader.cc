/*
 * Reads delimited records from a stream or from a text in memory, and writes single fields back in
 * the same form. Both readers wrap their input in a small source with get and unget and share the
 * scan template, which classes each character and steps a csv_machine that fills the caller's
 * csv_store. Each scan resets the store, so its fields must be used or copied before the next
 * read. The writer does not use the machine; it takes its quoting rule from a csv_dialect.
 */
#include "lists/csv_reader.h"

#include <cstring>

const csv_dialect kListCsv = {8192, 0, "ERROR: CSV record=%d byte=%d",
                              "ERROR: overflow record=%d [PROFILE DELIMITED].SPC_DELIM=%d", true};
const csv_dialect kBatchCsv = {0, 4096, "CSV record=%d byte=%d", "Overflow record=%d [PROFILE DELIMITED].SPC_DELIM=%d",
                               false};
const csv_dialect kProductCsv = {8192, 0, "ERROR: CSV record=%d byte=%d",
                                 "ERROR: overflow record=%d [PROFILE DELIMITED].SPC_DELIM=%d", true};

// With a setting of 100, kListCsv gives 8192 through raise_to, while kBatchCsv skips that step and
// gives 4096 through minimum.
int csv_longest(const csv_dialect& dialect, int spc_delim) {
  int longest = spc_delim;
  if (dialect.raise_to > 0 && longest < dialect.raise_to) longest = dialect.raise_to;
  if (longest < dialect.minimum) longest = dialect.minimum;
  return longest;
}

// An index out of range gives an empty view. The view points into text, so it does not outlive the
// next scan into this store.
std::string_view csv_store::field(int i) const {
  if (i < 0 || std::size_t(i) >= starts.size()) return {};
  const char* start = text.data() + starts[i];
  const void* end = std::memchr(start, '\0', text.size() - starts[i]);
  return {start, end != nullptr ? std::size_t(static_cast<const char*>(end) - start) : text.size() - starts[i]};
}

namespace {

struct file_source {
  std::FILE* in;
  // Takes no stream lock, so no other thread may use the stream during a scan.
  int get() { return getc_unlocked(in); }
  void unget(int c) { ungetc(c, in); }
};

struct text_source {
  std::string_view input;
  std::size_t pos = 0;
  // The cast keeps byte 0xFF at 255; as a signed char it would be -1 and pass for EOF.
  int get() { return pos < input.size() ? static_cast<unsigned char>(input[pos++]) : EOF; }
  // Valid only after a get that returned a character, because EOF does not advance pos.
  void unget(int) { --pos; }
};

class csv_machine {
 public:
  explicit csv_machine(csv_store& store) : s_(store) {
    s_.raw.clear();
    s_.text.clear();
    s_.starts.assign(1, 0);
    s_.count = 1;
    s_.error_pos = -1;
  }

  // Moves to the state of (class) and performs its action.
  void step(csv_class cls, char c, int pos) {
    state_ = csv_state_table[state_][cls];
    act(c, pos);
  }
  void fail(int pos) {
    state_ = kCsvError;
    act('\0', pos);
  }

 private:
  void end_field() { s_.text.push_back('\0'); }
  // Expects end_field to have run just before: past the limit it takes that NUL back, while count
  // still rises.
  void start_field() {
    ++s_.count;
    if (s_.starts.size() < std::size_t(kCsvMaxFields)) {
      s_.starts.push_back(uint32_t(s_.text.size()));
    } else {
      s_.text.pop_back();  // beyond the 512th field the text runs on
    }
  }
  void act(char c, int pos) {
    switch (state_) {
      case kCsvFieldStart:
        end_field();
        start_field();
        break;
      case kCsvUnquoted:
      case kCsvQuoted:
      // A qualifier inside quotes is appended before its meaning is known. A second one leads to
      // kCsvOpenQualifier, which adds nothing, so one stays; a delimiter or the record end leads
      // to a closing state, which pops it.
      case kCsvQualInQuotes:
        s_.text.push_back(c);
        break;
      case kCsvOpenQualifier:
        break;
      case kCsvRecordEnd:
        end_field();
        break;
      case kCsvError:
        if (s_.error_pos < 0) s_.error_pos = pos;
        break;
      case kCsvCloseAtEnd:
        s_.text.pop_back();
        end_field();
        state_ = kCsvRecordEnd;
        break;
      case kCsvCloseBeforeDelim:
        s_.text.pop_back();
        end_field();
        start_field();
        state_ = kCsvFieldStart;
        break;
    }
  }

  csv_store& s_;
  uint8_t state_ = kCsvFieldStart;

 public:
  bool quoted() const { return state_ == kCsvOpenQualifier || state_ == kCsvQuoted; }
};

template <class Source>
int scan(Source& src, csv_store& store, char delimiter, char qualifier, int longest) {
  csv_machine m(store);
  int c = src.get();
  while (c == '\r' || c == '\n') c = src.get();  // line ends before the first record
  if (c == EOF) {
    store.count = 0;
    return kCsvEof;
  }
  int pos = 0;
  bool at_line_end = false;
  for (; c != EOF; c = src.get()) {
    if (pos >= longest) {
      // Put back because it may be the line end itself; if it were lost, the skip below would
      // swallow the next record.
      src.unget(c);
      break;
    }
    if ((c == '\r' || c == '\n') && !m.quoted()) {
      at_line_end = true;
      break;
    }
    const char ch = char(c);
    // NUL ends each field in text, so one taken from the input would cut field() short.
    if (ch == '\0') {
      m.fail(pos);
    } else {
      const csv_class cls = (qualifier != '\0' && ch == qualifier)   ? kCsvQualifier
                            : (delimiter != '\0' && ch == delimiter) ? kCsvDelimiter
                                                                     : kCsvOther;
      m.step(cls, ch, pos);
    }
    store.raw.push_back(ch);
    ++pos;
  }
  if (pos >= longest && !at_line_end) {
    // An overflow: the rest of the record up to its line end goes with it.
    while ((c = src.get()) != EOF && c != '\r' && c != '\n') {
    }
    at_line_end = c != EOF;
  }
  // Takes the whole run of line ends, so the source stops at the first character of the next
  // record.
  if (at_line_end) {
    while ((c = src.get()) == '\r' || c == '\n') {
    }
    if (c != EOF) src.unget(c);
  }
  // Closes the last field, or turns a qualified field still open into an error at pos, one past
  // the last character read.
  m.step(kCsvEnd, '\0', pos);
  if (store.error_pos >= 0) return kCsvSyntax;
  if (pos >= longest) return kCsvOverflow;
  return store.count;
}

bool needs_qualifiers(std::string_view field, char delimiter, char qualifier, const csv_dialect& dialect) {
  for (char ch : field) {
    const auto u = static_cast<unsigned char>(ch);
    // The test needs the unsigned value: as a signed char, byte 0xD1 is negative and would count
    // as below 32.
    if (ch == qualifier || (delimiter != '\0' && ch == delimiter) || u < 32 || (dialect.quote_high_bytes && u > 127)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int fscan_csv(std::FILE* in, csv_store& store, char delimiter, char qualifier, int longest) {
  file_source src{in};
  return scan(src, store, delimiter, qualifier, longest);
}

int scan_csv_text(std::string_view input, std::size_t* consumed, csv_store& store, char delimiter, char qualifier,
                  int longest) {
  text_source src{input};
  const int result = scan(src, store, delimiter, qualifier, longest);
  if (consumed != nullptr) *consumed = src.pos;
  return result;
}

void qualify_field(std::string& out, std::string_view field, char delimiter, char qualifier,
                   const csv_dialect& dialect) {
  if (qualifier == '\0' || !needs_qualifiers(field, delimiter, qualifier, dialect)) {
    out.append(field);
    return;
  }
  out.push_back(qualifier);
  for (char ch : field) {
    if (ch == qualifier) out.push_back(qualifier);
    out.push_back(ch);
  }
  out.push_back(qualifier);
}

char* qualify_field(char* dest, std::size_t size, const char* field, char delimiter, char qualifier,
                    const csv_dialect& dialect) {
  std::string out;
  qualify_field(out, field != nullptr ? std::string_view(field) : std::string_view(), delimiter, qualifier, dialect);
  if (size == 0) return nullptr;
  // The extra byte is for the NUL: a,b becomes five characters in qualifiers and needs a buffer of
  // six.
  if (out.size() + 1 > size) {
    dest[0] = '\0';
    return nullptr;
  }
  std::memcpy(dest, out.data(), out.size());
  dest[out.size()] = '\0';
  return dest + out.size();
}
