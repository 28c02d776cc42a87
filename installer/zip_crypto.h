// Traditional PKWARE decryption of ZIP members (the "-P" of zip, the
// password of Python's zipfile).
//
// Three 32-bit keys start from the password and roll with every plain byte;
// a member's data begin with 12 encrypted header bytes, whose last byte
// checks the password (zip_format.h). The scheme is weak; it is read
// because the data archives use it, never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class zip_decrypter {
 public:
  explicit zip_decrypter(std::string_view password);

  // Decrypts n bytes in place, rolling the keys.
  void decrypt(uint8_t* data, std::size_t n);

 private:
  void roll(uint8_t plain);
  uint32_t keys_[3];
};
