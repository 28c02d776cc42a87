/*
 * Builds the selects behind the building, street, street alias and urbanization listings. Each
 * builder leaves its final select as the thread's current statement and returns kBrowseReady, or
 * returns another code, in most cases with a message in the reply. Buildings and streets are
 * narrowed to an area first; a name is then tried as written and, if nothing matches, by sound,
 * while a clue goes to the engine's key search instead. Helper selects run on the way and use the
 * same thread state, so the listing has to be finished last.
 */
#include "refdata/browse_query.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/log.h"
#include "common/meta_key.h"
#include "common/pr_prefix.h"
#include "common/simset.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_scorers.h"
#include "refdata/lookup_sql.h"
#include "refdata/reply_text.h"
#include "refdata/street_lookups.h"

namespace {

constexpr const char* kWhere = "fx()";
// A key list that a statement can hold.
constexpr std::size_t kListSize = 4096;
// The key list of a similar-name set or of the key search: 500 keys and more.
constexpr std::size_t kNameKeysSize = 8192;
constexpr std::size_t kStreetNameMax = 63;
constexpr std::size_t kUrbanizationNameMax = 32;

constexpr const char* kNoBuildings = "Error: No Buildings Match";
constexpr const char* kNoStreets = "Error: No Streets Match";

// The code is handed back so that a builder can write its message and return in one statement;
// whether the message fitted is ignored.
int say(reply_text& reply, int code, const char* message) {
  (void)reply.add(message);
  return code;
}

// An empty name counts as well, since both lengths are 0. "%_" gives 2 and 2, "A%" gives 0 and 2.
bool only_wildcards(const char* name) { return std::strspn(name, "_%") == std::strlen(name); }

// The ZIP keys of the area of ZIP key -1: those of the city key (negative
// group) or of the group. Returns their number, or -1.
int area_zips(int state, int group, int city_key, char (&out)[kListSize]) {
  // Every failure below leaves an empty list. An area without ZIPs also has one but returns 0, so
  // callers must test the result and not the text.
  out[0] = '\0';
  sql_statement s;
  if (group < 0) {
    s.addf("SELECT apz FROM zp5_%d WHERE apc=%d", state, city_key);
  } else {
    s.addf("SELECT apz FROM zp5_%d zp5 JOIN cty_%d cty ON zp5.apc=cty.apc WHERE cty.apg=%d", state, state, group);
  }
  int n = 0;
  const char* list = sql_fetch_list(s, kWhere, &n);
  if (n < 0) return kBrowseFailed;
  // The list must fit whole with its terminator: 4095 characters pass, 4096 fail. A shortened list
  // would silently lose ZIPs or end in part of a key.
  if (std::strlen(list) >= sizeof out) {
    sql_log(kBrowseFailed, kWhere, "statement too long");
    return kBrowseFailed;
  }
  copy_text(out, sizeof out, list);
  return n;
}

// What the sound step found.
struct sound_keys {
  int outcome = 0;       // 0 keys listed; kBrowseNoMatch; kBrowseFailed; kBrowseTooMany
  int count = 0;         // keys listed, or the too-many number
  bool at_load = false;  // the too-many number is the rows accepted by the first load
};

// The name keys of the names whose sx1, then sx2, matches the codes of
// `name` and that are spelt like it: build(s, column) writes the select of
// (name, name key) of the column's matches.
template <typename Build>
sound_keys names_by_sound(Build build, uint32_t c1, uint32_t c2, const char* name, int most, char* keys,
                          std::size_t size) {
  sound_keys out;
  char sx[kSxClauseSize];
  sx_clause(c1, c2, sx);
  // Stays 0 until a select has given rows, so sx2 makes the first load when sx1 found nothing.
  int loaded_rows = 0;
  for (const char* column : {"sx1", "sx2"}) {
    sql_statement s;
    build(s, column);
    // The clause continues the column name, so build must end its text with the bare column.
    s.add(sx);
    int n = 0;
    char* rows = sql_fetch(s, kWhere, &n, nullptr, 0);
    if (n < 0) {
      simset_free();
      out.outcome = kBrowseFailed;
      return out;
    }
    if (n == 0) continue;
    const int accepted = simset_load(loaded_rows == 0 ? 1 : 0, SIMSET_STREET, rows, name, n);
    if (accepted < 0) {
      // The set lives outside this function, so the early exits have to release it themselves.
      simset_free();
      out.outcome = kBrowseFailed;
      return out;
    }
    // Only the first load is checked here. What the second one adds is caught below, where the
    // listed keys are compared with the same limit.
    if (loaded_rows == 0 && accepted > most) {
      simset_free();
      out.outcome = kBrowseTooMany;
      out.count = accepted;
      out.at_load = true;
      return out;
    }
    loaded_rows += n;
  }
  const int listed = simset_id_list(keys, size);
  if (listed < 0) {
    sql_log(kBrowseFailed, kWhere, "simset_id_list()");
    out.outcome = kBrowseFailed;
  } else if (listed == 0) {
    out.outcome = kBrowseNoMatch;
  } else if (listed > most) {
    out.outcome = kBrowseTooMany;
    out.count = listed;
  } else {
    out.count = listed;
  }
  return out;
}

// The name keys of the engine's key search for `word`, where_clause being
// the area's condition ending in "AND". Returns their number, or -1.
int names_by_clue(bool pr, int state, const char* word, const char* where_clause, bool building, char* keys,
                  std::size_t size) {
  const painter_analyzer analyze = painter_analysis_hook(kWhere);
  if (analyze == nullptr) return kBrowseFailed;
  // The area is copied out: the key search builds its own statements.
  char where[kListSize + 64];
  // where_clause usually points at the thread's current statement, which the search's own
  // statements would overwrite while it is still being read.
  copy_text(where, sizeof where, where_clause);
  const int n = analyze(pr, state, word, keys, size, where, building);
  if (n < 0) {
    NUVLogErr(n, kWhere, where, "PainterAnalysis()");
    return kBrowseFailed;
  }
  return n;
}

// The statement's readiness as a builder's result: an empty key list
// matches nothing.
int ready(sql_statement& s, reply_text& reply, const char* no_match) {
  // kSqlNothing is an ordinary no-match with a message. Any other state but ready is a failure and
  // leaves the reply without text.
  switch (s.finish(kWhere)) {
    case kSqlReady:
      return kBrowseReady;
    case kSqlNothing:
      return say(reply, kBrowseNoMatch, no_match);
    default:
      return kBrowseFailed;
  }
}

}  // namespace

// Takes the first path that applies: key search for a clue, then the name as written, then its
// sound, and the whole area when there is no name. Every path uses the same area, unit and
// secondary conditions.
int pbld_query(reply_text& reply, bool pr, const char* street_keys, const char* name_in, const char* unit,
               const char* secondary, bool clue, int state_key, int group, int zip_key, int city_key) {
  const char* name = name_in != nullptr ? name_in : "";
  const bool by_keys = street_keys != nullptr && street_keys[0] != '\0';
  // A name of wildcards alone is treated as no name, so "%" lists the whole area.
  const bool named = !only_wildcards(name);
  if (!clue && !named && zip_key == -1 && !by_keys) {
    return say(reply, kBrowseNoClue, "There is no name clue nor zip. Clue and/or zip required.");
  }
  auto too_many = [&](int n) {
    (void)reply.addf("Error: Too Many Buildings %d - maximum %d", n, kMostBuildings);
    return kBrowseTooMany;
  };
  char zips[kListSize] = {};
  // The ZIP list is fetched only where area() will use it; street keys or a ZIP key make it
  // needless.
  if (!by_keys && zip_key == -1 && area_zips(state_key, group, city_key, zips) < 0) return kBrowseFailed;

  auto area = [&](sql_statement& s) {
    if (by_keys) {
      // Street keys take precedence over the ZIP key. The group may come in negative here, so -12
      // and 12 both select group 12.
      s.addf("hgr.apg=%d AND ", std::abs(group)).key_condition("hgr.aps", street_keys);
    } else if (zip_key == -1) {
      s.key_condition("hgr.apz", zips);
    } else {
      s.addf("hgr.apz=%d", zip_key);
    }
    if (unit != nullptr && unit[0] != '\0') s.add(" AND uty.uty=").literal(unit);
    if (secondary != nullptr && secondary[0] != '\0') {
      s.add(" AND hgr.sno=").literal(secondary);
    } else {
      // Without a wanted secondary number, rows whose sno is empty or NULL are still left out.
      s.add(" AND hgr.sno>''");
    }
  };
  auto source = [&](sql_statement& s, const char* columns) {
    // The outer joins keep buildings that have no name, unit type or firm. A condition on pnm.nam
    // then drops the unnamed ones, as NULL matches nothing.
    s.addf(
        "SELECT %s FROM hgr_%d hgr LEFT OUTER JOIN pnm ON hgr.pnm=pnm.pnm LEFT OUTER JOIN uty ON uty.apk=hgr.uty "
        "JOIN zp5_%d zp5 ON zp5.apz=hgr.apz LEFT OUTER JOIN fnm_%d fnm ON fnm.fnm=hgr.fnm WHERE ",
        columns, state_key, state_key, state_key);
    area(s);
  };
  constexpr const char* kColumns =
      "DISTINCT hgr.aps,hgr.apz,hgr.sno,hgr.rng,uty.uty,pnm.nam,hgr.svc,zp5.zp5,hgr.fnm,hgr.def,fnm.nam";
  // count and statement take the same condition, so the limit is tested on the rows to be listed.
  // count(*) works before DISTINCT and can be higher than the number of lines shown.
  auto count = [&](auto condition) {
    sql_statement s;
    source(s, "count(*)");
    condition(s);
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) sql_log(kBrowseFailed, kWhere, "CountAMSII()");
    return n;
  };
  auto statement = [&](auto condition) {
    sql_statement s;
    source(s, kColumns);
    condition(s);
    return ready(s, reply, kNoBuildings);
  };

  char keys[kNameKeysSize];
  if (clue) {
    {
      // This text is never run. Finishing it puts the area into the thread's current statement,
      // from where it is passed to the key search, which adds its own condition after the closing
      // AND.
      sql_statement s;
      s.add("WHERE ");
      area(s);
      s.add(" AND");
      if (s.finish(kWhere) == kSqlRefused) return kBrowseFailed;
    }
    const int n = names_by_clue(pr, state_key, name, thread_amsii_context().statement, true, keys, sizeof keys);
    if (n < 0) return kBrowseFailed;
    if (n == 0) return say(reply, kBrowseNoMatch, kNoBuildings);
    // n is the number of name keys here, not of buildings; a name shared by several buildings
    // counts once.
    if (n > kMostBuildings) return too_many(n);
    return statement([&](sql_statement& s) { s.add(" AND ").key_condition("hgr.pnm", keys); });
  }

  if (named) {
    auto by_name = [&](sql_statement& s) { s.add(" AND ").name_condition("pnm.nam", name); };
    const int n = count(by_name);
    if (n < 0) return kBrowseFailed;
    if (n > kMostBuildings) return too_many(n);
    // Only a name without any direct match goes on to the sound step.
    if (n > 0) return statement(by_name);
    // For Puerto Rico the street prefix is skipped before coding: a length of 6 turns "CALLE LUNA"
    // into "LUNA". The value -1 leaves no name to search for.
    const int prefix = pr ? pr_street_prefix_len(name) : 0;
    if (prefix == -1) return say(reply, kBrowseNoMatch, kNoBuildings);
    const char* rest = prefix > 0 ? name + prefix : name;
    uint32_t c1 = 0, c2 = 0;
    meta_word_key(rest, &c1, &c2);
    // Without a first code there is nothing to compare with sx1 and sx2.
    if (c1 == 0) return say(reply, kBrowseNoMatch, kNoBuildings);
    const sound_keys found = names_by_sound(
        [&](sql_statement& s, const char* column) {
          source(s, "DISTINCT pnm.nam,pnm.pnm");
          s.addf(" AND hgr.%s", column);
        },
        c1, c2, rest, kMostBuildings, keys, sizeof keys);
    if (found.outcome == kBrowseFailed) return kBrowseFailed;
    if (found.outcome == kBrowseNoMatch) return say(reply, kBrowseNoMatch, kNoBuildings);
    if (found.outcome == kBrowseTooMany) return too_many(found.count);
    return statement([&](sql_statement& s) { s.add(" AND ").key_condition("hgr.pnm", keys); });
  }

  auto whole_area = [](sql_statement&) {};
  // This point is reached only with a ZIP key or street keys, because the test at the top turned
  // away a request with neither.
  const int n = count(whole_area);
  if (n < 0) return kBrowseFailed;
  if (n == 0) return say(reply, kBrowseNoMatch, kNoBuildings);
  if (n > kMostBuildings) return too_many(n);
  return statement(whole_area);
}

// Works like pbld_query, with directionals, suffix and urbanization as further conditions. Street
// keys skip those conditions, the name and the limit.
int pstr_query(reply_text& reply, bool pr, const char* street_keys, const char* name_in, const char* predir,
               const char* postdir, const char* suffix, const char* urbanization, bool clue, int state_key, int group,
               int zip_key, int city_key, int urbanization_key) {
  const char* given = name_in != nullptr ? name_in : "";
  // Longer names than the data's are refused as matching nothing.
  if (std::strlen(given) > kStreetNameMax) return say(reply, kBrowseNoMatch, kNoStreets);
  char name[kStreetNameMax + 1];
  copy_text(name, sizeof name, given);
  // One trailing dot is dropped before the name is used, so "MAIN." is searched as "MAIN" and "."
  // alone becomes an empty name.
  if (const std::size_t n = std::strlen(name); n > 0 && name[n - 1] == '.') name[n - 1] = '\0';
  const bool by_keys = street_keys != nullptr && street_keys[0] != '\0';

  char zips[kListSize] = {};
  // The ZIP list is needed even with street keys, because source() always writes the ZIP
  // condition.
  if (zip_key == -1 && area_zips(state_key, group, city_key, zips) < 0) return kBrowseFailed;
  auto zip_area = [&](sql_statement& s, const char* column) {
    if (zip_key == -1) {
      s.key_condition(column, zips);
    } else {
      s.addf("%s=%d", column, zip_key);
    }
  };
  auto source = [&](sql_statement& s, const char* columns) {
    s.addf(
        "SELECT %s FROM str_%d str JOIN pnm ON str.pnm=pnm.pnm LEFT OUTER JOIN sfx ON sfx.apk=str.sfx "
        "JOIN zp5_%d zp5 ON zp5.apz=str.apz WHERE ",
        columns, state_key, state_key);
    zip_area(s, "str.apz");
  };
  constexpr const char* kColumns =
      "DISTINCT str.aps,str.apz,str.rng,sfx.sfx,str.sdr,str.apu,pnm.nam,IF(str.svc&2,'X',' '),"
      "IF(str.svc&4,'X',' '),IF(str.svc&8,'X',' '),zp5.zp5";
  if (by_keys) {
    sql_statement s;
    source(s, kColumns);
    s.add(" AND ").key_condition("str.aps", street_keys);
    return ready(s, reply, kNoStreets);
  }

  // The restrictions: urbanization (Puerto Rico), directionals, suffix.
  char urbanizations[kListSize] = {};
  // The urbanization name is looked up only for Puerto Rico and only without a key, which would be
  // the more exact condition.
  bool by_urbanizations = false;
  if (pr && urbanization_key < 0 && urbanization != nullptr && urbanization[0] != '\0') {
    std::string_view urb(urbanization);
    const bool ends_with = urb.back() == '.';
    // The dot is only a mark and must not become part of the LIKE text.
    if (ends_with) urb.remove_suffix(1);
    sql_statement s;
    s.add("SELECT DISTINCT apu FROM urb JOIN unm ON urb.unm=unm.unm WHERE ");
    zip_area(s, "urb.apz");
    s.add(" AND unm.nam LIKE ").like_text(urb, true, !ends_with);
    int n = 0;
    const char* list = sql_fetch_list(s, kWhere, &n);
    if (n < 0) return kBrowseFailed;
    copy_text(urbanizations, sizeof urbanizations, list);
    // If no urbanization matches, the condition is dropped and the streets of the whole area stay
    // in play, instead of the search ending without a match.
    by_urbanizations = n > 0;
  }
  int suffix_key = -1;
  if (suffix != nullptr && suffix[0] != '\0' && suffix_condition_key(suffix, &suffix_key) < 0) return kBrowseFailed;
  const int sdr = directional_byte(predir, postdir);
  // Follows the WHERE of source() or of the clue text, so each part brings its own leading AND.
  // Negative values mean not asked for; 0 is a real value for all three keys.
  auto restricted = [&](sql_statement& s) {
    if (pr && urbanization_key >= 0) s.addf(" AND str.apu=%d", urbanization_key);
    if (by_urbanizations) s.add(" AND ").key_condition("str.apu", urbanizations);
    if (sdr >= 0) s.addf(" AND str.sdr=%d", sdr);
    if (suffix_key >= 0) s.addf(" AND str.sfx=%d", suffix_key);
  };
  auto count = [&](auto condition) {
    sql_statement s;
    source(s, "count(*)");
    restricted(s);
    condition(s);
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) sql_log(kBrowseFailed, kWhere, "CountAMSII()");
    return n;
  };
  auto statement = [&](auto condition) {
    sql_statement s;
    source(s, kColumns);
    restricted(s);
    condition(s);
    return ready(s, reply, kNoStreets);
  };
  auto too_many = [&](const char* format, int n) {
    (void)reply.addf(format, n, kMostStreets);
    return kBrowseTooMany;
  };
  auto by_name_keys = [&](const char* keys) {
    return statement([keys](sql_statement& s) { s.add(" AND ").key_condition("str.pnm", keys); });
  };

  char keys[kNameKeysSize];
  if (clue) {
    {
      // As for buildings, this is finished only to hand the area to the key search, here with the
      // restrictions included.
      sql_statement s;
      s.add("WHERE ");
      zip_area(s, "str.apz");
      restricted(s);
      s.add(" AND");
      if (s.finish(kWhere) == kSqlRefused) return kBrowseFailed;
    }
    const int n = names_by_clue(pr, state_key, name, thread_amsii_context().statement, false, keys, sizeof keys);
    if (n < 0) return kBrowseFailed;
    if (n > kMostStreets) return too_many("Error: Too Many Streets (%d) - maximum %d", n);
    if (n == 0) return say(reply, kBrowseNoMatch, kNoStreets);
    return by_name_keys(keys);
  }

  // Without a name a ZIP key is required, since a city or group alone is not listed whole. A count
  // of 0 gets no answer here and goes on to the name steps.
  if (name[0] == '\0') {
    if (zip_key == -1) return say(reply, kBrowseNoClue, "No street name clue nor Zip-code.");
    auto whole_area = [](sql_statement&) {};
    const int n = count(whole_area);
    if (n < 0) return kBrowseFailed;
    if (n > kMostStreets) return too_many("ERROR: Too Many Streets %d - maximum %d", n);
    if (n > 0) return statement(whole_area);
  }
  auto by_name = [&](sql_statement& s) { s.add(" AND ").name_condition("pnm.nam", name); };
  const int n = count(by_name);
  if (n < 0) return kBrowseFailed;
  if (n > kMostStreets) return too_many("ERROR: Too Many Streets %d - maximum %d", n);
  if (n > 0) return statement(by_name);

  const int prefix = pr ? pr_street_prefix_len(name) : 0;
  if (prefix == -1) return say(reply, kBrowseNoMatch, "Error: Puerto Rico Prefix Only Not Allowed)");
  const char* rest = prefix > 0 ? name + prefix : name;
  uint32_t c1 = 0, c2 = 0;
  meta_word_key(rest, &c1, &c2);
  if (c1 == 0) return say(reply, kBrowseNoMatch, kNoStreets);
  // The restrictions apply to the sound select too, so names found only on excluded streets do not
  // use up the limit.
  const sound_keys found = names_by_sound(
      [&](sql_statement& s, const char* column) {
        source(s, "DISTINCT pnm.nam,pnm.pnm");
        restricted(s);
        s.addf(" AND str.%s", column);
      },
      c1, c2, rest, kMostStreets, keys, sizeof keys);
  if (found.outcome == kBrowseFailed) return kBrowseFailed;
  if (found.outcome == kBrowseNoMatch) return say(reply, kBrowseNoMatch, kNoStreets);
  if (found.outcome == kBrowseTooMany) {
    // The wording depends on what was counted: rows accepted by the first load, or name keys in
    // the finished list.
    return too_many(
        found.at_load ? "ERROR: Too Many Streets (%d) - maximum %d" : "Error: Too Many Streets %d - maximum %d",
        found.count);
  }
  return by_name_keys(keys);
}

// Lists aliases by ZIP number or by city. zip_key only tells whether zip_text is to be read; its
// value never enters the select.
int pals_query(reply_text& reply, int state_key, int city_key, int zip_key, const char* zip_text, const char* predir,
               const char* alias_name, const char* suffix, const char* postdir) {
  constexpr const char* kNoAliases = "Error: No Street Alias Matches";
  int zip = -1;
  if (zip_key != -1) {
    const std::string_view text = zip_text != nullptr ? zip_text : "";
    // Exactly one number is accepted: "10001" passes, "10001,10002" is answered as no match. atoi
    // would otherwise quietly take the first and ignore the rest.
    if (!sql_is_key_list(text) || text.find(',') != std::string_view::npos) {
      return say(reply, kBrowseNoMatch, kNoAliases);
    }
    zip = std::atoi(zip_text);
  }
  int suffix_key = -1;
  if (suffix != nullptr && suffix[0] != '\0' && suffix_condition_key(suffix, &suffix_key) < 0) return kBrowseFailed;
  const int adr = directional_byte(predir, postdir);
  const char* name = alias_name != nullptr ? alias_name : "";
  auto build = [&](sql_statement& s, const char* columns) {
    // Names and suffixes are joined twice: a and asx for the alias, b and bsx for the street it
    // stands for. Aliases of type E are left out.
    s.addf(
        "SELECT %s FROM zp5_%d zp5 JOIN als_%d als ON als.apz=zp5.apz JOIN pnm a ON a.pnm=als.anm "
        "JOIN pnm b ON b.pnm=als.pnm LEFT OUTER JOIN sfx asx ON asx.apk=als.asf "
        "LEFT OUTER JOIN sfx bsx ON bsx.apk=als.sfx WHERE als.typ<>'E' AND ",
        columns, state_key, state_key);
    if (zip == -1) {
      s.addf("zp5.apc=%d", city_key);
    } else {
      s.addf("zp5.zp5=%d", zip);
    }
    if (name[0] != '\0') s.add(" AND ").name_condition("a.nam", name);
    if (suffix_key >= 0) s.addf(" AND als.asf=%d", suffix_key);
    // The alias must have all the bits asked for but may have more: 1 matches 1 and 3, not 2.
    // Street directionals in pstr_query must be equal instead.
    if (adr >= 0) s.addf(" AND (als.adr&%d)=%d", adr, adr);
  };
  {
    sql_statement s;
    build(s, "count(*)");
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) {
      sql_log(kBrowseFailed, kWhere, "CountAMSII()");
      return kBrowseFailed;
    }
    if (n == 0) return say(reply, kBrowseNoMatch, kNoAliases);
    if (n > kMostAliases) {
      (void)reply.addf("ERROR: Too Many Street Aliases %d -- maximum %d", n, kMostAliases);
      return kBrowseTooMany;
    }
  }
  sql_statement s;
  build(s, "zp5.zp5,a.nam,asx.sfx,als.adr,als.low,als.high,als.oec,b.nam,bsx.sfx,als.sdr,als.pnm,als.typ");
  return ready(s, reply, kNoAliases);
}

// The urbanization key takes precedence, then the ZIP key. Without both, a negative group selects
// by city and any other by group. The name condition is added to whichever was chosen.
int purb_query(const char* urbanization, int state_key, int city_key, int group, int zip_key, int urbanization_key) {
  std::string_view name = urbanization != nullptr ? urbanization : "";
  // There is no reply to write to here, so the bare code goes back to the caller.
  if (name.size() > kUrbanizationNameMax) return kBrowseNoMatch;
  sql_statement s;
  s.addf(
      "SELECT urb.apu,urb.apz,unm.nam,IF(urb.svc&1,'X',' '),zp5.zp5,cnm.nam FROM urb JOIN unm ON urb.unm=unm.unm "
      "JOIN zp5_%d zp5 ON zp5.apz=urb.apz JOIN cty_%d cty ON cty.apc=zp5.apc JOIN cnm ON cnm.cnm=cty.cnm WHERE ",
      state_key, state_key);
  if (urbanization_key >= 0) {
    s.addf("urb.apu=%d", urbanization_key);
  } else if (zip_key == -1 && group < 0) {
    s.addf("zp5.apc=%d", city_key);
  } else if (zip_key == -1) {
    s.addf("cty.apg=%d", group);
  } else {
    s.addf("urb.apz=%d", zip_key);
  }
  // "%" and "." alone ask for every urbanization of the area, so no name condition is added.
  if (!name.empty() && name != "%" && name != ".") {
    const bool ends_with = name.back() == '.';
    if (ends_with) name.remove_suffix(1);
    s.add(" AND unm.nam LIKE ").like_text(name, true, !ends_with);
  }
  return s.finish(kWhere) == kSqlRefused ? kBrowseFailed : kBrowseReady;
}
