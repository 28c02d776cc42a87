/*
 * Writes the text files that describe a generated universe and then lists the output folder with
 * sizes and hashes. The small files are built as one string in memory and handed to write_text,
 * while truth_file collects numbered lines in chunk_ and passes them to zlib as the chunk fills. A
 * truth_file goes through open, then append as often as needed, then close, with chunk_ and id_
 * carried between the calls. write_manifest reads what is on disk at that moment, so it has to run
 * after the other writers and after truth_file::close.
 */
#include "tools/refgen/universe_outputs.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "common/sha256.h"
#include "platform/file.h"

namespace fs = std::filesystem;

namespace {

bool write_text(const std::string& path, const std::string& text, std::string& error) {
  // The deleter closes the file if an exception leaves the function; unique_ptr does not call it
  // for a null pointer, so a failed open needs no special case.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(platform::open_file(path.c_str(), "wb"), &std::fclose);
  const bool written = out && std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  // fclose writes out what stdio still buffers, so a full disk may show only here and its result
  // counts as much as that of fwrite. release() hands the pointer over so that the deleter does
  // not close it a second time. The file is closed even when the write came up short.
  if (!out || std::fclose(out.release()) != 0 || !written) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// "<sha256 hex>" of a file, or "" with error set.
std::string file_sha256(const std::string& path, std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(platform::open_file(path.c_str(), "rb"), &std::fclose);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return "";
  }
  SHA256_CTX ctx;
  sha256_init(&ctx);
  std::vector<char> buffer(1 << 20);
  std::size_t n;
  // Reads up to 1 MiB at a time, so memory use does not depend on the file size and n always fits
  // the uint32_t cast. An empty file skips the loop and gets the hash of no bytes.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
    sha256_update(&ctx, buffer.data(), static_cast<uint32_t>(n));
  }
  // fread returns 0 both at the end and on a read error; without this test a file read halfway
  // would get a hash that looks valid.
  if (std::ferror(in.get())) {
    error = "cannot read " + path;
    return "";
  }
  uint8_t digest[kSha256DigestSize];
  sha256_final(&ctx, digest);
  std::string hex;
  // Two hex digits and the terminating NUL: a byte of 10 becomes "0a", so the leading zero is
  // kept.
  char b[3];
  for (const uint8_t d : digest) {
    std::snprintf(b, sizeof b, "%02x", d);
    hex += b;
  }
  return hex;
}

}  // namespace

bool write_universe_config(const std::string& out_dir, std::string& error) {
  return write_text(out_dir + "/config.svc",
                    "# A generated universe (refgen --scale): its data folders under the install root,\n"
                    "# so set NUV_ROOT to this folder; every service enabled and every file in memory.\n"
                    "SVC_ENABLE=EWS,LOT,RDI,LAX,PRC\nZ4_DPV_CACHE=7\nLOAD_KEYS=0\n"
                    "ZP4_PATH=C:\\NUV\\zip4\nDPV_PATH=C:\\NUV\\dpv\nLAX_PATH=C:\\NUV\\lacslink\nLOT_PATH=C:\\NUV\\elot\n",
                    error);
}

bool truth_file::open(const std::string& out_dir, bool gzip, std::string& error) {
  path_ = out_dir + (gzip ? "/truth.tsv.gz" : "/truth.tsv");
  // gzopen writes a header without name or time: the same truth gives the
  // same file. "wbT" writes plain text through the same calls.
  out_ = gzopen(path_.c_str(), gzip ? "wb6" : "wbT");
  if (out_ == nullptr) {
    error = "cannot write " + path_;
    return false;
  }
  // The header line only goes into chunk_ here and reaches the file with the first flush, so a
  // universe without truth lines still gets its header from close.
  chunk_ = std::string(kTruthColumns) + "\n";
  return true;
}

// Releases the handle of a file that was given up before close; close sets out_ to null, so it is
// never closed twice. Lines still in chunk_ are not written here.
truth_file::~truth_file() {
  if (out_ != nullptr) gzclose(out_);
}

bool truth_file::flush(std::string& error) {
  // gzwrite returns the count of uncompressed bytes it took, so the comparison holds for plain and
  // gzip output alike. append flushes at 4 MiB, which keeps the size within the casts for lines of
  // ordinary length.
  if (gzwrite(out_, chunk_.data(), static_cast<unsigned>(chunk_.size())) != static_cast<int>(chunk_.size())) {
    error = "cannot write " + path_;
    return false;
  }
  chunk_.clear();
  return true;
}

bool truth_file::append(const std::string& truth, std::string& error) {
  for (std::size_t at = 0; at < truth.size();) {
    // Cuts one line including its LF and puts the next id before it: "a\nb\n" as the first text
    // gives "1\ta\n2\tb\n". An empty text adds nothing and uses up no id.
    const std::size_t end = truth.find('\n', at);
    const std::size_t stop = end == std::string::npos ? truth.size() : end + 1;
    chunk_ += std::to_string(++id_);
    chunk_ += '\t';
    chunk_.append(truth, at, stop - at);
    at = stop;
    // Tested after each whole line, so a chunk passes 4 MiB by no more than one line and a line is
    // never split between chunks.
    if (chunk_.size() >= (1u << 22) && !flush(error)) return false;
  }
  return true;
}

bool truth_file::close(std::string& error) {
  const bool flushed = chunk_.empty() || flush(error);
  // Runs even if the flush failed, so the handle is freed either way. gzclose also writes the last
  // compressed data, so its result decides whether the file is whole.
  const bool closed = gzclose(out_) == Z_OK;
  out_ = nullptr;
  // After a failed flush the error is already set and is left alone.
  if (flushed && !closed) error = "cannot write " + path_;
  return flushed && closed;
}

bool write_summary(const scale_summary& s, universe_scale scale, uint64_t seed, const std::string& version,
                   const std::string& out_dir, std::string& error) {
  char head[256];
  std::snprintf(head, sizeof head, "scale=%s seed=%llu version=%s zips=%d csv_zips=%d points=%lld\n",
                scale_name(scale), static_cast<unsigned long long>(seed), version.c_str(), s.zips, s.csv_zips,
                static_cast<long long>(s.points));
  std::string text = head;
  std::map<std::string, int64_t> all;
  for (const auto& [state, counts] : s.counts) {
    for (const auto& [kind, n] : counts) {
      text += state + " " + kind + " " + std::to_string(n) + "\n";
      all[kind] += n;
    }
  }
  // try_emplace adds a 0 for a kind that no state has and leaves existing sums alone, so the ALL
  // lines cover every known kind. Counts of 3 and 4 for one kind in two states end as "ALL <kind>
  // 7".
  for (const std::string& kind : kScaleRecordKinds) all.try_emplace(kind, 0);
  for (const auto& [kind, n] : all) text += "ALL " + kind + " " + std::to_string(n) + "\n";
  return write_text(out_dir + "/summary.txt", text, error);
}

bool write_timings(const std::vector<std::pair<std::string, double>>& phases, long peak_rss_kib,
                   const std::string& out_dir, std::string& error) {
  std::string text;
  char line[160];
  for (const auto& [phase, seconds] : phases) {
    std::snprintf(line, sizeof line, "%s %.3f\n", phase.c_str(), seconds);
    text += line;
  }
  text += "peak_rss_kib " + std::to_string(peak_rss_kib) + "\n";
  return write_text(out_dir + "/timings.txt", text, error);
}

bool write_manifest(const std::string& out_dir, std::string& error) {
  std::vector<std::string> files;
  std::error_code ec;
  // An error empties the iterator or sets ec, and either ends the loop; the test after the loop
  // then tells a failure from a normal end.
  for (fs::recursive_directory_iterator it(out_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    // generic_string uses forward slashes on every platform, so the manifest text does not depend
    // on the system's separator.
    const std::string rel = fs::relative(it->path(), out_dir).generic_string();
    // Timings differ from run to run and the manifest cannot hold its own hash. The comparison is
    // with the path relative to out_dir, so it matches these two names at the top level alone.
    if (rel != "timings.txt" && rel != "manifest.txt") files.push_back(rel);
  }
  if (ec) {
    error = "cannot list " + out_dir + ": " + ec.message();
    return false;
  }
  // Directory iteration has no fixed order; sorting makes the same set of files give the same
  // manifest.
  std::sort(files.begin(), files.end());
  std::string text;
  for (const std::string& rel : files) {
    const std::string path = out_dir + "/" + rel;
    const std::string hex = file_sha256(path, error);
    // A digest is never empty, so "" can only mean failure, and file_sha256 has already set error.
    if (hex.empty()) return false;
    text += std::to_string(fs::file_size(path)) + " " + hex + " " + rel + "\n";
  }
  return write_text(out_dir + "/manifest.txt", text, error);
}
