/*
 * Keeps one process-wide extractor pointer; while it is null, callers get a ZIP reader built on
 * first use.
 */
#include "installer/extractor.h"

#include "installer/zip_extractor.h"

namespace {

extractor* g_extractor = nullptr;

}  // namespace

extractor& installer_extractor() {
  static zip_extractor zip;
  return g_extractor != nullptr ? *g_extractor : zip;
}

void installer_set_extractor(extractor* e) { g_extractor = e; }
