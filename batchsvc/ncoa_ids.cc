#include "batchsvc/ncoa_ids.h"

#include <cstdio>

namespace batchsvc {
namespace {

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kOwnerNumberMax = 52;
constexpr int kOtherOwnerNumber = 99;

// Writes value in base 36 into the last five characters of id.
void put_key(std::string& id, long value) {
  for (size_t i = 0; i < 5; ++i) {
    id[id.size() - 1 - i] = kBase36[value % 36];
    value /= 36;
  }
}

}  // namespace

std::vector<std::string> split_party_fields(std::string_view text, int n) {
  const size_t end = text.find('>');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::vector<std::string> fields;
  while (int(fields.size()) < n) {
    const size_t sep = text.find("::");
    fields.emplace_back(text.substr(0, sep));
    text = sep == std::string_view::npos ? std::string_view() : text.substr(sep + 2);
  }
  return fields;
}

std::string owner_id(long key, int six_digits, int owner_number, char list_type) {
  if (key < 0 || key >= kNcoaKeyLimit) return kBadNcoaId;
  if (owner_number < 1 || owner_number > kOwnerNumberMax) owner_number = kOtherOwnerNumber;
  char text[40];
  std::snprintf(text, sizeof text, "QTRX%06d%02d00000%c", six_digits % 1000000, owner_number, list_type);
  std::string id = text;
  id.pop_back();  // the key goes before the list type letter
  put_key(id, (key + kOwnerKeyRotation) % kNcoaKeyLimit);
  return id + list_type;
}

std::string broker_id(long key, int six_digits, char letter) {
  if (key < 0 || key >= kNcoaKeyLimit) return kBadNcoaId;
  char text[40];
  std::snprintf(text, sizeof text, "QTRX%06d%c00000", six_digits % 1000000, letter);
  std::string id = text;
  put_key(id, key);
  return id;
}

}  // namespace batchsvc
