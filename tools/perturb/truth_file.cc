/*
 * Turns the truth's tab-separated text into truth_row records. read_truth_file unpacks the file in
 * chunks, cuts out whole lines, checks the first against kTruthColumns and hands the others to
 * parse_truth_row. The first fault ends the reading.
 */
#include "tools/perturb/truth_file.h"

#include <zlib.h>

#include <charconv>

#include "common/split_fields.h"

namespace {

constexpr std::size_t kTruthColumnCount = 26;

char first_or(const std::string& text, char otherwise) { return text.empty() ? otherwise : text[0]; }

}  // namespace

bool parse_truth_row(const std::string& line, truth_row* row) {
  const std::vector<std::string> f = split_tabs(line);
  // The exact count makes every index up to f[25] valid below.
  if (f.size() != kTruthColumnCount) return false;
  const char* end = f[0].data() + f[0].size();
  int64_t id = 0;
  // The whole field must be digits: "12x" stops early at the x. A number too large for int64_t
  // leaves id at 0, which the last test refuses.
  if (f[0].empty() || std::from_chars(f[0].data(), end, id).ptr != end || id <= 0) return false;
  truth_line& t = row->t;
  row->id = id;
  t.kind = f[1];
  t.type = first_or(f[2], 'S');
  t.firm = f[3];
  t.primary = f[4];
  t.predir = f[5];
  t.street = f[6];
  t.suffix = f[7];
  t.postdir = f[8];
  t.unit = f[9];
  t.secondary = f[10];
  t.urbanization = f[11];
  t.city = f[12];
  t.state = f[13];
  t.zip = f[14];
  t.addon = f[15];
  t.dp = f[16];
  t.route = f[17];
  t.dpv = first_or(f[18], 'Y');
  t.cmra = f[19] == "Y";
  t.vacant = f[20] == "Y";
  t.nostat = f[21] == "Y";
  t.rdi = first_or(f[22], 'R');
  t.elot = f[23];
  t.county = f[24];
  t.old_line = f[25];
  return true;
}

std::string read_truth_file(const std::string& path, std::vector<truth_row>* rows) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) return "cannot read " + path;
  // Rows gather here and move to the caller at the very end, so a failure leaves *rows as it was.
  std::vector<truth_row> read;
  std::string pending, wrong;
  std::vector<char> buffer(1 << 20);
  int64_t number = 0;
  int n = 0;
  while (wrong.empty() && (n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    pending.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; wrong.empty() && (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = pending.substr(start, end - start);
      if (line.ends_with('\r')) line.pop_back();
      if (++number == 1) {
        if (line != kTruthColumns) wrong = path + ": the header is not the truth's";
        continue;
      }
      truth_row row;
      if (!parse_truth_row(line, &row)) {
        const std::size_t columns = split_tabs(line).size();
        wrong = path + ":" + std::to_string(number) +
                (columns != kTruthColumnCount ? ": " + std::to_string(columns) + " columns, not 26" : ": bad id");
        continue;
      }
      read.push_back(std::move(row));
    }
    // Keeps the unfinished last line, which the next chunk completes.
    pending.erase(0, start);
  }
  const bool read_error = n < 0;
  gzclose(in);
  // Text left over means the last line has no line end, as in a file cut short; it is refused, not
  // parsed.
  if (wrong.empty() && (read_error || !pending.empty())) {
    wrong = read_error ? "cannot read " + path : path + ":" + std::to_string(number + 1) + ": no line end";
  }
  if (wrong.empty() && number == 0) wrong = path + ": the header is not the truth's";
  if (wrong.empty()) *rows = std::move(read);
  return wrong;
}
