// The directional codes and their texts.
#include "common/words.h"

// Columns: code, directional text.
const fcmn_dir_row fcmn_dir_table[8] = {
    {FCMN_DIR_N, "N"},
    {FCMN_DIR_NE, "NE"},
    {FCMN_DIR_NW, "NW"},
    {FCMN_DIR_S, "S"},
    {FCMN_DIR_SE, "SE"},
    {FCMN_DIR_SW, "SW"},
    {FCMN_DIR_E, "E"},
    {FCMN_DIR_W, "W"},
};
