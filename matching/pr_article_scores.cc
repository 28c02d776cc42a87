// Short Spanish words inside Puerto Rico street names that an address often
// leaves out ("CALLE DE DIEGO" written "CALLE DIEGO"): an unmatched middle
// word of these counts as if matched, when the word after it matched.
#include "matching/name_word_score.h"

// Columns: the word, the score it counts.
const pr_article_score_row pr_article_scores[7] = {
    {"DE", 100},
    {"DEL", 100},
    {"EL", 100},
    {"LA", 100},
    {"LAS", 100},
    {"LOS", 100},
    {"SAN", 50},
};
