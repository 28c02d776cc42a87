// Token class names and match method names of the CASS log.
#include "common/cass_log_tables.h"

// Token classes, one row per token byte 121 to 127. Column: printed name.
const char* const kCassTokenClasses[7] = {
    "(NSN-PRIMARY)",                // 121
    "(NSN-SECONDARY)",              // 122
    "(CHANGED)",                    // 123
    "(NOISE)",                      // 124
    "(DUAL-EXCLUDED)",              // 125
    "(MISSING)",                    // 126
    "(BAD-ZIP)(ZIP-STC-CONFLICT)",  // 127 (one text)
};

// Match methods, one row per method 0 to 24. Column: name.
const char* const kCassMatchMethodNames[kCassMatchMethods] = {
    "CLONE",               // 0
    "PUB28_EXACT",         // 1
    "ALIAS_EXACT",         // 2
    "ZIP_MOVE_EXACT",      // 3
    "LEFT_SHIFT_EXACT",    // 4
    "PSD_SHIFT_EXACT",     // 5
    "UTY_SHIFT_EXACT",     // 6
    "SLC_EXACT",           // 7
    "CAT_Y0_EXACT",        // 8
    "CAT_Y1_EXACT",        // 9
    "CAT_Y2_EXACT",        // 10
    "CAT_Y3_EXACT",        // 11
    "CAT_Y4_EXACT",        // 12
    "CAT_Y5_EXACT",        // 13
    "CAT_N_EXACT",         // 14
    "ANALYSIS",            // 15
    "PR_SCRAP_1",          // 16
    "PR_SCRAP_2",          // 17
    "PR_SCRAP_3",          // 18
    "PR_SCRAP_4",          // 19
    "PR_SCRAP_5",          // 20
    "PR_SCRAP_6",          // 21
    "PNO_SHIFT_EXACT",     // 22
    "UNUSED_4",            // 23
    "DEFAULT_UNIQUE_ZIP",  // 24
};
