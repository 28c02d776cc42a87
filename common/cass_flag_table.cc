// CASS_FLAGS names, one row per bit 0 to 64 in bit order.
// Column: the printed text (a line feed and a TAB before each name from
// bit 7 on; bits 0 to 6 name the record type; bit 56 has two line feeds).
// Bits 55 and 56 quote with the code page 1252 quotes 0x91 and 0x92
// (octal 221 and 222).
#include "common/cass_log_tables.h"

// Supplies the text that cass_flag_name returns for a flag number. The row position is the bit
// number, so inserting, dropping or swapping a row renames the flags after it without any compiler
// message; flag 11, for example, is byte 1, mask 0x08 in CASS_FLAGS and the twelfth row here. The
// set has 72 bits but the array 65 rows, so flags 65 to 71 can be set and still have no row, and
// an index must be checked against kCassNamedFlags first. The quotes are octal escapes because
// those end after three digits, while a hexadecimal escape would swallow the B or A that follows.
const char* const kCassFlagTable[kCassNamedFlags] = {
    "GENERAL DELIVERY",                                     // 0
    "FIRM",                                                 // 1
    "HIGHRISE",                                             // 2
    "MILITARY",                                             // 3
    "PO BOX",                                               // 4
    "RURAL ROUTE",                                          // 5
    "STREET",                                               // 6
    "\n\tDEFAULT RANGE",                                    // 7
    "\n\tALTERNATE HIGHRISE",                               // 8
    "\n\tHIGHRISE LOCATION",                                // 9
    "\n\tFIRM LOCATION",                                    // 10
    "\n\tCITY CHANGE",                                      // 11
    "\n\tCITY NAME CHANGE",                                 // 12
    "\n\tIMPLIED CITY",                                     // 13
    "\n\tMATCHED TO NON-POSTAL CITY",                       // 14
    "\n\tNON-DEFAULT CITY",                                 // 15
    "\n\tZIPMOVE CITY",                                     // 16
    "\n\tINVALID ZIP OR STATE CHANGE",                      // 17
    "\n\tZIP CHANGE",                                       // 18
    "\n\tLACS FLAGGED",                                     // 19
    "\n\tZIP/STATE CONFLICT EXACT ZIP MATCH",               // 20
    "\n\tINPUT TOKEN SKIPPED",                              // 21
    "\n\tMISSING AMS-II TOKEN",                             // 22
    "\n\tMISSING CLUE(S)",                                  // 23
    "\n\tMISSING LAST LINE TOKEN(S)",                       // 24
    "\n\tMISSING NOISE",                                    // 25
    "\n\tMISSING NUMBER(S)",                                // 26
    "\n\tMISSING STANDARD ADDRESS ELEMENT(S)",              // 27
    "\n\tNOT DELIVERABLE",                                  // 28
    "\n\tEXTRANEOUS SECONDARY NUMBER",                      // 29
    "\n\tNUMBER MODIFIED",                                  // 30
    "\n\tALPHA ADD-ON",                                     // 31
    "\n\tSTREET ALIAS",                                     // 32
    "\n\tSHADOW DATA",                                      // 33
    "\n\tDERIVED PRIMARY NUMBER",                           // 34
    "\n\tORTHOGRAPHIC CHANGE",                              // 35
    "\n\tSUFFIX CHANGED",                                   // 36
    "\n\tSUFFIX UNUSED",                                    // 37
    "\n\tSUFFIX MISSING",                                   // 38
    "\n\tURBANIZATION CHANGE",                              // 39
    "\n\tUNIQUE ZIP",                                       // 40
    "\n\tSWAPPED RECIPIENT AND ADDRESS LINE ",              // 41
    "\n\tDUAL ADDRESS",                                     // 42
    "\n\tDELIVERY POINT ALTERNATE",                         // 43
    "\n\tDIRECTIONAL CHANGED",                              // 44
    "\n\tDIRECTIONAL SHIFT",                                // 45
    "\n\tDIRECTIONAL UNUSED",                               // 46
    "\n\tDIRECTIONAL MISSING",                              // 47
    "\n\tSuiteLINK CONVERSION",                             // 48
    "\n\tRDI RESIDENTIAL INDICATOR",                        // 49
    "\n\tDEL-LINE ABBREVIATION",                            // 50
    "\n\tLST-LINE ABBREVIATION",                            // 51
    "\n\tPREFERRED ALIAS",                                  // 52
    "\n\tUNIQUE-ZIP MATCH WITHOUT ZIP CORROBORATION",       // 53
    "\n\tFORCED ZIP+4 RETENTION",                           // 54
    "\n\tSTOP: STANDALONE \221BUZON\222 IN PUERTO RICO",    // 55
    "\n\nSTOP: NUMBER EDIT FLAGS \221A\222 AND \221M\222",  // 56
    "\n\tSTOP: UNIQUE-ZIP REQUIRES ZIP CODE SUPPORT",       // 57
    "\n\tSTOP: UNIQUE-ZIP DISALLOWS PO BOX ZIP CHANGE",     // 58
    "\n\tSTOP: RANGED ALIAS PROHIBITS FUZZY MATCH",         // 59
    "\n\tSTOP: MULTIPLE EXACT NAME INEXACT DIRECTIONAL",    // 60
    "\n\tSTOP: BOTH ZIP CODE AND CITY NAME CHANGED",        // 61
    "\n\tSTOP: OVERLAPPING RANGE WITH NON-DEL RECORD",      // 62
    "\n\tSTOP: EARLY WARNING SYSTEM MATCH",                 // 63
    "\n\tSTOP: BOTH SUFFIX AND DIRECTIONAL CHANGED",        // 64
};
