// presortgen pieces: a generated presort list in a job folder.
//
//   presortgen pieces --zips FILE --job DIR --count N --seed S --origin ZIP5
//                     [--malformed P] [--stage FILE] [--near-each N]
//
// Writes DIR/a_list.csv (N coded-list records, CR LF) and DIR/input.hdr,
// and with --stage the same records as stage rows into FILE; prints
// "records=N sha256=DIGEST" (the digest of a_list.csv, lower-case hex).
// FILE of --zips is us-zipcodes.csv or an excerpt of it. With --near-each
// the mix is regional (pieces_zips.h): about N pieces a near ZIP, beyond
// the origin's state when it has too few. The same arguments always give
// the same files.
//
// Exit status: 0 done, 1 failed (the reason on standard error), 2 bad
// arguments.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/sha256.h"
#include "platform/file.h"
#include "tools/presortgen/pieces.h"
#include "tools/presortgen/presortgen.h"
#include "tools/presortgen/pieces_record.h"
#include "tools/presortgen/pieces_zips.h"

namespace {

constexpr const char* kUsage =
    "usage: presortgen pieces --zips FILE --job DIR --count N --seed S --origin ZIP5 [--malformed P] "
    "[--stage FILE] [--near-each N]\n";
constexpr size_t kFlushBytes = 1 << 20;

struct pieces_args {
  std::string zips, job, origin, stage;
  int64_t count = -1;
  uint64_t seed = 0;
  bool seed_given = false;
  double malformed = 0;
  int64_t near_each = 0;  // 0: the near tier of the origin's state alone
};

bool whole_number(const char* text, uint64_t* value) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0';
}

bool share(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && *value >= 0 && *value <= 1;
}

bool parse(int argc, char** argv, pieces_args* a) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    uint64_t number = 0;
    if (option == "--zips") {
      a->zips = value;
    } else if (option == "--job") {
      a->job = value;
    } else if (option == "--origin") {
      a->origin = value;
    } else if (option == "--stage") {
      a->stage = value;
    } else if (option == "--count") {
      if (!whole_number(value, &number) || number > uint64_t(INT32_MAX)) return false;
      a->count = int64_t(number);
    } else if (option == "--seed") {
      if (!whole_number(value, &a->seed)) return false;
      a->seed_given = true;
    } else if (option == "--near-each") {
      if (!whole_number(value, &number) || number == 0 || number > uint64_t(INT32_MAX)) return false;
      a->near_each = int64_t(number);
    } else if (option == "--malformed") {
      if (!share(value, &a->malformed)) return false;
    } else {
      return false;
    }
  }
  return !a->zips.empty() && !a->job.empty() && !a->origin.empty() && a->count >= 0 && a->seed_given;
}

bool read_text(const std::string& path, std::string* text) {
  std::FILE* in = platform::open_file(path.c_str(), "rb");
  if (in == nullptr) return false;
  char chunk[1 << 16];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text->append(chunk, n);
  const bool whole = std::ferror(in) == 0;
  std::fclose(in);
  return whole;
}

// An output file written in chunks; every failure is remembered.
class output_file {
 public:
  explicit output_file(const std::string& path) : path_(path), f_(platform::open_file(path.c_str(), "wb")) {
    note(f_ != nullptr);
  }
  ~output_file() {
    if (f_ != nullptr) (void)platform::close_stream(f_);
  }
  std::string& buffer() { return buffer_; }
  void flush_when_full() {
    if (buffer_.size() >= kFlushBytes) flush();
  }
  // Writes the rest and closes. False when any write failed.
  bool finish() {
    flush();
    if (f_ != nullptr) note(platform::close_stream(f_));
    f_ = nullptr;
    return ok_;
  }
  // Closes and removes the file, after a failure anywhere.
  void discard() {
    if (f_ != nullptr) (void)platform::close_stream(f_);
    f_ = nullptr;
    std::remove(path_.c_str());
  }
  const std::string& path() const { return path_; }
  // The errno of the first failure.
  int error() const { return error_; }

 private:
  void flush() {
    if (f_ != nullptr && !buffer_.empty()) note(platform::write_stream(f_, buffer_.data(), buffer_.size()));
    buffer_.clear();
  }
  void note(bool written) {
    if (!written && ok_) error_ = errno;
    ok_ = ok_ && written;
  }
  std::string path_;
  std::FILE* f_;
  std::string buffer_;
  bool ok_ = true;
  int error_ = 0;
};

int failed(const std::string& why) {
  std::fprintf(stderr, "presortgen pieces: %s\n", why.c_str());
  return 1;
}

}  // namespace

int presortgen_pieces(int argc, char** argv) {
  pieces_args a;
  if (!parse(argc, argv, &a)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string text;
  if (!read_text(a.zips, &text)) return failed("cannot read " + a.zips);
  std::string error;
  const std::optional<std::vector<place_zip>> places = read_zip_places(text, error);
  if (!places) return failed(a.zips + ": " + error);
  zip_mix mix;
  if (!build_zip_mix(*places, a.origin, a.count, &mix, &error, a.near_each)) return failed(error);

  std::error_code ec;
  std::filesystem::create_directories(a.job, ec);
  const std::string list_path = a.job + "/" + kPiecesListFile;
  output_file list(list_path);
  output_file header(a.job + "/" + kPiecesHeaderFile);
  std::unique_ptr<output_file> stage;
  if (!a.stage.empty()) stage = std::make_unique<output_file>(a.stage);
  piece_generator generator(mix, a.seed, a.malformed);
  for (int64_t i = 0; i < a.count; ++i) {
    const generated_piece piece = generator.next();
    piece_generator::append_list_line(&list.buffer(), piece);
    list.flush_when_full();
    if (stage) {
      generator.append_stage_line(&stage->buffer(), piece);
      stage->flush_when_full();
    }
  }
  header.buffer() = generated_input_header();
  // A failed run leaves none of its files behind, so no half list is taken
  // for a whole one.
  const std::initializer_list<output_file*> outputs = {&list, &header, stage.get()};
  const auto discard_all = [&outputs] {
    for (output_file* out : outputs) {
      if (out != nullptr) out->discard();
    }
  };
  for (output_file* out : outputs) {
    if (out != nullptr && !out->finish()) {
      const std::string why = "cannot write " + out->path() + ": " + std::strerror(out->error());
      discard_all();
      return failed(why);
    }
  }
  uint8_t digest[kSha256DigestSize];
  std::FILE* in = platform::open_file(list_path.c_str(), "rb");
  const bool hashed = in != nullptr && sha256_stream(in, digest);
  if (in != nullptr) std::fclose(in);
  if (!hashed) {
    discard_all();
    return failed("cannot read " + list_path + " back");
  }
  std::printf("records=%lld sha256=", static_cast<long long>(a.count));
  for (const uint8_t byte : digest) std::printf("%02x", byte);
  std::printf("\n");
  return 0;
}
