/*
 * Turns a generated hierarchy into the text of its files and writes them into one folder.
 * write_labeling_files first builds the texts in memory through the row helpers, which share no
 * state, then hands them one by one to write_text_file. The table helpers leave out prefixes and
 * ZIPs that hold no data. L201A.txt and the offsets in the l00.dat index depend on exact byte
 * counts, line ends included.
 */
#include "tools/presortgen/tables_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace {

// Pads with zeros to `width` but does not cut: digits(5, 3) is "005" and digits(1234, 3) is
// "1234".
std::string digits(int n, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, n);
  return text;
}

std::string destination_rows(const destination_table& table, int columns, const char* heading) {
  std::string text = std::string("# ") + heading + "\n";
  for (int p = 0; p < kPrefixCount; ++p) {
    const auto& codes = table.codes[static_cast<std::size_t>(p)];
    const std::string& row_text = table.texts[static_cast<std::size_t>(p)];
    // Text alone keeps a row. The flats_scf table needs this: an SCF's own prefix may carry code 0
    // there, yet its row holds the text that the SCF's other prefixes point to.
    bool any = !row_text.empty();
    for (int c = 0; c < columns; ++c) any = any || codes[c] != 0;
    if (!any) continue;
    text += digits(p, 3);
    for (int c = 0; c < columns; ++c) text += "\t" + std::to_string(codes[c]);
    text += "\t" + row_text + "\n";
  }
  // A named code is kFirstNamedCode plus the entry's index, so the entries must stay in the order
  // they were added.
  for (std::size_t i = 0; i < table.named.size(); ++i) {
    text += std::to_string(kFirstNamedCode + static_cast<int>(i)) + "\t" + table.named[i] + "\n";
  }
  return text;
}

std::string three_digit_rows(const labeling_tables& t) {
  std::string text = "# prefix\tscheme0\tscheme1\tscf\tmarker\ttext\tlabel0\tlabel1\tscf text\n";
  for (int p = 0; p < kPrefixCount; ++p) {
    const three_digit_row& r = t.three_digit[static_cast<std::size_t>(p)];
    if (r.text.empty() && r.scf == 0 && r.scf_text.empty()) continue;
    // A marker of 0 becomes an empty field; written as a character it would put a NUL byte in the
    // file.
    text += digits(p, 3) + "\t" + std::to_string(r.scheme[0]) + "\t" + std::to_string(r.scheme[1]) + "\t" +
            std::to_string(r.scf) + "\t" + (r.marker ? std::string(1, r.marker) : "") + "\t" + r.text + "\t" +
            r.label[0] + "\t" + r.label[1] + "\t" + r.scf_text + "\n";
  }
  return text;
}

std::string scheme_rows(const std::vector<scheme_pair>& pairs, const char* heading) {
  std::string text = std::string("# ") + heading + "\n";
  for (const scheme_pair& p : pairs) text += digits(p.zip5, 5) + "\t" + digits(p.scheme, 5) + "\n";
  return text;
}

std::string l00_index(const labeling_tables& t) {
  std::string text = "# ZIP5\toffset of its line in l00.dat\n";
  for (std::size_t zip = 0; zip < t.l00_offsets.size(); ++zip) {
    // Offset 0 is the first line of l00.dat, so -1 marks a ZIP without a line.
    if (t.l00_offsets[zip] >= 0)
      text += digits(static_cast<int>(zip), 5) + "\t" + std::to_string(t.l00_offsets[zip]) + "\n";
  }
  return text;
}

std::string l201a_text(const std::vector<l201a_line>& lines) {
  std::string text;
  for (const l201a_line& l : lines) {
    std::string line(kL201aLineBytes, ' ');
    line.replace(0, 3, digits(l.origin, 3));
    // Destination 1 sits at kL201aMarkStart; prefix 0 has no column.
    for (int d = 1; d < kPrefixCount; ++d)
      line[static_cast<std::size_t>(d + kL201aMarkStart - 1)] = l.marks[static_cast<std::size_t>(d)] ? '1' : '0';
    // Replacing exactly size() characters keeps the line at kL201aLineBytes, provided the name and
    // code fit their fields.
    line.replace(kL201aNameStart, l.name.size(), l.name);
    line.replace(kL201aCodeStart, l.code.size(), l.code);
    line.replace(kL201aLineBytes - 2, 2, "\r\n");
    text += line;
  }
  return text;
}

}  // namespace

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = platform::write_stream(f, text.data(), text.size());
  // Saved now because closing the stream may change errno.
  const int write_errno = errno;
  // The close comes first in the condition so that it also runs after a failed write.
  if (!platform::close_stream(f) || !written) {
    error = path + ": " + std::strerror(written ? errno : write_errno);
    return false;
  }
  return true;
}

bool write_labeling_files(const generated_labeling& g, const std::string& folder, std::string& error) {
  const labeling_tables& t = g.tables;
  // The column counts match those build_labeling fills: 4 for ADCs, 2 for AADCs and mixed, 1 for
  // the flats SCF.
  const std::pair<const char*, std::string> files[] = {
      {kLabelingThreeDigitFile, three_digit_rows(t)},
      {kLabelingAdcFile, destination_rows(t.adc, 4, "prefix\tADC code of columns 0-3\ttext; named ADCs from 1000")},
      {kLabelingAadcFile, destination_rows(t.aadc, 2, "prefix\tAADC code of columns 0-1\ttext; named AADCs from 1000")},
      {kLabelingMixedFlatsFile, destination_rows(t.mixed_flats, 2, "prefix\tmixed ADC (flats) of columns 0-1\ttext")},
      {kLabelingMixedLettersFile,
       destination_rows(t.mixed_letters, 2, "prefix\tmixed ADC (letters) of columns 0-1\ttext")},
      {kLabelingFlatsScfFile, destination_rows(t.flats_scf, 1, "prefix\tflats-sack SCF (0: itself)\ttext")},
      {kLabelingLettersSchemeFile, scheme_rows(t.letters_schemes, "ZIP5\tletters 5-digit scheme")},
      {kLabelingFlatsSchemeFile, scheme_rows(t.flats_schemes, "ZIP5\tflats 5-digit scheme")},
      {kL00File, t.l00},
      {kL00IndexFile, l00_index(t)},
      {kL201aFile, l201a_text(g.l201a)},
  };
  // Stops at the first failure; files written before it stay in the folder.
  for (const auto& [name, text] : files) {
    if (!write_text_file(folder + "/" + name, text, error)) return false;
  }
  return true;
}
