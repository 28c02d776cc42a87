// The engine library's client API: the exports that the front end calls.
//
// Conventions: numbers, flags and number outs by pointer (int32_t*); texts
// NUL-terminated. A returned text lives in the process-wide reply buffer
// (server/client_transport.h) or a constant, until the next call. One caller
// at a time; nothing here is locked. The connection mode of the PAINTER
// family and ZTDPVpainterD: kKeptConnectionMode (128) the kept connection,
// anything else a connection for the call.
#pragma once

#include <cstdint>

#include "common/export.h"

// ---- Server clients (client_exports.cc) ----
// Record-form request "<<MASK>>NAME\nADDRESS": on a new connection
// (AMSWin32Svc) or the kept one (AMSInetdSvc, AMSPersistentSvc). Return the
// reply; *length_out is its length or -1 (the reply then holds the error
// text). With the diagnostic flag the reply is cut at its own length and
// the words after it go to the calling thread's input tokens.
NUV_EXPORT char* AMSWin32Svc(const void* unused, const std::int32_t* mask, const char* address, const char* name,
                             std::int32_t* length_out);
NUV_EXPORT char* AMSInetdSvc(const void* unused, const std::int32_t* mask, const char* address, const char* name,
                             std::int32_t* length_out);
NUV_EXPORT char* AMSPersistentSvc(const void* unused, const std::int32_t* mask, const char* address, const char* name,
                                  std::int32_t* length_out);
// The request unchanged, on a new (Win32) or the kept (Inetd) connection.
NUV_EXPORT char* AMSWin32Cmd(const char* request);
NUV_EXPORT char* AMSInetdCmd(const char* request);
// "<cmd=pers>" on a new kept connection: 1 granted, 2 no persistent slots,
// 0 refused, -1 no exchange.
NUV_EXPORT std::int32_t AMSRqstPersistentSvc();
// "<cmd=done>" on the kept connection, which is closed and forgotten: 1
// "<done>", 0 another answer, -1 no exchange.
NUV_EXPORT std::int32_t AMStopPersistentSvc();
// A DPV check through the server's dpvd command; footnote_out holds
// kDpvFootnoteSize bytes. Returns "" or, on failure (logged), the reply.
NUV_EXPORT char* ZTDPVpainterD(const std::int32_t* mode, const char* t1, const char* t2, const std::int32_t* n3,
                               const char* t4, const char* t5, const char* t6, const char* t7, const char* t8,
                               const char* t9, const std::int32_t* n10, std::int32_t* result_out, char* footnote_out,
                               char* char_out1, char* char_out2);
NUV_EXPORT std::int32_t NUVService(const char* host, const char* port);
NUV_EXPORT std::int32_t NUVServices(const char* host, const char* port);
NUV_EXPORT std::int32_t AMSetBatch(std::int32_t* mask);
NUV_EXPORT std::int32_t AMSResetBatch(std::int32_t* mask);
NUV_EXPORT std::int32_t AMSetDiagnosticLog(std::int32_t* mask);
NUV_EXPORT std::int32_t AMSResetDiagnosticLog(std::int32_t* mask);
NUV_EXPORT std::int32_t AMSXlateSvcEnable(const char* list);
NUV_EXPORT char* AMSLocalHost(char* buffer);

// ---- Browse and SQL (painter_exports.cc) ----
// Browse: *status the reply's status field and the data returned, or
// *status -1 (logged) and the reply buffer with the error text returned.
NUV_EXPORT char* PAINTERStreetAlias(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                                    const std::int32_t* n3, const char* t1, const char* t2, const char* t3,
                                    const char* t4, const char* t5, std::int32_t* status);
NUV_EXPORT char* PAINTERStreet(const std::int32_t* mode, const std::int32_t* n0, const char* t1, const char* t2,
                               const char* t3, const char* t4, const char* t5, const char* t6, const std::int32_t* n1,
                               const std::int32_t* n2, const std::int32_t* n3, const std::int32_t* n4,
                               const std::int32_t* n5, const std::int32_t* n6, std::int32_t* status);
NUV_EXPORT char* PAINTERBuilding(const std::int32_t* mode, const std::int32_t* n0, const char* t1, const char* t2,
                                 const char* t3, const char* t4, const std::int32_t* n1, const std::int32_t* n2,
                                 const std::int32_t* n3, const std::int32_t* n4, const std::int32_t* n5,
                                 std::int32_t* status);
NUV_EXPORT char* PAINTERZp5(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            const std::int32_t* n3, const std::int32_t* n4, std::int32_t* status);
NUV_EXPORT char* PAINTERRHC(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            const std::int32_t* n3, std::int32_t* status);
NUV_EXPORT char* PAINTERCty(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            std::int32_t* status);
NUV_EXPORT char* PAINTERUrb(const std::int32_t* mode, const char* t, const std::int32_t* n1, const std::int32_t* n2,
                            const std::int32_t* n3, const std::int32_t* n4, const std::int32_t* n5,
                            std::int32_t* status);
NUV_EXPORT char* PAINTERHGRalt(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                               const std::int32_t* n3, std::int32_t* status);
NUV_EXPORT char* PAINTERHGRZipDetail(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                                     std::int32_t* status);
NUV_EXPORT char* PAINTERHGRCtyDetail(const std::int32_t* mode, const char* t, const char* c, const std::int32_t* n1,
                                     const std::int32_t* n2, std::int32_t* status);
NUV_EXPORT char* PAINTERZP4Ranges(const std::int32_t* mode, const std::int32_t* n1, const char* t1,
                                  const std::int32_t* n2, const char* t2, std::int32_t* status);
// state_out holds 3 bytes; "" returned.
NUV_EXPORT char* PAINTERZip2State(const std::int32_t* mode, const char* zip, std::int32_t* city_key_out,
                                  char* state_out);
// Text outs (address included) hold 129 bytes; "" returned, or the reply
// buffer when the exchange failed.
NUV_EXPORT char* PAINTERZP4Lookup(const std::int32_t* mode, const std::int32_t* n1, const std::int32_t* n2,
                                  const std::int32_t* n3, const char* t1, const char* t2, char* address,
                                  std::int32_t* out1, char* out2, char* out3, std::int32_t* out4, std::int32_t* out5,
                                  std::int32_t* result_out, char* out6);
// SQL exports (the server's psql command, which answers its own host only).
// Text outs hold 129 bytes; list_out 48 bytes.
NUV_EXPORT std::int32_t PAINTERAps2Str(const std::int32_t* mode, const std::int32_t* state_key,
                                       const std::int32_t* city_group, const std::int32_t* street_key, char* predir_out,
                                       char* name_out, char* suffix_out, char* postdir_out);
NUV_EXPORT std::int32_t PAINTERNonDefaultCty(const std::int32_t* mode, const std::int32_t* state_key,
                                             const std::int32_t* non_postal_key, char* name_out);
NUV_EXPORT std::int32_t PAINTERApz2Apc(const std::int32_t* mode, const std::int32_t* state_key,
                                       const std::int32_t* zip_key, std::int32_t* city_key_out);
NUV_EXPORT std::int32_t PAINTERCtyDetail(const std::int32_t* mode, const std::int32_t* state_key,
                                         const std::int32_t* city_key, std::int32_t* group_out,
                                         std::int32_t* several_out, std::int32_t* finance_out, char* list_out);
NUV_EXPORT const char* PAINTERHgrOn(const std::int32_t* mode, const std::int32_t* state_key,
                                    const std::int32_t* city_group, const std::int32_t* street_key, const char* low,
                                    const char* high, std::int32_t* status);
NUV_EXPORT std::int32_t PAINTERApcZipCount(const std::int32_t* mode, const std::int32_t* state_key,
                                           const std::int32_t* city_key);

// ---- Services (service_control.cc): exit status, or -1 ----
NUV_EXPORT std::int32_t SVCStart();
NUV_EXPORT std::int32_t SVCStop();
NUV_EXPORT std::int32_t NUVStart();
NUV_EXPORT std::int32_t NUVStop();
NUV_EXPORT std::int32_t PRJStart();
NUV_EXPORT std::int32_t PRJStop();

// ---- In process (inprocess_exports.cc) ----
NUV_EXPORT std::int32_t PainterIllegalCharacters(const char* text);
NUV_EXPORT std::int32_t NUVCheckNumber(const char* word);
NUV_EXPORT char* ZTDPVpainterC(const void*, const void*, const void*, const void*, const void*, const void*,
                               const void*, const void*, const void*, const void*, const void*,
                               std::int32_t* result_out);
// Address lines: line outs hold 128 bytes; AMSReduceLines' four outs too;
// ZP4RngLst's out 65,536 bytes.
NUV_EXPORT std::int32_t AMSSAuxCtrl(const std::int32_t* options);
NUV_EXPORT char* AMSLineLst(char* out, const char* city, const char* state, const char* zip, const char* zip4);
NUV_EXPORT char* AMSLineDel(char* out, const char* type, const char* primary, const char* predir, const char* name,
                            const char* suffix, const char* postdir, const char* designator, const char* unit,
                            const char* secondary);
NUV_EXPORT const char* AMSLineSet(const char* type, const char* urbanization, const char* alternate, const char* firm,
                                  const char* primary, const char* predir, const char* name, const char* suffix,
                                  const char* postdir, const char* designator, const char* unit,
                                  const char* secondary, const char* pmb, const char* state,
                                  const std::int32_t* input_lines, const std::int32_t* spacing);
NUV_EXPORT const char* AMSLineAux(const char* type, const char* urbanization, const char* alternate,
                                  const char* extra, const char* name, const char* state);
NUV_EXPORT std::int32_t AMSPmbAlternate(const char* type, const char* urbanization, const char* alternate,
                                        const char* extra, const char* name, const char* pmb, const char* state,
                                        const std::int32_t* lines);
NUV_EXPORT std::int32_t AMSReduceLines(const std::int32_t* max_lines, const char* name, const char* second_name,
                                       const char* r, const char* s, const char* d, char* out1, char* out2,
                                       char* out3, char* out4);
NUV_EXPORT std::int32_t ZP4RngLst(const char* low, const char* high, const char* addon_low, const char* addon_high,
                                  const char* parity_code, char* out);
NUV_EXPORT const char* AMSObservation(const std::int32_t* code);
NUV_EXPORT char* AMSLineOne();
NUV_EXPORT char* AMSLineTwo();
NUV_EXPORT char* AMSLineThree();
NUV_EXPORT char* AMSEditAddress(char* text, const std::int32_t* trim);
NUV_EXPORT char* AMSfu_dpc4pno(char* out, const char* number, const std::int32_t* flag);
NUV_EXPORT char* AMSfu_dpc4sno(char* out, const char* number, const std::int32_t* force, std::int32_t* rule);
NUV_EXPORT char* AMSfu_check_digit(const char* zip, const char* zip4, char* dp);
NUV_EXPORT const char* AMSuffixWord(const char* word);
NUV_EXPORT const char* AMSDirectionalWord(const char* word);
NUV_EXPORT const char* AMSXlate(const char* word, const std::int32_t* flags, char* kind, std::int32_t* length);
NUV_EXPORT std::int32_t AMSMap2StcList(const char* text);
NUV_EXPORT std::int32_t AMSApe2ApeStcList(const char* key_text, char* out);
NUV_EXPORT std::int32_t AMStc2ApeStcList(const char* text, char* out);
NUV_EXPORT std::int32_t AMSParseLast(const char* line, char* city, char* state, char* zip, char* zip4);
NUV_EXPORT std::int32_t ZTDPVinterfaceNOCODE(const char* text, const std::int32_t* length);
NUV_EXPORT char* ZTDPVDecode(char* footnote_out, const std::int32_t* result, const char* record_type,
                             const std::int32_t* flag, char* char_out1, char* char_out2);
NUV_EXPORT std::int32_t AMSInitLog(const char* path, const char* name);
NUV_EXPORT std::int32_t AMStatisticsStart();
NUV_EXPORT std::int32_t AMStatisticsStop();
NUV_EXPORT std::int32_t AMStatisticsReport();
NUV_EXPORT std::int32_t AMStatisticsOn();
NUV_EXPORT std::int32_t AMStatisticsOff();
NUV_EXPORT std::int32_t AMSTuneOn();
NUV_EXPORT std::int32_t AMSTuneOff();
