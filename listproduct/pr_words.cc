// The Puerto Rico word table of column analysis: 86 words, grouped by first
// letter. URB is not in it, so it never marks an address column.
#include <algorithm>
#include <iterator>

#include "listproduct/pr_words.h"

namespace {

// Classifies a word by looking it up in a fixed table that pairs each word with a kind letter. The
// lookup walks the table from the top and returns the kind of the matching row, or a zero
// character when there is none. The table is constant, so calls share no changing state.
struct pr_word_row {
  const char* word;
  char kind;  // pr_word_kind
};

// Columns: word, kind.
constexpr pr_word_row kPrWords[] = {
    {"ALT", 'U'},        {"ALTS", 'U'},      {"ALTURA", 'U'},     {"ALTURAS", 'U'},   {"AVE", 'P'},
    {"AVENIDA", 'P'},    {"BARRIADA", 'U'},  {"BDA", 'U'},        {"BARRIO", 'U'},    {"BO", 'U'},
    {"BRISAS", 'U'},     {"BLVD", 'P'},      {"BOULEVARD", 'P'},  {"CHALETS", 'U'},   {"CHALET", 'U'},
    {"COLINA", 'U'},     {"COLINAS", 'U'},   {"COMUNIDAD", 'U'},  {"CALLE", 'P'},     {"C.", 'P'},
    {"C/", 'P'},         {"CLL", 'P'},       {"CALLA", 'P'},      {"CALLI", 'P'},     {"CALLO", 'P'},
    {"CALLU", 'P'},      {"CALLEJON", 'P'},  {"CAMINO", 'P'},     {"CAM", 'P'},       {"CARR", 'P'},
    {"CARRETERA", 'P'},  {"CENTRO", 'P'},    {"CTRO", 'P'},       {"COND", 'P'},      {"CONDOMINIO", 'P'},
    {"DE", 'N'},         {"DEL", 'N'},       {"EST", 'U'},        {"ESTANCIAS", 'U'}, {"EXT", 'U'},
    {"EXTENCION", 'U'},  {"EDIF", 'P'},      {"EDIFICIO", 'P'},   {"EGIDA", 'P'},     {"EL", 'N'},
    {"HAC", 'U'},        {"HACIENDA", 'U'},  {"HACIENDAS", 'U'},  {"INDUSTRIAL", 'U'}, {"JARD", 'U'},
    {"JARDIN", 'U'},     {"JARDINES", 'U'},  {"JARDS", 'U'},      {"LA", 'N'},        {"LAS", 'N'},
    {"LOS", 'N'},        {"MANS", 'U'},      {"MANSIONES", 'U'},  {"PARC", 'U'},      {"PARCELA", 'U'},
    {"PARCELAS", 'U'},   {"PARQ", 'U'},      {"PARQUE", 'U'},     {"PASEO", 'U'},     {"PASEOS", 'U'},
    {"PSO", 'U'},        {"PORTAL", 'U'},    {"PORTALES", 'U'},   {"PLAZA", 'P'},     {"PLZ", 'P'},
    {"QTA", 'U'},        {"QTAS", 'U'},      {"QUINTA", 'U'},     {"QUINTAS", 'U'},   {"REPTO", 'U'},
    {"REPARTO", 'U'},    {"RES", 'U'},       {"RESIDENCIAL", 'U'}, {"RAMAL", 'P'},    {"RUTA", 'P'},
    {"SEC", 'U'},        {"SECT", 'U'},      {"SECTOR", 'U'},     {"SAN", 'N'},       {"TERR", 'U'},
    {"TERRAZA", 'U'},
};
// Adding or removing a word fails to compile until this count is changed too, which is the moment
// to correct the number in the opening comment.
static_assert(std::size(kPrWords) == 86);

}  // namespace

char pr_word_kind_of(std::string_view word) {
  // The rows are grouped by first letter but not sorted within a group (BDA stands before BARRIO),
  // so a binary search would miss words. The table is in capitals and the comparison is exact:
  // "CALLE" gives 'P', "Calle" gives '\0'.
  const auto* row = std::find_if(std::begin(kPrWords), std::end(kPrWords),
                                 [&](const pr_word_row& r) { return word == r.word; });
  return row != std::end(kPrWords) ? row->kind : '\0';
}
