// tokenize_line: the record type, line roles and readings of the delivery
// lines.
#include <cstring>

#include "common/bounded_text.h"
#include "matching/delivery_parse.h"
#include "matching/engine_stages.h"
#include "matching/primary_name_count.h"
#include "matching/recipient_lines.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// The record type letter and the has-number flag.
void record_type(thread_record& r) {
  const delivery_forms& f = r.analysis.forms;
  delivery_parse& p = r.parse;
  char& type = r.analysis.record_type;
  if (f.form_bits != 0 && (f.form_bits & (KINDS_STREET | KINDS_STREET_BOX)) == 0) {
    type = TYPE_MIXED;
    p.has_number = 1;
    return;
  }
  const char* state = r.city_cz.state_code;
  if (same_text(state, "AA") || same_text(state, "AE") || same_text(state, "AP")) {
    type = TYPE_MILITARY;
    p.has_number = 1;
  } else if (f.gd_first >= 0) {
    type = TYPE_GD;
    p.has_number = 0;
  } else if (f.pobox_first >= 0) {
    type = TYPE_POBOX;
    p.has_number = 1;
    copy_cut(p.box_number, sizeof p.box_number, r.tokens[f.pobox_number].text);
  } else if (f.route_first >= 0) {
    type = TYPE_ROUTE;
    p.has_number = f.route_box_number >= 0 ? 1 : 0;
    if (f.route_box_number >= 0) {
      const char* box = r.tokens[f.route_box_number].text;
      copy_cut(p.box_number, sizeof p.box_number, box[0] == '#' ? box + 1 : box);
    }
  } else {
    type = TYPE_STREET;
    p.has_number = f.street_first >= 0 ? 1 : 0;
  }
}

int clamp_last(const thread_record& r, int last) {
  return last < r.analysis.delivery_last ? last : r.analysis.delivery_last;
}

// Puerto Rico: the work record and its city-key list for the urbanization search.
void puerto_rico_work_record(thread_record& r) {
  cityzip_copy(r.work_cz, r.lastline.city_found != 0 ? r.city_cz : r.zip_cz);
  char* list = r.parse.work_city_keys;
  const char* npc = r.work_cz.npc_city_key_list;
  if (r.work_cz.city_key != -1) {
    bounded_text keys(list, sizeof r.parse.work_city_keys);
    keys.appendf("%d", r.work_cz.city_key);
    if (npc[0] != '\0') {
      keys.push(',');
      keys.append(npc);
    }
  } else {
    // Without a city key the non-postal list alone, after any list already there.
    char before[sizeof r.parse.work_city_keys];
    std::memcpy(before, list, sizeof before);
    bounded_text keys(list, sizeof r.parse.work_city_keys);
    if (before[0] != '\0') {
      keys.append(before);
      keys.push(',');
    }
    keys.append(npc);
  }
}

// A number written after the street name of a line that the data know as
// no building or firm name ("BROADWAY 1250", "6TH AVE 820") is the line's
// primary number: the analysis took it for a word of the name (it follows
// a name word or a suffix), which kept the key search from finding the
// street without it and the token usage from taking it as the primary.
// Decision: outside Puerto Rico only, where a number after the name is
// read with its number marker and urbanization rules instead.
void number_after_as_primary(thread_record& r, const street_reading& s) {
  if (r.common.puerto_rico != 0 || s.number_first < 0) return;
  for (int t = s.number_first; t <= s.number_last && t < r.analysis.token_count; ++t) {
    input_token& tok = r.tokens[t];
    if (tok.kind <= 0) continue;
    tok.name_number = 0;
    tok.name_word = 0;
    tok.key_priority = -1;
    tok.word_key = 0;
    token_list_remove(r.analysis.lists.name_word, t);
  }
}

// Reads token line i as a street line, with units at its end when it has
// them.
void read_line(thread_record& r, int i) {
  token_line& line = r.lines.lines[i];
  delivery_parse& p = r.parse;
  const int first = line.first;
  const int last = clamp_last(r, line.last);
  if (first < 0 || first > last || p.street_count >= MAX_READINGS || p.unit_count >= MAX_READINGS) return;
  unit_reading& units = p.unit_readings[p.unit_count];
  street_reading& street = p.street_readings[p.street_count];
  int used = 0;
  if (unit_parse(r, units, first, last, &used) > 0) {
    if (used == last - first + 1) {
      line.role = ROLE_UNIT;
      line.reading = ++p.unit_count;
      return;
    }
    const bool street_ok = street_parse(r, street, first, last - used) != 0;
    const bool pr_hash_unit = r.common.puerto_rico != 0 && street_ok && street.number_after != 0 &&
                              units.designator[0] >= 0 && r.tokens[units.designator[0]].text[0] == '#';
    if (street_ok && !pr_hash_unit) {
      ++p.unit_count;
      line.role = ROLE_STREET;
      line.reading = ++p.street_count;
      return;
    }
    // The units are given up so that the whole line reads as a street.
    if (street_parse(r, street, first, last) != 0) {
      street.unit_dropped = 1;
      line.role = ROLE_STREET;
      line.reading = ++p.street_count;
    }
    return;
  }
  if (street_parse(r, street, first, last) != 0) {
    line.role = ROLE_STREET;
    line.reading = ++p.street_count;
  }
}

}  // namespace

void tokenize_line(thread_record& r) {
  delivery_parse& p = r.parse;
  line_table& lines = r.lines;
  const engine_stages stages = installed_engine_stages();
  p.chosen_street = street_reading{};
  const int lastline_line = lines.lastline_line;
  for (int i = lastline_line; i >= 0 && i < lines.line_count; ++i) lines.lines[i].role = ROLE_LAST_LINE;
  (void)mark_recipient_lines(r);

  const std::uint8_t bits = r.analysis.forms.form_bits;
  record_type(r);

  const int before_last = lastline_line >= 0 ? lastline_line : lines.line_count;
  if (r.analysis.record_type == TYPE_STREET || (bits & KINDS_STREET) != 0) {
    for (std::uint8_t role : {ROLE_NONE, ROLE_STREET, ROLE_UNIT, ROLE_LAST_LINE, ROLE_URBANIZATION}) {
      for (int i = 0; i < lines.line_count; ++i) {
        const token_line& line = lines.lines[i];
        if (line.role == role && line.first >= 0 && line.first <= r.analysis.delivery_last) {
          key_priorities(r, i, line.first, clamp_last(r, line.last));
        }
      }
    }
    if (r.common.puerto_rico != 0) {
      puerto_rico_work_record(r);
      const int urbanization = stages.urbanization_line != nullptr ? stages.urbanization_line(r) : -1;
      if (urbanization >= 0 && urbanization < lines.line_count) lines.lines[urbanization].role = ROLE_URBANIZATION;
    }
    if (bits == 0 || bits == (KINDS_STREET | KINDS_STREET_BOX)) {
      for (int i = before_last - 1; i >= 0; --i) {
        if (lines.lines[i].role == ROLE_NONE) read_line(r, i);
      }
    }
    if (r.common.puerto_rico != 0) {
      for (int i = 0; i < before_last; ++i) {
        token_line& line = lines.lines[i];
        if (line.role == ROLE_NONE && pr_urbanization_words(r, line.first, line.last) != 0) {
          line.role = ROLE_URBANIZATION;
        }
      }
    }
    if (p.street_count == 1 && p.unit_count <= 1) {
      p.single_reading = 1;
      p.chosen_street = p.street_readings[0];
      p.chosen_saved = p.street_readings[0];
      if (p.unit_count == 1) p.unit_saved[0] = p.unit_saved[1] = p.unit_readings[0];
      p.alt_reason = static_cast<std::int8_t>(street_alternate(r));
    }
  }

  for (int i = lines.line_count - 1; i >= 0; --i) {
    token_line& line = lines.lines[i];
    if (line.role == ROLE_NONE || line.role == ROLE_RECIPIENT) {
      // A first line is asked whether it names a street, a recipient too.
      if (i == 0) {
        (void)token_line_status(r, i);
      } else if (line.role == ROLE_NONE && lines.lines[i - 1].role == ROLE_STREET) {
        line.role = ROLE_AFTER_STREET;
      }
    } else if (line.role == ROLE_STREET && line.reading >= 1) {
      const street_reading& s = p.street_readings[line.reading - 1];
      if (s.number_after != 0 || s.number_joined != 0) {
        if (token_line_status(r, i) < 1 && s.number_after != 0) number_after_as_primary(r, s);
      }
    }
  }
}
