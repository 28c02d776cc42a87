// The word lists of the Publication 28 forms (pub28_form_words.cc).
// Constant data; any thread may read them.
#pragma once

#include <span>

#include "matching/pub28_forms.h"

// True when text equals a word of the list that counts here.
bool form_word_in(std::span<const form_word> list, const char* text, bool puerto_rico);

extern const std::span<const form_word> pobox_box_words;     // box words of the PO box forms
extern const std::span<const form_word> route_box_words;     // box words after a route, and of route_end_ok
extern const std::span<const form_word> military_box_words;  // box words of the military form
extern const std::span<const form_word> box_mark_words;      // box words of box_word_mark besides BOX and BOC
extern const std::span<const form_word> number_marker_words;
extern const std::span<const form_word> po_first_words;      // PO, P.O., LOCK
extern const std::span<const form_word> post_words;          // P, P., POST
extern const std::span<const form_word> office_words;        // O, O., OFFICE
extern const std::span<const form_word> pobox_one_words;     // POB ...: one-word PO box forms
extern const std::span<const form_word> pobox_line_words;    // BIN ...: forms that begin a line
extern const std::span<const form_word> hc_dotted_words;     // H.C., HCR
extern const std::span<const form_word> rural_one_words;     // R.R., RFD, RURAL, RT ...
extern const std::span<const form_word> highway_words;       // H, H., HIGHWAY, HWY, HWY.
extern const std::span<const form_word> contract_words;      // C, C., CONTRACT
extern const std::span<const form_word> star_words;          // STAR, RUTA
extern const std::span<const form_word> star_route_words;    // R, R., ROUTE ..., ESTRELLA
extern const std::span<const form_word> hc_words;            // HC, H.C., HCR
extern const std::span<const form_word> rural_first_words;   // R, R., RURAL, RUR, RUR., RUTA
extern const std::span<const form_word> route_words;         // R, R., ROUTE ..., D, D., DELIVERY, RURAL
extern const std::span<const form_word> free_words;          // F, F., FREE
extern const std::span<const form_word> delivery_words;      // D, D., DELIVERY
extern const std::span<const form_word> gd_first_words;
extern const std::span<const form_word> gd_second_words;
extern const std::span<const form_word> gd_single_words;
