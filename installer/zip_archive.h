// Our ZIP reader: the catalogue of an archive and the data of its members.
//
// Reads what the data archives and the common tools write: a leading
// self-extractor stub (the end record is searched for from the end, and
// offsets written before the stub was prepended are shifted by its
// length), ZIP64 sizes and offsets, stored and deflated members with or
// without data descriptors, and traditional PKWARE encryption. Every member
// is checked against its CRC-32 and size. Record layouts: zip_format.h.
//
// Thread-safety: one object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// One member as the central directory describes it.
struct zip_member {
  std::string raw_name;     // the name as stored
  uint16_t version_made_by = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t mod_time = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  uint64_t local_offset = 0;  // already shifted past a leading stub
  uint32_t external_attributes = 0;

  bool is_directory() const;
  // A Unix symbolic link, device or socket: a Unix file type that is
  // neither a regular file nor a folder. A FIFO counts as a plain file:
  // zip records a pipe's mode for what it read from standard input.
  bool is_special_file() const;
  bool is_encrypted() const;
};

class zip_archive {
 public:
  zip_archive() = default;
  ~zip_archive();
  zip_archive(const zip_archive&) = delete;
  zip_archive& operator=(const zip_archive&) = delete;

  // Opens the archive at `path` (the file name is found in either letter
  // case) and reads its catalogue. Returns false with *error set when the
  // file cannot be opened or read, or holds no well-formed end record and
  // central directory.
  [[nodiscard]] bool open(const std::string& path, std::string* error);

  // The members, in central-directory order. Valid after a successful open.
  const std::vector<zip_member>& members() const { return members_; }

  // Checks that the local records lie as the catalogue says: each
  // member's local header holds the member's own name, and each member's
  // local record starts at or after the end of the previous member's data,
  // so no two members share data and none is written twice over (an
  // overlapping catalogue can make a small archive unpack to any size).
  // Returns false with *error set naming the member. REQUIRES: open()
  // succeeded.
  [[nodiscard]] bool check_local_records(std::string* error) const;

  // Streams the uncompressed data of `m` to `sink` in chunks, decrypting
  // with `password` when the member is encrypted. Returns false with
  // *error set (naming the member) for a method other than stored or
  // deflated, any encryption other than the traditional one, a missing or
  // wrong password, damaged data, a size or CRC-32 that differs from the
  // catalogue, a read error, or a sink that returned false. Bytes already
  // given to the sink stay given: the caller discards them on failure.
  [[nodiscard]] bool read_member(const zip_member& m, const std::string& password,
                                 const std::function<bool(std::span<const uint8_t>)>& sink,
                                 std::string* error) const;

  // Why a member cannot be read, or empty when its method and encryption
  // are ones read_member handles: "member NAME: method 12 (bzip2) not
  // supported", "member NAME: strong encryption not supported".
  static std::string unsupported_reason(const zip_member& m);

 private:
  [[nodiscard]] bool read_at(uint64_t offset, void* buf, size_t n, std::string* error) const;
  // The fields of the end of central directory record that are read.
  struct end_record {
    uint16_t disk = 0, cd_disk = 0, entries = 0;
    uint32_t cd_size = 0, cd_offset = 0;
  };
  [[nodiscard]] bool find_end_record(uint64_t* end_offset, end_record* end, std::string* error) const;
  [[nodiscard]] bool read_zip64_end(uint64_t end_offset, bool* found, uint64_t* record_offset, uint64_t* entries,
                                    uint64_t* cd_size, uint64_t* cd_offset, std::string* error) const;
  [[nodiscard]] bool read_catalogue(std::string* error);
  // Where a member's local header starts, its data start and end, and
  // the name the local header stores.
  struct local_record {
    uint64_t data_start = 0;
    uint64_t data_end = 0;
    std::string name;
  };
  [[nodiscard]] bool read_local_record(const zip_member& m, local_record* out, std::string* error) const;

  int fd_ = -1;
  std::string path_;
  uint64_t file_size_ = 0;
  uint64_t catalogue_start_ = 0;  // where member data must end
  std::vector<zip_member> members_;
};
