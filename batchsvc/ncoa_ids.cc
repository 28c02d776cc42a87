/*
 * Turns the owner and broker texts of a job into their fields and ids. set_ncoa_ids cuts each text
 * with split_party_fields, reads the numbers from the first fields and passes them to owner_id and
 * broker_id, which both write the key through put_key. A refused key does not fail the call: the
 * id becomes kBadNcoaId and a line is logged.
 */
#include "batchsvc/ncoa_ids.h"

#include <cstdio>
#include <cstdlib>

#include "batchsvc/request_mask.h"
#include "common/log.h"

namespace batchsvc {
namespace {

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kOwnerNumberMax = 52;
constexpr int kOtherOwnerNumber = 99;

// Writes value in base 36 into the last five characters of id.
void put_key(std::string& id, long value) {
  // Fills from the last character backwards, lowest digit first: 37 becomes "00011". The value
  // must lie in 0 to 36^5 - 1 and the id must have five characters to overwrite.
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
  // "7::8" with n = 4 gives "7", "8" and two empty fields; text after the nth field is dropped.
  while (int(fields.size()) < n) {
    const size_t sep = text.find("::");
    fields.emplace_back(text.substr(0, sep));
    text = sep == std::string_view::npos ? std::string_view() : text.substr(sep + 2);
  }
  return fields;
}

std::string owner_id(long key, int six_digits, int owner_number, char list_type) {
  if (key < 0 || key >= kNcoaKeyLimit) return kBadNcoaId;
  // An empty number field reads as 0 and so becomes 99 too.
  if (owner_number < 1 || owner_number > kOwnerNumberMax) owner_number = kOtherOwnerNumber;
  char text[40];
  std::snprintf(text, sizeof text, "QTRX%06d%02d00000%c", six_digits % 1000000, owner_number, list_type);
  std::string id = text;
  id.pop_back();  // the key goes before the list type letter
  // The remainder keeps the rotated key within five digits: 60466175 becomes 1234566.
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

ncoa_detail parse_ncoa_detail(std::string_view ov_det) {
  const auto at = [&](size_t i) { return i < ov_det.size() ? ov_det[i] : ' '; };
  ncoa_detail d;
  d.service = at(0);
  d.number = ncoa_detail_number(ov_det);
  d.fourth = at(3);
  d.list_type = at(4);
  if (ov_det.size() > 5) d.rest = std::string(ov_det.substr(5));
  return d;
}

ncoa_parties set_ncoa_ids(std::string_view owner_text, std::string_view broker_text, const ncoa_detail& detail) {
  ncoa_parties p;
  p.owner = split_party_fields(owner_text, kOwnerFields);
  const long owner_key = std::atol(p.owner[0].c_str());
  p.owner_id = owner_id(owner_key, std::atoi(p.owner[1].c_str()), std::atoi(p.owner[2].c_str()), detail.list_type);
  if (p.owner_id == kBadNcoaId) {
    NUVLogErr(-1, "set_owner_id()", ("set_owner_id() Bad owner key " + std::to_string(owner_key)).c_str(), nullptr);
  }
  if (broker_text.empty()) return p;
  std::vector<std::string> broker = split_party_fields(broker_text, kBrokerFields);
  // The key fields are compared as text, so "7" and "07" count as two parties.
  if (broker[0] == p.owner[0]) return p;
  p.broker = std::move(broker);
  // Set before the id is built, so a broker with a refused key still counts as a broker.
  p.broker_flag = true;
  const long broker_key = std::atol(p.broker[0].c_str());
  p.broker_id = broker_id(broker_key, std::atoi(p.broker[1].c_str()), p.broker[2].empty() ? ' ' : p.broker[2][0]);
  if (p.broker_id == kBadNcoaId) {
    NUVLogErr(-1, "set_broker_id()", ("set_broker_id() Bad broker key " + std::to_string(broker_key)).c_str(), nullptr);
  }
  return p;
}

}  // namespace batchsvc
