// The kind span of a dual address: a delivery part that holds two forms
// (a street and a PO box, a rural route or general delivery, each alone the
// kinds mask form_bits, delivery_forms.h). Each form is searched on its own;
// while one kind is searched, the tokens of the other form are its span:
// they are neither used nor missing for that kind's candidates (taken byte
// TAKEN_DUAL_EXEMPTION, token score -90) and stay in the reply as the firm
// text of a dual-address candidate (span_text).
//
// Every function works on the calling thread's record only.
#pragma once

#include <cstddef>

struct thread_record;

// Selects the span of kind `letter` (TYPE_POBOX, TYPE_STREET, TYPE_ROUTE,
// TYPE_GD). Nothing happens, with result 0, when the kind is not in the
// kinds mask. Otherwise the letter becomes the current kind and the span
// runs from the first token of the form the mask holds besides this kind
// to the token before this kind's own form when that follows it, else to
// the last delivery token. Returns 1 with the span set and span_failed
// cleared; 0 with the span cleared when the mask holds no single other
// form, or when the other form begins after the last delivery token (then
// span_failed is set too; the other failures leave it as it was).
int select_kind_span(thread_record& r, char letter);

// The span marking of a kind's search, after its usage positions were
// reset: when the delivery part has kinds and select_kind_span accepts
// `letter`, every token of the span is taken as the dual exemption and
// scores -90.
void mark_kind_span(thread_record& r, char letter);

// The texts of the span's tokens joined by single blanks into out (size
// bytes, cut to fit); the empty text without a span.
void span_text(const thread_record& r, char* out, std::size_t size);

// Whether the form of kind `letter` is the one to code. Of two forms on
// different lines only the one on the lower line is: Publication 28 codes
// the form on the line just above the last line. On one line (or without
// kinds, or for a kind not in the mask) every form is searched.
bool kind_is_coded(const thread_record& r, char letter);
