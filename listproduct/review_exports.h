// The results review ("enhance") of a coded list: the records that the
// address server did not code, or coded with a problem, shown one by one
// for correction.
//
// File mode works on $NUV_ROOT/OV_out/OID/a_list.csv: corrections stay in
// memory until orvxEnhanceSave writes the list again (review_rotation.h
// keeps its versions). Database mode works on the loaded list table ov_APR
// and writes each correction at once. One review of each mode may be open
// at a time; the two modes may be open together.
//
// Out buffers: a summary or failure text holds kReviewTextSize bytes, an
// address kReviewAddressSize; texts are cut to fit. Returned display texts
// live until the next call of the same mode.
//
// Thread-safety: none; one caller at a time.
#pragma once

#include <cstdint>

#include "common/export.h"

constexpr int kReviewTextSize = 4096;
constexpr int kReviewAddressSize = 1600;

// Opens a file-mode review of *record_count records: 0 and the summary, or
// -1 .. -11 and the failure text.
NUV_EXPORT int32_t orvxEnhanceInit(const int32_t* oid, const int32_t* record_count, char* summary);
// The next (or previous) record of the result after (before) *position
// that is not yet handled: its display text, its address in `address` and
// its place in *position; "" and *position -1 when there is none.
NUV_EXPORT const char* orvxEnhanceNext(const int32_t* result, int32_t* position, char* address);
NUV_EXPORT const char* orvxEnhancePrev(const int32_t* result, int32_t* position, char* address);
// Records a correction; an empty routing code marks the record skipped.
// 0; -1 no review open, position outside the list, or no memory.
NUV_EXPORT int32_t orvxEnhance(const int32_t* position, const char* address1, const char* address2,
                               const char* last_line, const char* routing, const char* result_code);
// Writes the corrections: 0 saved; 101 no review open; 102 nothing
// corrected or skipped; 1 a record could not be read again; -1 .. -8 file
// failures (the review stays open).
NUV_EXPORT int32_t orvxEnhanceSave(char* text);
NUV_EXPORT int32_t orvxEnhanceReset(void);
// The result code field of a corrected record.
NUV_EXPORT int32_t orvxEnhanceDiagnostic(char* out, const int32_t* services, const char* dpv_flag,
                                         const char* dpv_flag2, const char* m_value, const char* q_value,
                                         const char* f_value, const char* r_value, const char* d_value,
                                         const char* elot_value);

// Database mode.
NUV_EXPORT int32_t orvxEnhanceSQLInit(const int32_t* apr, const int32_t* record_count, char* summary);
NUV_EXPORT const char* orvxEnhanceSQLNext(const int32_t* result, int32_t* position, char* address);
NUV_EXPORT const char* orvxEnhanceSQLPrev(const int32_t* result, int32_t* position, char* address);
// 0; -1 the statement failed (or no review / bad position), -2 not one row.
NUV_EXPORT int32_t orvxEnhanceSQL(const int32_t* position, const char* address1, const char* address2,
                                  const char* last_line, const char* routing, const char* result_code);
NUV_EXPORT int32_t orvxEnhanceSQLReset(void);
