// NCOALink list owner and broker ids of a batch list job.
//
// OV_OWNER and OV_BROKER hold "::"-separated fields (16 for the owner, 10
// for the broker; the last ends at ">" when there is one): field 1 the
// party's key (decimal), field 2 a six-digit number, field 3 of the owner a
// number 1 to 52 (any other counts as 99), of the broker a letter first.
//
//   | id     | form                       | last five characters           |
//   |--------|----------------------------|--------------------------------|
//   | owner  | "QTRX" NNNNNN NN "00000" L | (key + kOwnerKeyRotation) mod   |
//   |        |   (L: list type letter)    | 36^5 in base 36, upper case    |
//   | broker | "QTRX" NNNNNN C "00000"    | key in base 36, upper case     |
// A key of 36^5 (60,466,176) or more, or below 0, gives "*** ERROR ***".
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace batchsvc {

inline constexpr int kOwnerFields = 16;
inline constexpr int kBrokerFields = 10;
inline constexpr long kNcoaKeyLimit = 60466176;  // 36^5
// Decision: the fixed rotation of owner keys.
inline constexpr long kOwnerKeyRotation = 1234567;
inline constexpr const char* kBadNcoaId = "*** ERROR ***";

// The fields of a party text, exactly n (missing ones empty).
std::vector<std::string> split_party_fields(std::string_view text, int n);

std::string owner_id(long key, int six_digits, int owner_number, char list_type);
std::string broker_id(long key, int six_digits, char letter);

// The NCOALink detail record of OV_DET: its first character (service), the
// number of its second and third, its fourth, its fifth (list type) and the
// text from its sixth on. A missing character is a blank.
struct ncoa_detail {
  char service = ' ';
  int number = 0;
  char fourth = ' ';
  char list_type = ' ';
  std::string rest;
};
ncoa_detail parse_ncoa_detail(std::string_view ov_det);

// The list owner and broker of an NCOALink job. The broker counts only when
// OV_BROKER is given and its key field differs from the owner's.
struct ncoa_parties {
  std::vector<std::string> owner;   // kOwnerFields
  std::vector<std::string> broker;  // kBrokerFields, empty without a broker
  std::string owner_id;
  std::string broker_id;            // empty without a broker
  bool broker_flag = false;
};

// Cuts the party texts and builds the ids; a refused key is logged
// ("set_owner_id() Bad owner key %d", "set_broker_id() Bad broker key %d").
ncoa_parties set_ncoa_ids(std::string_view owner_text, std::string_view broker_text, const ncoa_detail& detail);

}  // namespace batchsvc
