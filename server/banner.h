// The banner that the server logs once its data are open: the data version
// and what was loaded, then where it listens.
//
//   "USPS %s - "            the data version (MMYY)
//   " Zip+4/cached"         cache bit 1 (ZIP+4 files in memory)
//   " DPV/cached" | " DPV"  cache bit 2, else the plain DPV
//   " EWS" " eLOT"          each when its data were loaded
//   " LACS/cached" | " LACS"  when LACSLink was loaded: with cache bit 4, else plain
//   " SLK" " RDI"           each when its data were loaded
//   " ProperCase"           request mask bit 128 in SVC_ENABLE
//   " (host=\"%s\" port=\"%s\")\n"   SVC_HOST and SVC_PORT ("SUPER-SERVER" for an empty port)
#pragma once

#include <string>

#include "matching/request_flags.h"

struct banner_facts {
  std::string version;  // the data version
  int cache_bits = 0;   // Z4_DPV_CACHE
  int service_mask = 0;  // SVC_ENABLE
  service_bytes loaded;  // the services whose data were loaded
  std::string host;      // SVC_HOST
  std::string port;      // SVC_PORT
};

std::string svc_banner(const banner_facts& facts);
