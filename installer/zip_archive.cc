/*
 * Reads a ZIP archive by random access: the records at its end lead to the central directory,
 * whose headers become the member list, and a member's data are then streamed to a caller's
 * function. Opening also keeps the directory's start, which later bounds the data of the members.
 * Reads of the archive go through one range-checked function. Member offsets are already corrected
 * for a prepended stub, so the reading methods need a successful open first and members of that
 * same archive.
 */
#include "installer/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "installer/zip_crypto.h"
#include "installer/zip_cursor.h"
#include "installer/zip_format.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"

namespace zipfmt {

// Serves the messages of unsupported_reason; a name here does not mean that the method can be
// read.
const char* method_name(uint16_t method) {
  switch (method) {
    case 0: return "stored";
    case 1: return "shrunk";
    case 6: return "imploded";
    case 8: return "deflated";
    case 9: return "deflate64";
    case 12: return "bzip2";
    case 14: return "lzma";
    case 93: return "zstd";
    case 95: return "xz";
    case 98: return "ppmd";
    case 99: return "AES";
    default: return "unknown";
  }
}

}  // namespace zipfmt

namespace {

// Size of the input and output buffers, so memory use while reading a member does not grow with
// the member.
constexpr size_t kChunkSize = 1 << 16;

std::string member_label(const zip_member& m) { return "member " + m.raw_name; }

// The ZIP64 extra block's fields replace those of the 32-bit record that
// hold the marker, in the block's fixed order.
bool apply_zip64_extra(std::span<const uint8_t> extra, zip_member* m, bool size_marked, bool csize_marked,
                       bool offset_marked) {
  zip_cursor c(extra);
  // Four bytes are the id and length of a block; a shorter rest is ignored.
  while (c.remaining() >= 4) {
    uint16_t id = 0, length = 0;
    if (!c.get_u16(&id) || !c.get_u16(&length)) return false;
    std::span<const uint8_t> body;
    if (!c.get_bytes(length, &body)) return false;
    if (id != zipfmt::kZip64ExtraId) continue;
    zip_cursor b(body);
    // The block holds just the marked fields, without gaps. With size and offset marked but not
    // the compressed size, its first 8 bytes are the size and the next 8 the offset.
    if (size_marked && !b.get_u64(&m->size)) return false;
    if (csize_marked && !b.get_u64(&m->compressed_size)) return false;
    if (offset_marked && !b.get_u64(&m->local_offset)) return false;
    return true;
  }
  // Without a ZIP64 block the header is good only if no field holds the marker, as a marker is not
  // a real size or offset.
  return !(size_marked || csize_marked || offset_marked);
}

// Reads one central directory header into *m, its ZIP64 fields applied.
bool read_central_header(zip_cursor* c, zip_member* m) {
  uint32_t sig = 0, csize32 = 0, size32 = 0, offset32 = 0;
  uint16_t name_len = 0, extra_len = 0, comment_len = 0;
  std::span<const uint8_t> name, extra;
  // The calls follow the record's field order and stop at the first failure, so none may be moved.
  // The skips pass the version needed, the modification date, and the start disk with the internal
  // attributes.
  if (!c->get_u32(&sig) || sig != zipfmt::kCentralSignature || !c->get_u16(&m->version_made_by) || !c->skip(2) ||
      !c->get_u16(&m->flags) || !c->get_u16(&m->method) || !c->get_u16(&m->mod_time) || !c->skip(2) ||
      !c->get_u32(&m->crc) || !c->get_u32(&csize32) || !c->get_u32(&size32) || !c->get_u16(&name_len) ||
      !c->get_u16(&extra_len) || !c->get_u16(&comment_len) || !c->skip(4) ||
      !c->get_u32(&m->external_attributes) || !c->get_u32(&offset32) || !c->get_bytes(name_len, &name) ||
      !c->get_bytes(extra_len, &extra) || !c->skip(comment_len)) {
    return false;
  }
  m->raw_name.assign(name.begin(), name.end());
  m->compressed_size = csize32;
  m->size = size32;
  m->local_offset = offset32;
  return apply_zip64_extra(extra, m, size32 == zipfmt::kZip64Marker32, csize32 == zipfmt::kZip64Marker32,
                           offset32 == zipfmt::kZip64Marker32);
}

}  // namespace

bool zip_member::is_directory() const {
  if (!raw_name.empty() && (raw_name.back() == '/' || raw_name.back() == '\\')) return true;
  // A Unix host's file type decides when it gives one; the DOS attribute
  // only for other hosts.
  const uint32_t type = (external_attributes >> 16) & zipfmt::kUnixTypeMask;
  // The high byte of version_made_by is the host, and the upper 16 bits of the attributes are the
  // Unix mode. A Unix entry with no type bits falls through to the DOS attribute.
  if ((version_made_by >> 8) == zipfmt::kHostUnix && type != 0) return type == zipfmt::kUnixDirectory;
  return (external_attributes & zipfmt::kDosDirectory) != 0;
}

bool zip_member::is_special_file() const {
  if ((version_made_by >> 8) != zipfmt::kHostUnix) return false;
  const uint32_t type = (external_attributes >> 16) & zipfmt::kUnixTypeMask;
  // Holds for links, devices and sockets, for example. An entry without type bits and a FIFO are
  // not counted as special.
  return type != 0 && type != zipfmt::kUnixRegular && type != zipfmt::kUnixDirectory && type != zipfmt::kUnixFifo;
}

bool zip_member::is_encrypted() const { return (flags & zipfmt::kFlagEncrypted) != 0; }

// Also closes the file after an open that failed once the descriptor was obtained, since open
// itself does not close it.
zip_archive::~zip_archive() {
  if (fd_ >= 0) (void)platform::close_file(fd_);
}

bool zip_archive::open(const std::string& path, std::string* error) {
  const size_t slash = path.rfind('/');
  // The folder keeps its final slash, so "/a.zip" is looked up in "/" and not in an empty folder
  // name.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  fd_ = platform::open_nocase(folder, name, nullptr);
  path_ = path;
  if (fd_ < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const int64_t size = platform::file_size(fd_);
  if (size < 0) {
    *error = "cannot read the size of " + path + ": " + std::strerror(errno);
    return false;
  }
  file_size_ = static_cast<uint64_t>(size);
  return read_catalogue(error);
}

bool zip_archive::read_at(uint64_t offset, void* buf, size_t n, std::string* error) const {
  // Written with a subtraction because offset + n could wrap around. In a file of 100 bytes, 20
  // bytes at 90 fail, since 20 is more than 100 - 90.
  if (offset > file_size_ || n > file_size_ - offset) {
    *error = path_ + ": record at " + std::to_string(offset) + " runs past the end of the file";
    return false;
  }
  const int64_t got = platform::pread_full(fd_, buf, n, static_cast<int64_t>(offset));
  if (got < 0) {
    *error = "cannot read " + path_ + ": " + std::strerror(errno);
    return false;
  }
  // The range was checked against the size taken at opening, so a short read means that the file
  // has shrunk since.
  if (static_cast<uint64_t>(got) != n) {
    *error = path_ + ": file ends inside a record at " + std::to_string(offset);
    return false;
  }
  return true;
}

// Where the end record starts: the last signature whose comment ends
// exactly at the end of the file, or else (bytes appended after the
// archive, which unzip tolerates too) the last one whose comment fits in
// the file. False when there is none.
bool zip_archive::find_end_record(uint64_t* end_offset, end_record* end, std::string* error) const {
  // The record and the longest possible comment fit in this tail, so nothing before it needs
  // searching.
  const uint64_t tail_size = std::min<uint64_t>(file_size_, zipfmt::kEndSize + zipfmt::kMaxCommentSize);
  const uint64_t tail_start = file_size_ - tail_size;
  std::vector<uint8_t> tail(tail_size);
  if (!read_at(tail_start, tail.data(), tail.size(), error)) return false;
  std::optional<std::pair<uint64_t, end_record>> trailed;
  // The index is signed so that the loop can end below 0; in a file shorter than the record it
  // starts negative and nothing is scanned.
  for (int64_t i = static_cast<int64_t>(tail_size) - zipfmt::kEndSize; i >= 0; --i) {
    zip_cursor c(std::span<const uint8_t>(tail).subspan(static_cast<size_t>(i)));
    uint32_t sig = 0;
    uint16_t comment = 0;
    end_record found;
    if (!c.get_u32(&sig) || sig != zipfmt::kEndSignature || !c.get_u16(&found.disk) || !c.get_u16(&found.cd_disk) ||
        !c.skip(2) || !c.get_u16(&found.entries) || !c.get_u32(&found.cd_size) || !c.get_u32(&found.cd_offset) ||
        !c.get_u16(&comment)) {
      continue;
    }
    const uint64_t record_end = static_cast<uint64_t>(i) + zipfmt::kEndSize + comment;
    // With a tail of 122 bytes, a signature at 100 and no comment give 100 + 22 + 0 = 122, an
    // exact end.
    if (record_end == tail_size) {
      *end_offset = tail_start + static_cast<uint64_t>(i);
      *end = found;
      return true;
    }
    // The scan runs backwards, so the first one kept is the last in the file. The search goes on,
    // because an exact end further forward still wins.
    if (record_end < tail_size && !trailed) trailed.emplace(tail_start + static_cast<uint64_t>(i), found);
  }
  if (trailed) {
    std::tie(*end_offset, *end) = *trailed;
    return true;
  }
  *error = path_ + ": no end of central directory record (not a ZIP archive)";
  return false;
}

// Reads the ZIP64 end record that the locator before `end_offset` points
// at. *found is false when there is no locator. The record lies at its
// written offset, or (with a stub prepended after the archive was made)
// just before the locator.
bool zip_archive::read_zip64_end(uint64_t end_offset, bool* found, uint64_t* record_offset, uint64_t* entries,
                                 uint64_t* cd_size, uint64_t* cd_offset, std::string* error) const {
  *found = false;
  // Too little room for a locator is no error: the archive is then an ordinary one and *found
  // stays false.
  if (end_offset < zipfmt::kZip64LocatorSize) return true;
  const uint64_t locator = end_offset - zipfmt::kZip64LocatorSize;
  uint8_t loc[zipfmt::kZip64LocatorSize];
  if (!read_at(locator, loc, sizeof loc, error)) return false;
  zip_cursor lc(loc);
  uint32_t sig = 0, disk = 0;
  uint64_t written = 0;
  // In an ordinary archive other bytes stand here, so a wrong signature also means no locator, not
  // damage.
  if (!lc.get_u32(&sig) || sig != zipfmt::kZip64LocatorSignature || !lc.get_u32(&disk) || !lc.get_u64(&written)) {
    return true;
  }
  // Near the start of the file the subtraction would wrap, so the written offset is simply tried
  // twice.
  const uint64_t just_before = locator >= zipfmt::kZip64EndSize ? locator - zipfmt::kZip64EndSize : written;
  for (const uint64_t candidate : {written, just_before}) {
    // The whole record must lie before the locator. The first test also keeps the subtraction in
    // the second from wrapping.
    if (candidate > locator || locator - candidate < zipfmt::kZip64EndSize) continue;
    uint8_t rec[zipfmt::kZip64EndSize];
    if (!read_at(candidate, rec, sizeof rec, error)) return false;
    zip_cursor rc(rec);
    uint32_t rsig = 0;
    // The 28 bytes passed over are the record's size, two versions, two disk numbers and the entry
    // count of this disk; the total count follows.
    if (rc.get_u32(&rsig) && rsig == zipfmt::kZip64EndSignature && rc.skip(28) && rc.get_u64(entries) &&
        rc.get_u64(cd_size) && rc.get_u64(cd_offset)) {
      *found = true;
      *record_offset = candidate;
      return true;
    }
  }
  *error = path_ + ": ZIP64 locator without a ZIP64 end record";
  return false;
}

bool zip_archive::read_catalogue(std::string* error) {
  uint64_t end_offset = 0;
  end_record end;
  if (!find_end_record(&end_offset, &end, error)) return false;
  uint64_t entries = end.entries, cd_size = end.cd_size, cd_offset = end.cd_offset;
  // Where the central directory's own end lies: the ZIP64 record when there
  // is one, else the end record.
  uint64_t directory_end = end_offset;
  bool zip64 = false;
  // The values preset from the end record are replaced only when a ZIP64 record is found, and then
  // even if the end record holds no marker.
  if (!read_zip64_end(end_offset, &zip64, &directory_end, &entries, &cd_size, &cd_offset, error)) return false;
  const bool marked = end.entries == zipfmt::kZip64Marker16 || end.cd_size == zipfmt::kZip64Marker32 ||
                      end.cd_offset == zipfmt::kZip64Marker32;
  if (marked && !zip64) {
    *error = path_ + ": ZIP64 marks without a ZIP64 end record";
    return false;
  }
  if (end.disk != 0 || end.cd_disk != 0) {
    *error = path_ + ": archives split over several disks are not supported";
    return false;
  }
  // This check must come before the shift is computed: it guarantees that the two subtractions
  // there cannot wrap.
  if (cd_size > directory_end || cd_offset > directory_end - cd_size) {
    *error = path_ + ": central directory lies outside the file";
    return false;
  }
  // A stub prepended to a finished archive moves every record by its
  // length; offsets that already count it give a shift of 0.
  const uint64_t shift = directory_end - cd_size - cd_offset;
  // With the directory's end at 1500, a size of 200 and a written offset of 1000, the shift is 300
  // and the directory starts at 1300.
  catalogue_start_ = directory_end - cd_size;
  // Each header is at least 46 bytes, so the count is bounded by the size.
  if (entries > cd_size / zipfmt::kCentralSize) {
    *error = path_ + ": central directory counts more members than it holds";
    return false;
  }
  std::vector<uint8_t> directory(cd_size);
  if (!read_at(catalogue_start_, directory.data(), directory.size(), error)) return false;
  zip_cursor c(directory);
  members_.clear();
  // The count has been checked against the directory's size by now, so a false one cannot ask for
  // an enormous reservation.
  members_.reserve(static_cast<size_t>(entries));
  for (uint64_t i = 0; i < entries; ++i) {
    zip_member m;
    if (!read_central_header(&c, &m)) {
      *error = path_ + ": damaged central directory at member " + std::to_string(i + 1);
      return false;
    }
    // The offset is still the written one here, so the limit is the directory's written offset.
    // Adding the shift afterwards cannot pass the directory's start.
    if (m.local_offset > catalogue_start_ - shift) {
      *error = path_ + ": " + member_label(m) + ": local header outside the file";
      return false;
    }
    m.local_offset += shift;
    members_.push_back(std::move(m));
  }
  return true;
}

// An empty text means that read_member can take the member. The strong encryption flag counts only
// together with the encryption flag, and the message then names it instead of the compression
// method.
std::string zip_archive::unsupported_reason(const zip_member& m) {
  if (m.method == zipfmt::kMethodAes || (m.is_encrypted() && (m.flags & zipfmt::kFlagStrongEncryption))) {
    return member_label(m) + ": method " + std::to_string(m.method) + " (" +
           ((m.flags & zipfmt::kFlagStrongEncryption) ? "strong encryption" : zipfmt::method_name(m.method)) +
           ") not supported";
  }
  if (m.method != zipfmt::kMethodStored && m.method != zipfmt::kMethodDeflated) {
    return member_label(m) + ": method " + std::to_string(m.method) + " (" + zipfmt::method_name(m.method) +
           ") not supported";
  }
  return "";
}

bool zip_archive::read_local_record(const zip_member& m, local_record* out, std::string* error) const {
  uint8_t header[zipfmt::kLocalSize];
  if (!read_at(m.local_offset, header, sizeof header, error)) return false;
  zip_cursor c(header);
  uint32_t sig = 0;
  uint16_t name_len = 0, extra_len = 0;
  // The 22 bytes passed over include the sizes and the CRC, which are taken from the central
  // directory instead.
  if (!c.get_u32(&sig) || sig != zipfmt::kLocalSignature || !c.skip(22) || !c.get_u16(&name_len) ||
      !c.get_u16(&extra_len)) {
    *error = path_ + ": " + member_label(m) + ": no local header at its offset";
    return false;
  }
  // Both lengths come from the local header, whose extra field may differ in length from the
  // central one. A header at 0 with a 5-byte name and no extra field puts the data at 30 + 5 = 35.
  out->data_start = m.local_offset + zipfmt::kLocalSize + name_len + extra_len;
  if (out->data_start > catalogue_start_ || m.compressed_size > catalogue_start_ - out->data_start) {
    *error = path_ + ": " + member_label(m) + ": data run into the central directory";
    return false;
  }
  out->data_end = out->data_start + m.compressed_size;
  out->name.resize(name_len);
  return read_at(m.local_offset + zipfmt::kLocalSize, out->name.data(), name_len, error);
}

bool zip_archive::check_local_records(std::string* error) const {
  uint64_t previous_end = 0;
  const zip_member* previous = nullptr;
  local_record local;
  for (const zip_member& m : members_) {
    // Requires directory order to be file order. After data ending at 500, a record at 499 is
    // refused; one at 500 or 516 passes, as a data descriptor may fill the gap.
    if (previous != nullptr && m.local_offset < previous_end) {
      *error = path_ + ": " + member_label(m) + ": local record overlaps or precedes " + member_label(*previous) +
               " (a possible decompression bomb)";
      return false;
    }
    if (!read_local_record(m, &local, error)) return false;
    if (local.name != m.raw_name) {
      *error = path_ + ": " + member_label(m) + ": local header names it " + local.name;
      return false;
    }
    previous_end = local.data_end;
    previous = &m;
  }
  return true;
}

// Streams the member's plain data to the sink in pieces. The size and CRC are confirmed only after
// the last piece, so a caller must not treat what it received as good until this returns true.
bool zip_archive::read_member(const zip_member& m, const std::string& password,
                              const std::function<bool(std::span<const uint8_t>)>& sink,
                              std::string* error) const {
  if (const std::string why = unsupported_reason(m); !why.empty()) {
    *error = why;
    return false;
  }
  local_record local;
  if (!read_local_record(m, &local, error)) return false;
  uint64_t offset = local.data_start;
  uint64_t left = m.compressed_size;
  std::optional<zip_decrypter> decrypter;
  if (m.is_encrypted()) {
    if (password.empty()) {
      *error = member_label(m) + ": encrypted, and no password is set";
      return false;
    }
    if (left < zipfmt::kEncryptionHeaderSize) {
      *error = member_label(m) + ": encrypted data shorter than their header";
      return false;
    }
    uint8_t header[zipfmt::kEncryptionHeaderSize];
    if (!read_at(offset, header, sizeof header, error)) return false;
    // The cipher's state runs on from byte to byte: the header has to be decrypted first, and the
    // data after it in file order with the same object.
    decrypter.emplace(password);
    decrypter->decrypt(header, sizeof header);
    // With a data descriptor the CRC was not known when the header was written, so the time's high
    // byte serves as the check. One byte can match by chance for a wrong password; the final CRC
    // check still follows.
    const uint8_t check = (m.flags & zipfmt::kFlagDataDescriptor) ? static_cast<uint8_t>(m.mod_time >> 8)
                                                                  : static_cast<uint8_t>(m.crc >> 24);
    if (header[zipfmt::kEncryptionHeaderSize - 1] != check) {
      *error = member_label(m) + ": wrong password";
      return false;
    }
    offset += zipfmt::kEncryptionHeaderSize;
    left -= zipfmt::kEncryptionHeaderSize;
  }

  const bool deflated = m.method == zipfmt::kMethodDeflated;
  z_stream z{};
  // Negative window bits select raw deflate data, which is how ZIP stores them, without the zlib
  // header and checksum.
  if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    *error = member_label(m) + ": cannot start the inflater";
    return false;
  }
  // Ends the inflater on every return below; for a stored member it was never started, so the
  // guard is off.
  struct inflater_end {
    z_stream* z;
    bool on;
    ~inflater_end() {
      if (on) inflateEnd(z);
    }
  } end_guard{&z, deflated};

  std::vector<uint8_t> in(kChunkSize), out(deflated ? kChunkSize : 0);
  uint32_t crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  uint64_t produced = 0;
  bool stream_end = !deflated;
  // Counts before it passes data on, so the sink never gets more than m.size bytes. With a size of
  // 100 and 60 bytes delivered, a piece of 50 is refused whole.
  auto deliver = [&](const uint8_t* data, size_t n) -> bool {
    produced += n;
    if (produced > m.size) {
      *error = member_label(m) + ": more data than its size " + std::to_string(m.size);
      return false;
    }
    crc = static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
    if (!sink(std::span<const uint8_t>(data, n))) {
      *error = member_label(m) + ": cannot write its data";
      return false;
    }
    return true;
  };
  while (left > 0) {
    // Compressed data of 150000 bytes are read as 65536, 65536 and 18928.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, in.size()));
    if (!read_at(offset, in.data(), n, error)) return false;
    offset += n;
    left -= n;
    if (decrypter) decrypter->decrypt(in.data(), n);
    if (!deflated) {
      if (!deliver(in.data(), n)) return false;
      continue;
    }
    if (stream_end) break;  // bytes after the deflate stream's end are ignored
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    // One input piece can fill the output buffer many times, so it is inflated until it is used up
    // or the stream ends.
    while (z.avail_in > 0 && !stream_end) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        *error = member_label(m) + ": damaged deflate data";
        return false;
      }
      if (!deliver(out.data(), out.size() - z.avail_out)) return false;
      stream_end = rc == Z_STREAM_END;
    }
  }
  // The last output the inflater keeps after the input ran out.
  while (deflated && !stream_end) {
    z.next_in = nullptr;
    z.avail_in = 0;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // With nothing pending, zlib reports a buffer error here, so a truncated stream, or a deflated
    // member with no data at all, fails as ending early.
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      *error = member_label(m) + ": deflate data end early";
      return false;
    }
    // No output and no end means no progress; without this exit the loop could run forever.
    if (out.size() == z.avail_out && rc != Z_STREAM_END) {
      *error = member_label(m) + ": deflate data end early";
      return false;
    }
    if (!deliver(out.data(), out.size() - z.avail_out)) return false;
    stream_end = rc == Z_STREAM_END;
  }
  // Catches too few bytes, such as a stored member whose two sizes differ; too many were refused
  // in deliver.
  if (produced != m.size) {
    *error = member_label(m) + ": " + std::to_string(produced) + " bytes instead of " + std::to_string(m.size);
    return false;
  }
  if (crc != m.crc) {
    char text[96];
    std::snprintf(text, sizeof text, ": CRC-32 %08X instead of %08X", crc, m.crc);
    *error = member_label(m) + text;
    return false;
  }
  return true;
}
