// Engine start: connects the engine's stages and scorers to the layers
// that call them through hooks.
//
// REQUIRES: called once, after the reference data are open and before any
// thread uses the engine; the hooks are only read afterwards.
#pragma once

// Installs every stage and scorer built so far: the name word scorer as the
// name_words hook of the scored lookups (refdata/lookup_scorers.h), and
// the last-line resolution (lastline_resolve.h) as the resolve_lastline
// stage of the delivery-line driver (engine_stages.h). Hooks of stages not
// built yet stay unset.
void engine_start();
