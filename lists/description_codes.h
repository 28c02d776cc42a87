// Result codes of the description parser (0 is success). -1 to -30 are the
// parser's own; -31 to -36 refuse descriptions that do not fit the record.
#pragma once

enum desc_code : int {
  kDescOk = 0,
  kDescBadLine = -1,  // not enough fields, not an integer, duplicate comment
  kDescEndMissing = -2,
  kDescBadRecordLength = -3,
  kDescSkippedColumn = -4,
  kDescInvalidFormat = -5,
  kDescUnknownType = -6,
  kDescInvalidOverlay = -7,
  kDescDupUser = -8,
  kDescDupDpv = -9,
  kDescDupLacs = -10,
  kDescDupPave = -11,
  kDescDupOverlaidGeneral = -12,
  kDescDupGeneral = -13,
  kDescDupOverlaidInput = -14,
  kDescDupInput = -15,
  kDescDupOverlaidFirm = -16,
  kDescDupCass = -17,
  kDescEndNotFixed = -18,
  kDescSkipNotDelimited = -19,
  kDescStateLength = -20,
  kDescZipLength = -21,
  kDescZip4Length = -22,
  kDescRouteLength = -23,
  kDescDeliveryPointLength = -24,
  kDescCheckDigitLength = -25,
  kDescBarcodeLength = -26,
  kDescMixedLastLine = -27,
  kDescMixedOverlayLastLine = -28,
  kDescMixedDeliveryLine = -29,
  kDescMixedOverlayDeliveryLine = -30,
  // Descriptions the record has no room for.
  kDescTextTooLong = -31,     // more than 4,099 characters
  kDescTooManyLines = -32,    // more than 256 lines
  kDescTooManyFlags = -33,    // a 33rd user flag
  kDescTooManyUdfs = -34,     // a 65th user-defined field
  kDescPaveOutOfRange = -35,  // a PAVE id outside 326 to 357
  kDescBeyondRecord = -36,    // a fixed field ending past byte 4,096
};
