// The two piece orders of the piece trees (limb_compare form: key is the
// piece being placed, item a piece of the tree).
//
// Automation: ZIP5 text; with CRIS_SORT (nuv_config) then route text, eLOT
// sequence ascending, primary number text ascending when the eLOT direction
// of the piece being placed is 'A' and descending otherwise, ZIP+4
// ascending; last the input offset.
// Non-automation: ZIP5 text, then input offset.
// The offset makes every piece distinct, so no two records ever merge.
#pragma once

int compare_auto_pieces(const void* key, const void* item);
int compare_nonauto_pieces(const void* key, const void* item);
