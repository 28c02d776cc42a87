/*
 * Builds one line of text by appending marks in a fixed order, each under its own cache bit,
 * loaded flag or mask bit, and closes it with the host and port.
 */
#include "server/banner.h"

namespace {

constexpr int kCacheZip4 = 1;
constexpr int kCacheDpv = 2;
constexpr int kCacheLacs = 4;

}  // namespace

std::string svc_banner(const banner_facts& f) {
  std::string text = "USPS " + f.version + " - ";
  if ((f.cache_bits & kCacheZip4) != 0) text += " Zip+4/cached";
  text += (f.cache_bits & kCacheDpv) != 0 ? " DPV/cached" : " DPV";
  if (f.loaded.ews != 0) text += " EWS";
  if (f.loaded.elot != 0) text += " eLOT";
  // Cache bit 4 prints nothing on its own: the mark needs lacslink loaded first.
  if (f.loaded.lacslink != 0) text += (f.cache_bits & kCacheLacs) != 0 ? " LACS/cached" : " LACS";
  if (f.loaded.suitelink != 0) text += " SLK";
  if (f.loaded.rdi != 0) text += " RDI";
  if ((f.service_mask & MASK_PROPER_CASE) != 0) text += " ProperCase";
  return text + " (host=\"" + f.host + "\" port=\"" + (f.port.empty() ? "SUPER-SERVER" : f.port) + "\")\n";
}
