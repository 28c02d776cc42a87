// CASS_PENALTIES names and points, one row per bit 0 to 71 in bit order.
// Columns: printed text (a line feed and a TAB before each name), points
// the text shows (the first value where it shows two, e.g. 5 of
// "5 / 15 ALT HIGHRISE"). Scoring decides the points it charges.
#include "common/cass_log_tables.h"

// Pairs the printed text of each CASS penalty with its point value, so a penalty's bit number is
// its index here. Position alone links a bit to its row: one inserted or removed in the middle
// shifts the rows after it, and too few rows still compile, leaving the tail zero-filled. The
// points appear in the text and again as a number, so a change must touch both. Zero is a real
// value (bits 2, 11, 20 and 27), not an empty row. Names may repeat with different points, as
// UNIQUE ZIP MISMATCH does at bits 55 to 57 with 20, 15 and 10, so a name does not identify a bit.
const cass_bit_name kCassPenaltyTable[kCassPenaltyBits] = {
    {"\n\tORTHOGRAPHIC CHANGE (6)", 6},                      // 0
    {"\n\tZIP CHANGE (3)", 3},                               // 1
    {"\n\tZIP CHANGE NON-UNIQUE PERFECT DELIVERY (0)", 0},   // 2
    {"\n\tZIP CHANGE NOT IN NON-POSTAL ZIP LIST (10)", 10},  // 3
    {"\n\tZIP IN NON-POSTAL ZIP LIST (3)", 3},               // 4
    {"\n\tBAD ZIP OR STATE-CODE (3)", 3},                    // 5
    {"\n\tCITY AND ZIP CHANGE (20)", 20},                    // 6
    {"\n\tCITY CHANGE NOT IN NON-POSTAL ZIP LIST (5)", 5},   // 7
    {"\n\tCITY CHANGE (5)", 5},                              // 8
    {"\n\tDEFAULT RANGE (5 / 15 ALT HIGHRISE)", 5},          // 9
    {"\n\tDERIVED PRIMARY NUMBER (4)", 4},                   // 10
    {"\n\tEXCESSIVE DELIVERY LINE CHANGE (0)", 0},           // 11
    {"\n\tEXTRANEOUS SECONDARY NUMBER (5)", 5},              // 12
    {"\n\tFIRM UNIT TYPE CONFLICT (5)", 5},                  // 13
    {"\n\tFIRM UN-CORROBORATED UNIT TYPE (5)", 5},           // 14
    {"\n\tIMPLIED CITY CHANGE (5)", 5},                      // 15
    {"\n\tLEADING LAST LINE NOISE (5)", 5},                  // 16
    {"\n\tZIP/STATE CONFLICT EXACT ZIP MATCH (10)", 10},     // 17
    {"\n\tMISPLACED PRIMARY NUMBER (5)", 5},                 // 18
    {"\n\tMISSING DELIVERY TOKEN (8)", 8},                   // 19
    {"\n\tMULTIPLE-CRIS (0)", 0},                            // 20
    {"\n\tNO-SUCH-NUMBER (DUAL-ADDRESS) (20)", 20},          // 21
    {"\n\tNO-SUCH-NUMBER (15 / 25 ALT HIGHRISE)", 15},       // 22
    {"\n\tNON-DEFAULT LAST LINE CITY NAME CHANGE (3)", 3},   // 23
    {"\n\tNON-MAILING CITY NAME CHANGE (10)", 10},           // 24
    {"\n\tNON-MAILING CITY NAME CHANGE (3)", 3},             // 25
    {"\n\tNON-POSTAL CITY (3)", 3},                          // 26
    {"\n\tNOT DELIVERABLE (0)", 0},                          // 27
    {"\n\tNUMBER ALPHA ADD-ON (5)", 5},                      // 28
    {"\n\tNUMBER EDIT AND ALPHA ADD-ON (20)", 20},           // 29
    {"\n\tNUMBER EDIT (5)", 5},                              // 30
    {"\n\tPR PREFIX NOT FOUND (5)", 5},                      // 31
    {"\n\tPRIMARY NUMBER SPLIT (6)", 6},                     // 32
    {"\n\tSHADOW (5)", 5},                                   // 33
    {"\n\tMATCH REQUIRED JOINING INPUT TOKENS (3)", 3},      // 34
    {"\n\tDIRECTIONAL SHIFT (2)", 2},                        // 35
    {"\n\tPOST-DIRECTIONAL MISPLACED (2)", 2},               // 36
    {"\n\tPOST-DIRECTIONAL NOT FOUND (5)", 5},               // 37
    {"\n\tPOST-DIRECTIONAL NOT FOUND EXCEPTION (2)", 2},     // 38
    {"\n\tPOST-DIRECTIONAL NOT USED (5)", 5},                // 39
    {"\n\tPOST-DIRECTIONAL VARIANT (5)", 5},                 // 40
    {"\n\tPRE-DIRECTIONAL NOT FOUND EXCEPTION (2)", 2},      // 41
    {"\n\tPRE-DIRECTIONAL NOT FOUND (5)", 5},                // 42
    {"\n\tPRE-DIRECTIONAL NOT USED (5)", 5},                 // 43
    {"\n\tPRE-DIRECTIONAL VARIANT (5)", 5},                  // 44
    {"\n\tPRE-DIRECTIONAL MISPLACED (2)", 2},                // 45
    {"\n\tINPUT CLUE NOT FOUND (10)", 10},                   // 46
    {"\n\tSUFFIX CHANGED (5)", 5},                           // 47
    {"\n\tSUFFIX NOT FOUND EXCEPTION (2)", 2},               // 48
    {"\n\tSUFFIX NOT FOUND (2)", 2},                         // 49
    {"\n\tSUFFIX NOT FOUND (5)", 5},                         // 50
    {"\n\tSUFFIX VARIANT (5)", 5},                           // 51
    {"\n\tTOKEN SKIPPED (5)", 5},                            // 52
    {"\n\tUN-CORROBORATED URB W/ GOOD SHADOW (5)", 5},       // 53
    {"\n\tUN-CORROBORATED URB W/ SHADOW (5)", 5},            // 54
    {"\n\tUNIQUE ZIP MISMATCH (20)", 20},                    // 55
    {"\n\tUNIQUE ZIP MISMATCH (15)", 15},                    // 56
    {"\n\tUNIQUE ZIP MISMATCH (10)", 10},                    // 57
    {"\n\tUNUSED UNSUPPORTED SHADOW (5)", 5},                // 58
    {"\n\tUNIT TYPE CONFLICT (5)", 5},                       // 59
    {"\n\tUN-CORROBORATED UNIT TYPE (3)", 3},                // 60
    {"\n\tUNIQUE ZIP TABLE TECHNIQUE (5)", 5},               // 61
    {"\n\tUNSUPPORTED UNIQUE ZIP MATCH (15)", 15},           // 62
    {"\n\tUNVERIFIED UNIT NUMBER (3 / 13 AFTER SFX)", 3},    // 63
    {"\n\tANCILLARY SECONDARY (5)", 5},                      // 64
    {"\n\tAMS-II LEADING TOKEN MISSING (5 PR / 15)", 5},     // 65
    {"\n\tAMS-II MISSING TOKEN (5 PR / 10)", 5},             // 66
    {"\n\tAMS-II TRAILING TOKEN MISSING (5 PR / 15)", 5},    // 67
    {"\n\tDERIVED PRIMARY DEFAULT ALT HIGHRISE (5)", 5},     // 68
    {"\n\tDUAL-ADDRESS TYPE S (5)", 5},                      // 69
    {"\n\tDUAL-ADDRESS TYPE R (10)", 10},                    // 70
    {"\n\tDUAL-ADDRESS TYPE G (15)", 15},                    // 71
};
