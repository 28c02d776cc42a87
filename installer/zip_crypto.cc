/*
 * Rolls three key words with the password and then with every decrypted byte, so each member needs
 * a fresh object that is fed its encrypted bytes once, in order, header first.
 */
#include "installer/zip_crypto.h"

#include <zlib.h>

namespace {

// One byte of the CRC-32 register update, from zlib's table.
uint32_t crc_byte(uint32_t crc, uint8_t b) {
  static const z_crc_t* const table = get_crc_table();
  return table[(crc ^ b) & 0xff] ^ (crc >> 8);
}

}  // namespace

zip_decrypter::zip_decrypter(std::string_view password) : keys_{0x12345678, 0x23456789, 0x34567890} {
  for (const char c : password) roll(static_cast<uint8_t>(c));
}

void zip_decrypter::roll(uint8_t plain) {
  keys_[0] = crc_byte(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1;
  keys_[2] = crc_byte(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

void zip_decrypter::decrypt(uint8_t* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // t stays below 65536, so t * (t ^ 1) fits in 32 bits.
    const uint32_t t = (keys_[2] | 2) & 0xffff;
    const uint8_t plain = data[i] ^ static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    data[i] = plain;
    roll(plain);
  }
}
