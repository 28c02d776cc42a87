// The exports of the PAVE presort in libnuvlist.so, each also under its
// name with a leading underscore.
//
// The six entries presort the stage table of one list of the open project
// (lists/project_exports.h NUVPrjOpen) as one mail class and shape:
//   1 root directory     the labeling lists are read from ROOT/bin, the
//                        Periodicals zone chart ROOT/USPSZONE.<prefix>
//   2 origin line        the origin field of every tag label
//   3 option bits        4 NEWS (Periodicals: class 3), 8 CARDS,
//                        16 NON_PROFIT, 32 NONMACHINABLE, 64 CRIS_SORT
//   4 tray limit         letters: pieces in a 2-foot tray; flats: weight of
//                        a piece in ten-thousandths of a pound
//   5 list number
//   6, 7, 8              not used
//   9 where clause       condition on the list's rows, e.g. "WHERE ..."
//   10 entry ZIP         5 digits; read only
//   11 configuration     when not empty, read before the options are applied
// Result: the pieces presorted; minus the piece count when the list holds
// fewer than the class minimum (500 First-Class, 200 others); 0 on any
// failure, logged under the entry's name ("PAVE_FCM_LTRS()"). A null
// argument (but 6 to 8, which are never read), a tray limit or weight of 0 or below and an entry
// ZIP that is not 5 digits are failures.
//
// Every run groups, packs and trays or sacks every loaded piece
// (pave_levels.h); a run that leaves a piece without its sequence returns 0.
//
// NUVTags (path of a ':'-separated tag label file): the file with every
// ':' as a TAB into $NUV_ROOT/tmp/mlabel.txt. 0; -1 the file cannot be
// opened, -6 it cannot be read, -7 mlabel.txt cannot be created, -8 it
// cannot be written (then no mlabel.txt is left); each logged with errno
// under "NUVTags()".
// NUVPwizSlides (wizard file, first line): the first line, with its line
// end and at most kWizardFirstLineSize - 1 characters, into first_line
// (kWizardFirstLineSize bytes); every further line, whole, with ':' as TAB
// into $NUV_ROOT/tmp/mlslide1.txt, mlslide2.txt, ... Returns the slides
// written; 0 with first_line untouched when the file cannot be opened; a
// slide that cannot be written ends the split (logged).
#pragma once

#include <cstdint>

#include "common/export.h"

// Decision: 4,064 characters and the NUL.
inline constexpr int kWizardFirstLineSize = 4065;

// One entry: the arguments above, numbers by pointer.
using pave_entry_fn = int32_t(const char* root, const char* origin, int32_t* options, int32_t* tray_limit,
                              int32_t* list, int32_t* arg6, int32_t* arg7, int32_t* arg8, const char* where,
                              const char* entry_zip, const char* config_path);

NUV_EXPORT pave_entry_fn PAVE_FCM_LTRS;
NUV_EXPORT pave_entry_fn PAVE_FCM_FLTS;
NUV_EXPORT pave_entry_fn PAVE_STD_LTRS;
NUV_EXPORT pave_entry_fn PAVE_STD_FLTS;
NUV_EXPORT pave_entry_fn PAVE_PER_LTRS;
NUV_EXPORT pave_entry_fn PAVE_PER_FLTS;

NUV_EXPORT int32_t NUVTags(const char* path);
NUV_EXPORT int32_t NUVPwizSlides(const char* wizard_file, char* first_line);
