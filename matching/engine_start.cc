/*
 * Fills one table of scorers for the reference lookups and one of stages for the delivery-line
 * driver, and hands each over complete, so those layers reach the matching code through pointers.
 */
#include "matching/engine_start.h"

#include "common/firm_name.h"
#include "matching/engine_stages.h"
#include "matching/lacs_convert.h"
#include "matching/lastline_resolve.h"
#include "matching/name_word_score.h"
#include "matching/painter_analysis.h"
#include "matching/primary_name_count.h"
#include "matching/street_search_driver.h"
#include "matching/street_searches.h"
#include "matching/urbanization_search.h"
#include "matching/zip_contexts.h"
#include "refdata/lookup_scorers.h"

void engine_start() {
  lookup_scorers scorers;
  scorers.name_words = &name_words_hook_score;
  scorers.city_words = &city_words_hook_match;
  scorers.painter_analysis = &PainterAnalysis;
  scorers.firm_name = &firm_name_score;
  set_lookup_scorers(scorers);

  engine_stages stages;
  stages.resolve_lastline = &resolve_lastline;
  // The street search has a hook of its own and is no member of engine_stages, so installing or
  // clearing the stages does not touch it.
  install_street_search(&street_context_search);
  stages.search_contexts = &search_contexts;
  stages.primary_name_count = &primary_name_count;
  stages.lacslink_step = &lacslink_step;
  stages.urbanization_line = &urbanization_line;
  install_engine_stages(stages);
}
