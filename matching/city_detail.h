// The detail of the city chosen for the last line: whether its name is
// valid for the ZIP, and the finance numbers, groups and ZIPs that the
// searches take from city_cz.
#pragma once

#include <cstddef>
#include <cstdint>

struct thread_record;

// Fills the detail of the city in r.city_cz (postal: a postal city name,
// else a non-postal name):
//   - with *zip_found: city_valid_for_zip (ValidCityName4Zip of the
//     non-postal name, or of the postal city name); for a unique ZIP
//     (zip_is_unique) the city is not valid for, unique_zip_city_invalid
//     is set and *zip_found cleared;
//   - a non-postal name: its non-postal lists and counts (NonPostalDetail);
//   - a postal city: city group, finance number(s) (CtyDetail); with a
//     group and a unique ZIP the city is valid for, its single ZIP becomes
//     its ZIP; without a group, one finance number and no unique ZIP, its
//     only ZIP (Apc2SngZipFno; a city of several ZIPs has none).
// Returns 1, or 0 when a lookup failed (logged with the lookup's name,
// data_failure set).
int city_detail_fill(thread_record& r, std::uint8_t* zip_found, int state_key, bool postal);

// Copies the comma list into out (size bytes), cut after the last whole
// item that fits so that no key is ever cut in two. Returns the number of
// items held.
int copy_comma_list(char* out, std::size_t size, const char* list);
