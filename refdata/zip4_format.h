// The ZIP+4 detail file: layout, constants and the meaning of every field.
//
// One file per state, "<CODE><MMYY>.ZP4" (state code and data version) in
// the ZIP+4 folder. The file has no header of its own: it is blocks back to
// back, each addressed by its byte offset from the start of the file, the
// `rng` value of an AMS-II row. The reader (zip4_block.h, zip4_record.h)
// and the writer (zip4_writer.h) both follow this header and nothing else.
//
// Byte order: every number is little-endian (least significant byte first).
// The general rule for USPS data files is most significant byte first; the
// ZIP+4 file's own description says little-endian, and the reader's format
// holds where the two disagree.
//
// Block header, 3 to 7 bytes:
//
// | OFFSET  | SIZE    | FIELD                                                  |
// |---------|---------|--------------------------------------------------------|
// | 0       | 1       | H: bits 7-6 width of the length field (10: 4 bytes,    |
// |         |         | 01: 2 bytes, 00 or 11: 1 byte); bit 5 the record count |
// |         |         | has 2 bytes (else 1); bits 1-0 the block kind; bits    |
// |         |         | 4-2 are not read (written 0)                           |
// | 1       | 1, 2, 4 | number of record bytes after the header, minus 1       |
// | 1+w     | 1, 2    | number of records, minus 1                             |
// | header  | length  | the records, back to back                              |
//
// Block kinds, and the AMS-II rows whose `rng` points at each:
//
// | kind | rows                                   | default route | may hold         |
// |------|----------------------------------------|---------------|------------------|
// | 0    | streets (`str_N`), military units too  | 'C'           | special records  |
// | 1    | PO boxes of a ZIP (`zp5_N`)            | 'B'           | add-on ranges,   |
// |      |                                        |               | one add-on a box |
// | 2    | rural routes, highway contracts        | the caller's  |                  |
// |      | (`rhc_N`)                              | route text    |                  |
// | 3    | highrise and firm rows (`hgr_N` `rng`, | 'C'           | add-on ranges    |
// |      | and `def` of the default secondaries)  |               |                  |
//
// Record: a flag byte F, then the fields below in this order.
//
// Special record (kind 0 with F bit 6): a building, firm or alternate
// marker without an add-on word.
//
// | FIELD  | SIZE      | present when / meaning                               |
// |--------|-----------|------------------------------------------------------|
// | F      | 1         | bit 0 ALTR (add-on code -2, route "BLDG"), else bit 1|
// |        |           | FIRM (-3, route "FIRM"), else BLDG (-4, "BLDG");     |
// |        |           | bit 4 a name follows (text record, parity 'B'), else |
// |        |           | bit 2 a 32-bit number, else a 16-bit number          |
// | name   | 1 + n     | F bit 4: length byte n and n characters              |
// | number | 2 or 4    | without F bit 4; 0 is written "-DR-" and makes a     |
// |        |           | record without number                                |
// | ext    | 2 (+2)    | F bit 7: extension word (below)                      |
//
// Other records:
//
// | FIELD      | SIZE    | present when / meaning                              |
// |------------|---------|-----------------------------------------------------|
// | add-on     | 2       | always. Bit 15 set: non-delivery (code -1, NDEL);   |
// |            |         | 0xFFFE also keeps the previous route. Bit 15 clear: |
// |            |         | bit 14 keeps the previous route, bits 13-0 the      |
// |            |         | add-on 0 to 9999                                    |
// | route type | 1       | kind 2: F bit 0. Kinds 0, 1, 3: F bit 0 and the     |
// |            |         | previous route not kept (else the kind's default);  |
// |            |         | kind 1 type 'L' or 'l' reads as 'B' or 'b' and      |
// |            |         | marks the record L                                  |
// | route no.  | 1 or 2  | with the route (kind 2: only with F bit 0); 2 bytes |
// |            |         | with F bit 1. The route text is "%c%03d"            |
// | range      | varies  | by F bits 3-2 (below)                               |
// | ext        | 2 (+2)  | F bit 7: extension word (below)                     |
// | add-on hi  | 2       | kinds 1 and 3 with F bit 6: the add-on high, taken  |
// |            |         | as the whole word                                   |
//
// Other bits of F: bit 4 parity 'B' (both sides); bit 5 in kind 1 gives
// each number of a numeric range its own add-on (add-on high = add-on low +
// high - low; a non-delivery record keeps its code), in kinds 0, 2 and 3
// marks the record L. Either way of giving an add-on high makes the record
// one with an add-on range.
//
// The previous route is the route last read in the block; a record that
// keeps it before any was read has an empty route. Special records neither
// read nor change it.
//
// Kind 2 without F bit 0 takes the caller's route text: its first character
// and the number written from its fourth character on ("RR 12" -> "R012",
// "HC 5" -> "H005"); a caller text shorter than 4 characters gives the
// number 0 and an empty caller text an empty route. The previous route is
// not kept or changed in kind 2.
//
// Range forms, F bits 3-2:
//
// | bits | layout                                                           |
// |------|------------------------------------------------------------------|
// | 00   | 16-bit low (bit 15: high equals low; bits 14-0 the value), then, |
// |      | unless bit 15, a 16-bit high                                     |
// | 01   | text: a byte (bit 7: high equals low; bits 6-0 the length) and   |
// |      | the low text, then, unless bit 7, a length byte and the high text|
// | 10   | as 00 with a 32-bit high                                         |
// | 11   | 32-bit low (bit 31: high equals low; bits 30-0 the value), then, |
// |      | unless bit 31, a 32-bit high                                     |
//
// Numbers become decimal texts; the value 0 is written "-DR-", and a low of
// 0 makes the record a record without number (a default record).
//
// Extension word X (F bit 7):
//
// | X bits 15-14 | meaning                                                  |
// |--------------|----------------------------------------------------------|
// | 00           | city key = X; auxiliary number 0                          |
// | 01, 10       | auxiliary number = X & 0x3FFF; no city key               |
// | 11           | auxiliary number = X & 0x3FFF; city key = the next word  |
//
// The city key names the non-default city (`apn`) of the record's
// addresses; -1 without one. The auxiliary number is passed to the matched
// candidate as it stands; its meaning is the engine's. Without F bit 7 the
// city key is -1 and the auxiliary number 0.
//
// A record that runs past its block, or a block whose records do not use
// up exactly its length, is damaged: the scan refuses the whole block.
#pragma once

#include <cstdint>

namespace zip4_format {

// Header byte H.
constexpr uint8_t kLengthWidthMask = 0xC0;
constexpr uint8_t kLengthWidth2 = 0x40;
constexpr uint8_t kLengthWidth4 = 0x80;
constexpr uint8_t kCountWidth2 = 0x20;
constexpr uint8_t kKindMask = 0x03;
constexpr int kMinHeaderSize = 3;
constexpr int kMaxHeaderSize = 7;

// Block kinds.
constexpr int kKindStreet = 0;
constexpr int kKindBox = 1;
constexpr int kKindRural = 2;
constexpr int kKindHighrise = 3;

// Record flag byte F. Some bits mean one thing in special records and
// another in the others; each meaning has its own name.
constexpr uint8_t kFlagRouteType = 0x01;      // a route type character follows
constexpr uint8_t kFlagRoute16 = 0x02;        // the route number has 16 bits
constexpr uint8_t kRangeFormMask = 0x0C;      // range form, below
constexpr uint8_t kFlagParityBoth = 0x10;     // parity 'B'
constexpr uint8_t kFlagMarkL = 0x20;          // kinds 0, 2, 3: the record is marked L
constexpr uint8_t kFlagBoxAddons = 0x20;      // kind 1: one add-on a box number
constexpr uint8_t kFlagSpecial = 0x40;        // kind 0: a special record
constexpr uint8_t kFlagAddonHigh = 0x40;      // kinds 1, 3: an add-on high word follows
constexpr uint8_t kFlagExtension = 0x80;      // an extension word follows
constexpr uint8_t kSpecialAltr = 0x01;        // special: ALTR
constexpr uint8_t kSpecialFirm = 0x02;        // special: FIRM (without ALTR)
constexpr uint8_t kSpecialWideNumber = 0x04;  // special: 32-bit number
constexpr uint8_t kSpecialName = 0x10;        // special: a name follows

// Range forms (F & kRangeFormMask).
constexpr uint8_t kRange16 = 0x00;
constexpr uint8_t kRangeText = 0x04;
constexpr uint8_t kRange16Low32High = 0x08;
constexpr uint8_t kRange32 = 0x0C;

// Add-on word.
constexpr uint16_t kAddonNonDelivery = 0x8000;
constexpr uint16_t kAddonNonDeliveryKeepRoute = 0xFFFE;
constexpr uint16_t kAddonKeepRoute = 0x4000;
constexpr uint16_t kAddonValueMask = 0x3FFF;
constexpr int kMaxAddon = 9999;

// Range values.
constexpr uint16_t kLow16Same = 0x8000;
constexpr uint16_t kLow16Mask = 0x7FFF;
constexpr uint32_t kLow32Same = 0x80000000u;
constexpr uint32_t kLow32Mask = 0x7FFFFFFFu;
constexpr uint8_t kTextSame = 0x80;
constexpr uint8_t kTextLengthMask = 0x7F;

// Extension word.
constexpr uint16_t kExtensionKindMask = 0xC000;
constexpr uint16_t kExtensionCity = 0x0000;
constexpr uint16_t kExtensionAuxAndCity = 0xC000;
constexpr uint16_t kExtensionAux = 0x4000;
constexpr uint16_t kExtensionValueMask = 0x3FFF;

// Add-on codes of records and hits (negative add-ons).
constexpr int kCodeNdel = -1;
constexpr int kCodeAltr = -2;
constexpr int kCodeFirm = -3;
constexpr int kCodeBldg = -4;
constexpr int kCodeMlvr = -5;   // a text range differs in more than one segment
constexpr int kCodeAnvr = -6;   // a text range differs in a segment that is not numeric
constexpr int kCodeOther = -7;  // any other code, such as an add-on past 9999

}  // namespace zip4_format
