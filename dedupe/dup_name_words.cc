// The word lists of personal name parsing.
#include "dedupe/dup_name_words.h"

namespace {

// Column: title word.
constexpr const char* kTitles[] = {
    "AB",   "AN",  "BG",    "BR",    "CADET", "CAPT",  "CMDR", "COL", "DR",  "FR",   "HON",
    "JDGE", "LT",  "LTCOL", "MAJ",   "MAJGEN", "MASTER", "MISS", "MR", "MRMRS", "MRS", "MS",
    "PRES", "RABBI", "REV", "SEN",   "SGT",   "SIR",   "SM",   "SN",  "SR",  "SRA",  "SSGT",
};

// Columns: suffix word, kept as the name's suffix.
constexpr dup_suffix_row kSuffixes[] = {
    {"CCSP", false}, {"CPA", false},   {"DC", false}, {"DDS", false}, {"DMD", false}, {"DO", false},
    {"ESQ", false},  {"ESTATE", false}, {"FAM", false}, {"II", true},  {"III", true},  {"IV", true},
    {"JR", true},    {"LUTCF", false}, {"MD", false}, {"OD", false},  {"PA", false},  {"PHD", false},
    {"SJ", false},   {"SR", true},     {"V", false},  {"VI", false},
};

// Column: particle word.
constexpr const char* kParticles[] = {
    "AL", "DA", "DE", "DI", "EL", "LA", "LE", "LO", "MC", "ST", "DEL", "MAC", "VAN", "VON",
};

}  // namespace

// Entries must be upper-case letters only, as they are compared with cleaned words. SR is also in
// the suffix table: as the first word it is a title, at the end a suffix.
const std::span<const char* const> dup_title_words(kTitles);
// V and VI are dropped rather than kept, so JOHN SMITH V has no suffix.
const std::span<const dup_suffix_row> dup_suffix_words(kSuffixes);
// DUP_JOINED_LAST_MAX, 23, equals the longest particle here, 3 letters, plus the 20 of
// DUP_LAST_MAX.
const std::span<const char* const> dup_particle_words(kParticles);
