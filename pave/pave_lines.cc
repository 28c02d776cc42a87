/*
 * Maps a group level to its package word and count column, and formats a placement as one line.
 * The functions keep no state and do not call each other; word and column reach the line through
 * the placement.
 */
#include "pave/pave_lines.h"

namespace pave {

std::optional<level_line> automation_line(int level, bool small) {
  switch (level) {
    case LEVEL_AUTO_5DG: return level_line{"5DG", kColumnFiveDigit};
    case LEVEL_AUTO_5DGS: return level_line{"5DGS", kColumnFiveDigit};
    case LEVEL_AUTO_3DG: return level_line{"3DG", small ? kColumnAdc : kColumnThreeDigit};
    case LEVEL_AUTO_3DGS: return level_line{"3DGS", small ? kColumnAdc : kColumnThreeDigit};
    case LEVEL_AUTO_AADC: return level_line{"AADC", kColumnAdc};
    case LEVEL_AUTO_ADC: return level_line{"ADC", kColumnAdc};
    case LEVEL_AUTO_OMX: return level_line{"OMX", kColumnMixed};
    case LEVEL_AUTO_MAAD: return level_line{"MAAD", kColumnMixed};
    case LEVEL_AUTO_MADC: return level_line{"MADC", kColumnMixed};
    default: return std::nullopt;
  }
}

std::string placement_text(mail_class cls, mail_shape shape, const placement& p) {
  const bool periodicals = cls == kClassPeriodicals || cls == kClassPeriodicalsNews;
  const bool first_class = cls == kClassFirstClass;
  std::string line = std::to_string(p.number) + '\t' + p.container + '\t' + p.word;
  // Empty texts still get their TAB, so the later fields keep their positions.
  const int texts = shape == kShapeFlat || first_class ? 3 : 2;
  for (int i = 0; i < texts; ++i) line += '\t' + p.texts[i];
  if (periodicals) line += '\t' + p.zone;
  // Each column writes a TAB, but only the placement's own column a number. For First-Class, 40
  // pieces in kColumnThreeDigit give an empty field, 40 and two empty fields.
  for (int c = first_class ? kColumnFiveDigit : kColumnLargeRoute; c <= kColumnMixed; ++c) {
    line += '\t';
    if (c == p.column) line += std::to_string(p.pieces);
  }
  line += '\t' + std::to_string(p.running_total);
  if (!periodicals) line += p.scf ? "\tS" : "\t ";
  return line + '\n';
}

}  // namespace pave
