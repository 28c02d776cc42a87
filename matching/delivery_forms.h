// The Publication 28 forms found in the delivery part of an address: PO
// box, rural route or highway contract, general delivery, military, and the
// street part beside them (pub28_forms.h fills them).
//
// Token fields are indices; -1 means absent. Default-constructed is the
// per-address start.
#pragma once

#include <cstdint>

// Bits of form_bits (the Publication 28 kinds mask).
constexpr std::uint8_t KINDS_POBOX = 0x01;
constexpr std::uint8_t KINDS_STREET = 0x02;
constexpr std::uint8_t KINDS_ROUTE = 0x04;
constexpr std::uint8_t KINDS_GD = 0x08;
constexpr std::uint8_t KINDS_STREET_BOX = 0x10;

// route_kind values.
constexpr std::uint8_t ROUTE_HIGHWAY_CONTRACT = 1;
constexpr std::uint8_t ROUTE_RURAL = 2;

struct delivery_forms {
  std::int8_t street_bound = -1;      // tokens before it may hold the street part
  std::int8_t street_first = -1;      // street part (primary number and name)
  std::int8_t street_last = -1;
  std::int8_t street_box_first = -1;  // a box word beside a street address
  std::int8_t street_box_last = -1;
  std::int8_t pobox_first = -1;
  std::int8_t pobox_last = -1;
  std::int8_t pobox_number = -1;
  std::uint8_t pobox_fraction = 0;    // fraction tokens after the box number
  std::int8_t gd_first = -1;
  std::int8_t gd_last = -1;
  std::int8_t route_first = -1;
  std::int8_t route_last = -1;
  std::int8_t route_box_number = -1;
  std::int16_t route_number = 0;
  std::uint8_t route_kind = 0;        // ROUTE_*
  std::uint8_t route_fraction = 0;
  std::int8_t military_first = -1;
  std::int8_t military_last = -1;
  std::int8_t military_number = -1;
  std::uint8_t military_fraction = 0;
  std::uint8_t secondary_hint = 0;    // shape of the secondary number (pub28_forms.h)
  std::uint8_t form_bits = 0;         // KINDS_* when exactly two forms are present, else 0
};
