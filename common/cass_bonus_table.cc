// CASS_BONUSES names and points, one row per bit 0 to 15 in bit order.
// Columns: printed text (a line feed and a TAB before each name), points
// the text shows (the first value where it shows two, e.g. 5 of
// "5 / 15 ALT HIGHRISE"). Scoring decides the points it charges.
#include "common/cass_log_tables.h"

const cass_bit_name kCassBonusTable[kCassBonusBits] = {
    {"\n\tHIGHRISE ALTERNATE UPGRADE BONUS (5)", 5},                // 0
    {"\n\tHIGHRISE UPGRADE BONUS (5)", 5},                          // 1
    {"\n\tFIRM ALTERNATE UPGRADE BONUS (2)", 2},                    // 2
    {"\n\tFIRM MATCH BONUS (10)", 10},                              // 3
    {"\n\tFIRM UNIT TYPE CORROBORATION BONUS (5)", 5},              // 4
    {"\n\tFIRM UPGRADE BONUS (5)", 5},                              // 5
    {"\n\tNON-DEFAULT LAST LINE CITY NAME MATCH BONUS (3)", 3},     // 6
    {"\n\tNULL URBANIZATION CORROBORATION BONUS (5)", 5},           // 7
    {"\n\tURBANIZATION CORROBORATION (INEXACT PNO) BONUS (0)", 0},  // 8
    {"\n\tURBANIZATION CORROBORATION BONUS (5)", 5},                // 9
    {"\n\tUNIT TYPE CORROBORATION BONUS (5)", 5},                   // 10
    {"\n\tVALID UNIQUE ZIP BONUS (5)", 5},                          // 11
    {"\n\tVALID UNIQUE ZIP+4 BONUS (10)", 10},                      // 12
    {"\n\tPERFECT ADDRESS BONUS (5)", 5},                           // 13
    {"\n\tVISIBLY PERFECT BONUS (0)", 0},                           // 14
    {"\n\tUNIQUE ZIP TABLE TECHNIQUE BONUS (10)", 10},              // 15
};
