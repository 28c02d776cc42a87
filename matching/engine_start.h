// Engine start: connects the engine's stages and scorers to the layers
// that call them through hooks.
//
// REQUIRES: called once, after the reference data are open and before any
// thread uses the engine; the hooks are only read afterwards.
#pragma once

// Installs every stage and scorer built so far: the name and city word
// scorers and the painter analysis as hooks of the scored lookups
// (refdata/lookup_scorers.h); the last-line resolution, the ZIP contexts
// with their street search (street_searches.h), the primary-name count and
// the LACSLink step (lacs_convert.h) as stages of the delivery-line driver
// (engine_stages.h). Hooks of stages not built yet stay unset.
void engine_start();
