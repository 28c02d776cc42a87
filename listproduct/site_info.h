// Site settings: key/value rows of the product database's site_info table
// (site_key, site_nam, site_value; unique over the three).
//
// Thread-safety: none (the process's one connection).
#pragma once

#include <cstdint>

#include "common/export.h"

// The value buffer of orvxReadSiteInfo holds at least this many bytes.
constexpr int kSiteValueSize = 513;

// Creates site_info when it does not exist: 0, -1.
NUV_EXPORT int32_t orvxCreateSiteInfo(void);
// 0 when site_info can be read; -1 it does not exist, -2 failed, -3 no result.
NUV_EXPORT int32_t orvxCheckSiteInfo(void);
// 0 and the value (at most 512 characters); -99 no such row; -1, -2 failed.
NUV_EXPORT int32_t orvxReadSiteInfo(const char* site_key, const char* site_nam, char* value);
// 0 when zero or one row changed; -2 failed, -3 more than one row.
NUV_EXPORT int32_t orvxChangeSiteInfo(const char* site_key, const char* site_nam, const char* site_value);
// 0 when one row was inserted; -1 failed, -2 no row.
NUV_EXPORT int32_t orvxSetSiteInfo(const char* site_key, const char* site_nam, const char* site_value);
