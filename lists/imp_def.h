// The parsed file description: how the fields of an address list lie in a
// fixed-field record (byte position and length) or a delimited record
// (column). Column indexes are 0-based and -1 where an id is not declared.
//
// The library keeps two of these for the life of the process (the file
// description and the list description, see lists/list_context.h).
#pragma once

#include <cstdint>

constexpr int kDescTextSize = 4100;  // a description holds at most 4,099 characters
constexpr int kDescMaxLines = 256;   // and at most 256 lines
constexpr int kRecipeSize = 2052;
constexpr int kCommentSize = 17;   // 16 characters of a column comment
constexpr int kFieldSlots = 46;    // ids 1 to 46
constexpr int kOverlaySlots = 15;  // ids 1 to 15
constexpr int kGeneralSlots = 4;   // general lines 1 to 4 (ids -1 to -4)
constexpr int kDpvSlots = 6;       // ids 101 to 106
constexpr int kLacsSlots = 2;      // ids 201, 202
constexpr int kPaveSlots = 32;     // ids 326 to 357
constexpr int kMaxFlags = 32;
constexpr int kMaxUdfs = 64;
constexpr int kLongestFixedRecord = 4096;  // the fixed-field reader's line

// Kinds of description (imp_def::type).
enum desc_type : int32_t {
  kDescInvalid = 0,
  kDescFixed = 1,
  kDescDelimited = 3,
  kDescDbase = 7,
};

struct imp_def {
  int32_t type;
  uint8_t split_candidate;
  uint8_t usable;
  int32_t address_lines;
  char raw_recipe[kRecipeSize];
  int32_t user_count, input_count, cass_count, dpv_count, lacs_count, pave_count;
  int32_t record_length;
  int32_t field_count;
  char text[kDescTextSize];
  int32_t column_id[kDescMaxLines];
  int32_t column_overlay_id[kDescMaxLines];
  // by id 1-46 at [id - 1]
  int32_t field_column[kFieldSlots], field_offset[kFieldSlots], field_length[kFieldSlots];
  // by id 1-15 at [id - 1]
  int32_t overlay_column[kOverlaySlots], overlay_offset[kOverlaySlots], overlay_length[kOverlaySlots];
  char field_comment[kFieldSlots][kCommentSize];
  char overlay_comment[kOverlaySlots][kCommentSize];
  int32_t hyphen_position;
  uint8_t lastline_none, lastline_components, lastline_composite;
  int32_t lastline_general;
  uint8_t lastline_overlay;
  uint8_t cass_lastline_components, cass_lastline_composite;
  uint8_t delivery_none, delivery_components, delivery_composite;
  int32_t delivery_general;
  uint8_t delivery_overlay;
  uint8_t cass_delivery_components, cass_delivery_composite;
  uint8_t city_state_joined, cass_city_state_joined, cass_zip_plus4_joined, dp_with_check_digit;
  int32_t delivery2_general;
  uint8_t delivery2_overlay;
  uint8_t urb_none, urb_composite, cass_urb_none;
  int32_t urb_general;
  uint8_t urb_overlay, urb_building_overlay, firm_overlay;
  // by general line 1-4 at [line - 1]
  int32_t general_column[kGeneralSlots], general_offset[kGeneralSlots], general_length[kGeneralSlots];
  int32_t general_overlay_column[kGeneralSlots], general_overlay_offset[kGeneralSlots],
      general_overlay_length[kGeneralSlots];
  char general_comment[kGeneralSlots][kCommentSize];
  char general_overlay_comment[kGeneralSlots][kCommentSize];
  int32_t dpv_column[kDpvSlots], dpv_offset[kDpvSlots], dpv_length[kDpvSlots];
  char dpv_comment[kDpvSlots][kCommentSize];
  int32_t lacs_column[kLacsSlots], lacs_offset[kLacsSlots], lacs_length[kLacsSlots];
  char lacs_comment[kLacsSlots][kCommentSize];
  int32_t pave_column[kPaveSlots], pave_offset[kPaveSlots], pave_length[kPaveSlots];
  char pave_comment[kPaveSlots][kCommentSize];
  int32_t flag_count;
  int32_t flag_column[kMaxFlags], flag_offset[kMaxFlags], flag_length[kMaxFlags];
  char flag_name[kMaxFlags][kCommentSize];
  uint8_t flag_available[kMaxFlags];
  int32_t udf_count;
  int32_t udf_offset[kMaxUdfs], udf_length[kMaxUdfs];
  char udf_name[kMaxUdfs][kCommentSize];
  uint8_t udf_available[kMaxUdfs];
};

// Zeroes the record and sets every column index array to -1.
void imp_def_reset(imp_def& def);
