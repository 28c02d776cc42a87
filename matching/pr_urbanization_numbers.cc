// Urbanization names that end in a number of 6 or more, or in a mixed
// word. Columns: city of the address, the word before the number, the
// number.
#include "matching/pr_urbanization_numbers.h"

const pr_urbanization_number pr_urbanization_numbers[PR_URBANIZATION_NUMBERS] = {
    {"ARROYO", "LAS", "500"},
    {"CABO ROJO", "LAS", "35"},
    {"SAN SEBASTIAN", "PARALELO", "38"},
    {"SAN JUAN", "CUENCA", "101"},
    {"CAROLINA", "LA", "44"},
    {"ISABELA", "LAS", "3T"},
};
