// Marks a function or datum that a deliverable may export under its plain C
// name. Which names a deliverable really exports is decided by its export
// list; everything else stays hidden.
#pragma once

#define NUV_EXPORT extern "C" __attribute__((visibility("default")))

// Exports `name` (already declared) also as "_name", the same function.
#define NUV_EXPORT_UNDERSCORE(name) \
  extern "C" __attribute__((visibility("default"), alias(#name))) decltype(name) _##name;
