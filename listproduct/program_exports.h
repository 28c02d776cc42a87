// Running a program and starting or stopping the product's database
// service, for the front end (C names). Each runs an argument vector
// through the platform layer (no shell) and waits for it.
//
// Thread-safety: any thread.
#pragma once

#include <cstdint>

#include "common/export.h"

// Runs the program at path with its path as its only argument word.
// Returns its exit status, or -1 when it cannot be started (or a signal
// ended it).
NUV_EXPORT int32_t ORVXSystem(const char* path);

// Start or stop the product's database service through the service
// command vector (server/service_control.h) of the service named by the
// setting NUV_PRODUCT_SERVICE (default "mytarn"). Return the command's exit
// status, or -1 when it could not be run.
NUV_EXPORT int32_t orvxSVCStart(void);
NUV_EXPORT int32_t orvxSVCStop(void);
