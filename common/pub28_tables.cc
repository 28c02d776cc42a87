// The list of the Publication 28 word tables.
#include "common/pub28_tables.h"

// Columns: table name, rows, row count; in the order of pub28_table_id.
const pub28_table pub28_tables[PUB28_TABLE_COUNT] = {
    {"suffix_variants", suffix_variants, SUFFIX_VARIANT_ROWS},
    {"suffix_words", suffix_words, SUFFIX_WORD_ROWS},
    {"unit_variants", unit_variants, UNIT_VARIANT_ROWS},
    {"unit_words", unit_words, UNIT_WORD_ROWS},
    {"directional_variants", directional_variants, DIRECTIONAL_VARIANT_ROWS},
    {"directional_words", directional_words, DIRECTIONAL_WORD_ROWS},
    {"ordinal_words", ordinal_words, ORDINAL_WORD_ROWS},
    {"pr_words", pr_words, PR_WORD_ROWS},
    {"pr_spanish_words", pr_spanish_words, PR_SPANISH_WORD_ROWS},
};
