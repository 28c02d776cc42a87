// Install paths.
//
// The system keeps its files under one install root, the environment
// variable NUV_ROOT (default /opt/nuv), and reads data media under NUV_MEDIA
// (default /media/nuv). Paths written in the system's original form,
// "C:\NUV\..." and "C:\DVD\...", map onto those roots with slashes.
//
// The environment is read on every call, so tests may point the roots at
// temporary folders.
#pragma once

#include <string>
#include <string_view>

// The environment variable `name`, or fallback when it is unset or empty.
std::string env_or(const char* name, const char* fallback);

std::string nuv_root();
std::string nuv_media();

// NUV_ROOT joined with a relative path ("log/x.log" -> "/opt/nuv/log/x.log").
std::string nuv_path(std::string_view relative);

// Maps a path of the original form onto this system: a leading "C:\NUV"
// (any letter case) becomes NUV_ROOT, "C:\DVD" becomes NUV_MEDIA, every
// backslash becomes a slash. Other paths only have their backslashes turned.
std::string nuv_map_path(std::string_view original);

// The path of the message pipe NAME: NUV_RUN/NAME, where NUV_RUN defaults
// to NUV_ROOT/run.
std::string nuv_run_path(std::string_view name);
