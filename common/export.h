// Marks a function or datum that a deliverable may export under its plain C
// name. Which names a deliverable really exports is decided by its export
// list; everything else stays hidden.
#pragma once

#define NUV_EXPORT extern "C" __attribute__((visibility("default")))
