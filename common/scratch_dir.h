// File existence tests and the maker of scratch directories.
//
// Any thread may call these functions; two threads making the same
// directory both succeed.
#pragma once

// 1 when the file or directory exists, else 0; errno is cleared.
int fcmn_exists(const char* path);

// 1 when the path can be reached (exists), else 0.
int fcmn_access(const char* path);

// Return codes of fcmn_mk_scratch_dir.
enum fcmn_scratch_dir_result : int {
  FCMN_SCRATCH_OK = 0,
  FCMN_SCRATCH_PATH_IS_FILE = -1,  // the whole path exists and is not a directory
  FCMN_SCRATCH_PART_IS_FILE = -3,  // a leading part exists and is not a directory
  FCMN_SCRATCH_CANNOT_MAKE = -5,   // a missing part could not be made
};

// Makes every missing directory of `path`. The path may be written in the
// system's original form ("C:\NUV\tmp\job", mapped by nuv_map_path onto the
// install root) or as a path of this system; "/" separates its parts. Each
// leading part is treated in turn, then the whole path: a part that is ".",
// ".." or a drive ("D:") is skipped; one that exists and is not a
// directory gives -3 (nothing further is made); a missing one is made
// (mode 0777 less the umask), and -5 when it still cannot be reached.
// Returns 0 with errno cleared, -1 when the whole path exists and is not a
// directory, -3 or -5.
int fcmn_mk_scratch_dir(const char* path);
