// The burst block: the compressed block of address records that a batch
// client sends to the address server on a burst connection, and the
// compressed result block the server sends back. One codec for both sides.
//
// Block (client to server), in this order:
//   PART        SIZE               FORM
//   header      up to 78 bytes     burst_header text (below), ends with '>'
//   body        n bytes            the records, zlib `compress` (default
//                                  level); uncompressed at most kBurstAreaSize
//   digest      20 bytes           first 20 bytes of SHA-256 of the body's
//                                  n compressed bytes
//   end marker  4 bytes            "<\b>": '<', '\\', 'b', '>'
// The whole block, end marker included, is at most kBurstBlockMax bytes (the
// receiver's area less the byte it keeps free).
//
// Result block (server to client): the result lines (one per record, in
// record order, each ended by LF), zlib-compressed into at most
// kBurstAreaSize bytes, then the 20-byte digest of the compressed text, then
// the reply terminator. Its "result length" is the compressed size plus 20.
// burst_pack and burst_unpack serve both blocks.
//
// Header text:
//   FIELD  FORM                          MEANING
//   "<b"   '<' then 'b' ('B': dump)      'B' asks the server for a dump file
//   b      "=" C integer literal, or     block index; absent = -1
//          absent ("<b c=...")
//   c      " c=" decimal 0..512          records in the body
//   s      " s=" decimal, 32-bit signed  service value (burst_request_mask,
//                                        burst_logic, burst_months)
//   a      " a=" text, then ">"          client text, at most 40 characters
//
// Record (inside the uncompressed body), records back to back:
//   name line ["::" second name line] [CR] LF address lines joined by LF 0xFF
//
// Thread-safety: every function is pure over its arguments; any thread may
// call any of them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::size_t kBurstAreaSize = 262144;     // body uncompressed at most; result compressed at most
inline constexpr std::size_t kBurstBlockMax = 262143;     // whole block, end marker included
inline constexpr int kBurstRecordsMax = 512;
inline constexpr std::size_t kBurstDigestSize = 20;       // first 20 bytes of SHA-256 of the compressed body
inline constexpr std::string_view kBurstEndMarker = "<\\b>";  // 4 characters: < \ b >
inline constexpr char kBurstRecordEnd = '\xff';
inline constexpr std::size_t kBurstClientTextMax = 40;
// The longest header: "<B=-2147483648 c=512 s=-2147483648 a=", 40 characters, ">".
inline constexpr std::size_t kBurstHeaderMax = 78;

// The words of the exchange on a burst connection, the same for both sides
// (each server message is followed by "<<FIN>>"):
//   | word            | sender | meaning                                     |
//   |-----------------|--------|---------------------------------------------|
//   | "<cmd=brst "    | client | opens the connection, then starts each block |
//   | "<burst>"       | server | ready for a block                           |
//   | "<cmd=good>"    | both   | the other side's block is accepted          |
//   | "<cmd=send>"    | both   | send the block again                        |
//   | "<cmd=cont>"    | both   | answer to "<cmd=send>": the block follows   |
//   | "<cmd=diss>"    | both   | the exchange is given up                    |
//   | "<cmd=done>"    | client | end of the conversation                     |
//   | "<done>"        | server | answer to "<cmd=done>"                      |
// Blocks are acknowledged with their length in decimal; the server answers a
// bad block with "ERROR: " and the fault's text.
inline constexpr std::string_view kBurstCommandPrefix = "<cmd=brst ";
inline constexpr std::string_view kBurstReady = "<burst>";
inline constexpr std::string_view kBurstGood = "<cmd=good>";
inline constexpr std::string_view kBurstSend = "<cmd=send>";
inline constexpr std::string_view kBurstCont = "<cmd=cont>";
inline constexpr std::string_view kBurstDiss = "<cmd=diss>";
inline constexpr std::string_view kBurstDoneCommand = "<cmd=done>";
inline constexpr std::string_view kBurstDoneReply = "<done>";

struct burst_header {
  int index = -1;              // block index; -1 written as "<b c=..."
  int count = 0;               // records in the body, 0..512
  std::uint32_t service = 0;   // the s= value
  bool dump = false;           // "<B": the server writes a dump file of the block
  char client[kBurstClientTextMax + 1] = {};  // a= text, at most 40 characters
};

// True when `text` can be a header's client text: at most 40 characters,
// none of them '>' or NUL.
bool burst_client_text_ok(std::string_view text);

// The request mask (low 8 bits), logic number (bits 16..31 as signed 16-bit)
// and months number (bits 16..23) of an s= value; below 256 the value is the
// mask and logic and months are 0.
int burst_request_mask(std::uint32_t service);
int burst_logic(std::uint32_t service);
int burst_months(std::uint32_t service);

// "<b=%d c=%d s=%d a=%s>" or, index -1, "<b c=%d s=%d a=%s>" ('B' when dump);
// the service is written as its signed 32-bit value. Returns the length, or
// -1 when it does not fit `capacity` (NUL included) or the header could not
// be read back: count outside 0..512, client text not NUL-terminated within
// 41 bytes, or holding '>'. On -1 `out` holds no header.
[[nodiscard]] int write_burst_header(const burst_header& header, char* out, std::size_t capacity);

// Parses a header at the start of `text`: "<b=" or "<b " (or "<B" = dump),
// then " c=", " s=", " a=" in this order, closed by ">" within the 40 kept
// characters of the client text. b is read as a C integer literal (decimal,
// 0x hex, leading 0 octal), with an optional '-'. Returns the header's length
// including ">", or -1 (bad header format): also when c is outside 0..512, a
// number does not fit 32 bits signed, or any field is malformed.
// Reads only within `text`. `*out` is written only on success.
[[nodiscard]] int parse_burst_header(std::string_view text, burst_header* out);

// zlib compress (default level) of `plain` followed by the 20-byte digest of
// the compressed bytes, into out; the total length, or -1 when it does not
// fit `capacity` or zlib fails.
[[nodiscard]] long burst_pack(std::string_view plain, char* out, std::size_t capacity);

// True when `packed` has at least 20 bytes and its last 20 equal the digest
// of the bytes before them.
[[nodiscard]] bool burst_digest_ok(std::string_view packed);

// zlib uncompress of `packed` less its last 20 bytes into out; the length, or
// -1 (not zlib, expands past `capacity`, shorter than the digest). Does not
// check the digest (burst_digest_ok does).
[[nodiscard]] long burst_unpack(std::string_view packed, char* out, std::size_t capacity);

// One record of a body: the name part (CR before its LF removed; may hold
// "name::name2") and the address (the lines after the first LF, up to the
// 0xFF). Both view into the body.
struct burst_record {
  std::string_view name;
  std::string_view address;
};

enum burst_split_result { BURST_SPLIT_OK, BURST_NO_DELIMITER, BURST_BAD_REQUEST_FORMAT, BURST_COUNT_MISMATCH };

// The short fault texts the server answers ("ERROR: %s") for each result;
// empty for BURST_SPLIT_OK.
std::string_view burst_split_text(burst_split_result result);

// Splits the first `count` records (count <= out.size()) of `body`; records
// beyond `count` are ignored. BURST_NO_DELIMITER when a record has no 0xFF,
// BURST_BAD_REQUEST_FORMAT when one has no LF, BURST_COUNT_MISMATCH when
// count is negative or over out.size(). out[0..count) is valid only on
// BURST_SPLIT_OK.
[[nodiscard]] burst_split_result split_burst_records(std::string_view body, int count,
                                                     std::span<burst_record> out);

// Appends one record: name (and "::" name2 when name2 is not empty), LF, the
// address lines joined by LF, 0xFF. A 0xFF byte in any field, and a LF in
// the names or inside an address line, is written as a space: either would
// move the record boundaries the server sees and give one record's result to
// another. A CR that ends the names is written as a space too, since the
// reader drops it as part of a CR LF line end: the names read back with
// their length.
void append_burst_record(std::string& body, std::string_view name, std::string_view name2,
                         std::span<const std::string_view> address_lines);

// A whole block: header, packed body, end marker; false when the block would
// be over kBurstBlockMax, the body over kBurstAreaSize, or the header cannot
// be written (see write_burst_header). `*block` is replaced on success and
// left as it was on failure.
[[nodiscard]] bool build_burst_block(const burst_header& header, std::string_view body, std::string* block);
