// The ZIP archive records that the data installer reads.
//
// Every number is little-endian. The central directory is the authority for
// each member's sizes, CRC-32 and method; the local header is read only to
// find where the member's data begin, so data descriptors (flag bit 3, the
// sizes written after the data) need no parsing.
//
// End of central directory (the last record of the archive, found by
// searching backwards, since a comment of up to 65535 bytes may follow it):
//   OFFSET  SIZE  FIELD
//   0       4     signature 0x06054b50
//   4       2     number of this disk
//   6       2     disk of the central directory
//   8       2     entries on this disk
//   10      2     entries in all (0xffff: see the ZIP64 record)
//   12      4     size of the central directory (0xffffffff: ZIP64)
//   16      4     offset of the central directory (0xffffffff: ZIP64)
//   20      2     comment length
//
// ZIP64 end of central directory locator (just before the record above):
//   0       4     signature 0x07064b50
//   4       4     disk of the ZIP64 record
//   8       8     offset of the ZIP64 record
//   16      4     number of disks
//
// ZIP64 end of central directory record:
//   0       4     signature 0x06064b50
//   4       8     size of the rest of the record
//   12      2     version made by
//   14      2     version needed
//   16      4     number of this disk
//   20      4     disk of the central directory
//   24      8     entries on this disk
//   32      8     entries in all
//   40      8     size of the central directory
//   48      8     offset of the central directory
//
// Central directory header (one per member):
//   0       4     signature 0x02014b50
//   4       2     version made by (high byte: host system, 3 = Unix)
//   6       2     version needed
//   8       2     flags (bit 0 encrypted, bit 3 data descriptor, bit 6 strong encryption)
//   10      2     method (0 stored, 8 deflated)
//   12      2     modification time (DOS)
//   14      2     modification date (DOS)
//   16      4     CRC-32 of the uncompressed data
//   20      4     compressed size (0xffffffff: ZIP64 extra field)
//   24      4     uncompressed size (0xffffffff: ZIP64 extra field)
//   28      2     name length
//   30      2     extra field length
//   32      2     comment length
//   34      2     disk of the local header
//   36      2     internal attributes
//   38      4     external attributes (Unix hosts: mode in the high 16 bits)
//   42      4     offset of the local header (0xffffffff: ZIP64 extra field)
//   46      n     name, then the extra field, then the comment
//
// Local header:
//   0       4     signature 0x04034b50
//   4       2     version needed
//   6       2     flags
//   8       2     method
//   10      2     modification time
//   12      2     modification date
//   14      4     CRC-32 (0 with a data descriptor)
//   18      4     compressed size
//   22      4     uncompressed size
//   26      2     name length
//   28      2     extra field length
//   30      n     name, extra field, then the member's data
//
// Extra field: blocks of a 2-byte id, a 2-byte size and the data. The ZIP64
// block (id 0x0001) holds, in this order, only the fields whose 32-bit
// value above is 0xffffffff: uncompressed size (8), compressed size (8),
// local header offset (8), disk (4).
//
// Traditional PKWARE encryption (flag bit 0 without bit 6, methods 0 and 8):
// 12 encrypted header bytes precede the data; the last one equals the high
// byte of the CRC-32, or of the modification time when flag bit 3 is set.
#pragma once

#include <cstdint>

namespace zipfmt {

inline constexpr uint32_t kEndSignature = 0x06054b50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr uint32_t kCentralSignature = 0x02014b50;
inline constexpr uint32_t kLocalSignature = 0x04034b50;

inline constexpr uint32_t kEndSize = 22;
inline constexpr uint32_t kMaxCommentSize = 0xffff;
inline constexpr uint32_t kZip64LocatorSize = 20;
inline constexpr uint32_t kZip64EndSize = 56;
inline constexpr uint32_t kCentralSize = 46;
inline constexpr uint32_t kLocalSize = 30;
inline constexpr uint32_t kEncryptionHeaderSize = 12;

inline constexpr uint16_t kZip64ExtraId = 0x0001;
inline constexpr uint32_t kZip64Marker32 = 0xffffffff;
inline constexpr uint16_t kZip64Marker16 = 0xffff;

inline constexpr uint16_t kFlagEncrypted = 1 << 0;
inline constexpr uint16_t kFlagDataDescriptor = 1 << 3;
inline constexpr uint16_t kFlagStrongEncryption = 1 << 6;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kMethodAes = 99;

inline constexpr uint8_t kHostUnix = 3;
inline constexpr uint32_t kUnixTypeMask = 0170000;
inline constexpr uint32_t kUnixRegular = 0100000;
inline constexpr uint32_t kUnixDirectory = 0040000;
inline constexpr uint32_t kUnixFifo = 0010000;
inline constexpr uint32_t kDosDirectory = 0x10;

// A readable name of a compression method for refusals ("method 12 (bzip2)").
const char* method_name(uint16_t method);

}  // namespace zipfmt
