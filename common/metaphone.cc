/*
 * Codes a word by its English sound, with a second code for names that have another likely
 * pronunciation. double_metaphone builds a coder, whose constructor makes an upper-case working
 * copy of the word; run then walks that copy from left to right. At each position it codes simple
 * letters itself and hands the others to a letter_ method, which appends to the codes and returns
 * the position to go on from. The rules look at neighbouring letters through at, is_vowel and
 * string_at, which accept positions outside the word. Within a method the order of the rules
 * matters, because the first one that returns wins.
 */
#include "common/metaphone.h"

#include <cstring>

#include "common/text.h"

int meta_slavo_germanic(meta_state& state) {
  // A negative value means not yet worked out. The word is scanned at the first question and the
  // answer kept, so the word must not change after that.
  if (state.slavo_germanic < 0) {
    const char* w = state.word;
    state.slavo_germanic = std::strchr(w, 'W') != nullptr || std::strchr(w, 'K') != nullptr ||
                                   std::strstr(w, "CZ") != nullptr || std::strstr(w, "WITZ") != nullptr
                               ? 1
                               : 0;
  }
  return state.slavo_germanic;
}

int meta_string_at(const meta_state& state, int position, int length,
                   std::initializer_list<std::string_view> alternatives) {
  // Rules look back and ahead without checking the position first, so one outside the buffer
  // counts as no match. For example, a look at position -1 from the first letter gives 0.
  if (position < 0 || length < 0 || position + length > META_BUFFER_SIZE) return 0;
  const std::string_view here(state.word + position, static_cast<std::size_t>(length));
  for (std::string_view alternative : alternatives) {
    // The views must agree in length too: an alternative whose length differs from the given one
    // can never match.
    if (alternative == here) return 1;
  }
  return 0;
}

namespace {

// One code being built, cut after META_CODE_SIZE - 1 letters.
class code_text {
 public:
  // Holds a reference to the caller's array, which has to outlive this object. The array is a
  // valid empty string from the start.
  explicit code_text(char (&out)[META_CODE_SIZE]) : out_(out) { out_[0] = '\0'; }
  void add(std::string_view letters) {
    for (char c : letters) {
      if (len_ == META_CODE_SIZE - 1) return;
      out_[len_++] = c;
      // The terminator is written after each letter, so the code is a complete string at any
      // moment, also when it is cut.
      out_[len_] = '\0';
    }
  }

 private:
  char (&out_)[META_CODE_SIZE];
  int len_ = 0;
};

// The rules of the algorithm over one word.
class coder {
 public:
  coder(const char* word, char (&primary)[META_CODE_SIZE], char (&alternate)[META_CODE_SIZE])
      : primary_(primary), alternate_(alternate) {
    // The zero fill ends the copy when the word is cut at META_WORD_MAX, where strncpy writes no
    // terminator.
    std::memset(s_.word, 0, sizeof s_.word);
    std::strncpy(s_.word, word != nullptr ? word : "", META_WORD_MAX);
    s_.length = fcmn_squeeze_upper(s_.word);
    s_.slavo_germanic = -1;
    // An empty or null word gives -1 here; run then skips its loop and returns 0 with both codes
    // empty.
    last_ = s_.length - 1;
  }

  unsigned char run();

 private:
  char at(int i) const { return i >= 0 && i < META_BUFFER_SIZE ? s_.word[i] : '\0'; }
  // Y counts as a vowel everywhere, and a position outside the word does not count as one.
  bool is_vowel(int i) const {
    if (i < 0 || i >= s_.length) return false;
    const char c = s_.word[i];
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y';
  }
  bool string_at(int position, int length, std::initializer_list<std::string_view> alternatives) const {
    return meta_string_at(s_, position, length, alternatives) != 0;
  }
  bool slavo_germanic() { return meta_slavo_germanic(s_) != 0; }
  // VAN and VON must be followed by a blank, so VANCE is not taken as Germanic, while SCH needs no
  // blank.
  bool germanic_start() const { return string_at(0, 4, {"VAN ", "VON "}) || string_at(0, 3, {"SCH"}); }

  // The same letters to both codes.
  void add(std::string_view both) {
    primary_.add(both);
    alternate_.add(both);
  }
  // Letters for each code; the word then has an alternate code.
  void add(std::string_view main, std::string_view alt) {
    // The two codes may grow at different speeds, so the same position in each need not come from
    // the same letter of the word.
    primary_.add(main);
    alternate_.add(alt);
    has_alternate_ = true;
  }

  int letter_c(int cur);
  int letter_d(int cur);
  int letter_g(int cur);
  int letter_h(int cur);
  int letter_j(int cur);
  int letter_l(int cur);
  int letter_s(int cur);
  int letter_t(int cur);
  int letter_w(int cur);
  int letter_x(int cur);
  int letter_z(int cur);

  meta_state s_;
  int last_;
  code_text primary_;
  code_text alternate_;
  bool has_alternate_ = false;
};

unsigned char coder::run() {
  int cur = 0;
  // Silent first letters.
  if (string_at(0, 2, {"GN", "KN", "PN", "WR", "PS"})) cur += 1;
  // A first X sounds as Z (XAVIER).
  if (at(0) == 'X') {
    add("S");
    cur += 1;
  }
  // Every branch moves on by at least one letter, which is what ends the loop; a new rule has to
  // keep to that.
  while (cur < s_.length) {
    const char c = s_.word[cur];
    switch (c) {
      case 'A':
      case 'E':
      case 'I':
      case 'O':
      case 'U':
      case 'Y':
        // Vowels are coded just at the very start, all as A: AUSTIN gives ASTN. After a skipped
        // silent letter the position is no longer 0.
        if (cur == 0) add("A");
        cur += 1;
        break;
      case 'B':
        add("P");
        // A doubled letter is consumed whole and coded once; the other simple consonants do the
        // same.
        cur += at(cur + 1) == 'B' ? 2 : 1;
        break;
      case 'C':
        cur = letter_c(cur);
        break;
      case 'D':
        cur = letter_d(cur);
        break;
      case 'F':
        cur += at(cur + 1) == 'F' ? 2 : 1;
        add("F");
        break;
      case 'G':
        cur = letter_g(cur);
        break;
      case 'H':
        cur = letter_h(cur);
        break;
      case 'J':
        cur = letter_j(cur);
        break;
      case 'K':
        cur += at(cur + 1) == 'K' ? 2 : 1;
        add("K");
        break;
      case 'L':
        cur = letter_l(cur);
        break;
      case 'M':
        // DUMB, THUMB, PLUMBER
        if ((string_at(cur - 1, 3, {"UMB"}) && (cur + 1 == last_ || string_at(cur + 2, 2, {"ER"}))) ||
            at(cur + 1) == 'M') {
          // Steps over the silent B, or over the second M, so that it is not coded by itself.
          cur += 2;
        } else {
          cur += 1;
        }
        add("M");
        break;
      case 'N':
        cur += at(cur + 1) == 'N' ? 2 : 1;
        add("N");
        break;
      case 'P':
        if (at(cur + 1) == 'H') {
          add("F");
          cur += 2;
          break;
        }
        // CAMPBELL, RASPBERRY
        cur += string_at(cur + 1, 1, {"P", "B"}) ? 2 : 1;
        add("P");
        break;
      case 'Q':
        cur += at(cur + 1) == 'Q' ? 2 : 1;
        add("K");
        break;
      case 'R':
        // French ending (ROGIER), but not HOCHMEIER
        if (cur == last_ && !slavo_germanic() && string_at(cur - 2, 2, {"IE"}) &&
            !string_at(cur - 4, 2, {"ME", "MA"})) {
          add("", "R");
        } else {
          add("R");
        }
        cur += at(cur + 1) == 'R' ? 2 : 1;
        break;
      case 'S':
        cur = letter_s(cur);
        break;
      case 'T':
        cur = letter_t(cur);
        break;
      case 'V':
        cur += at(cur + 1) == 'V' ? 2 : 1;
        add("F");
        break;
      case 'W':
        cur = letter_w(cur);
        break;
      case 'X':
        cur = letter_x(cur);
        break;
      case 'Z':
        cur = letter_z(cur);
        break;
      default:
        // Blanks, digits and marks end up here. They add nothing to the codes, but the rules for
        // their neighbours can still see them.
        cur += 1;  // not a letter A to Z
        break;
    }
  }
  // Without an alternate rule every letter went to both codes alike.
  return has_alternate_ ? 1 : 0;
}

// Goes from special spellings to general ones; a C that no rule claims is coded K.
int coder::letter_c(int cur) {
  // Germanic ACH (BACHER, MACHER), but not ACHI or ACHE
  if (cur > 1 && !is_vowel(cur - 2) && string_at(cur - 1, 3, {"ACH"}) &&
      (at(cur + 2) != 'I' && (at(cur + 2) != 'E' || string_at(cur - 2, 6, {"BACHER", "MACHER"})))) {
    add("K");
    return cur + 2;
  }
  if (cur == 0 && string_at(cur, 6, {"CAESAR"})) {
    add("S");
    return cur + 2;
  }
  if (string_at(cur, 4, {"CHIA"})) {  // Italian CHIANTI
    add("K");
    return cur + 2;
  }
  if (string_at(cur, 2, {"CH"})) {
    if (cur > 0 && string_at(cur, 4, {"CHAE"})) {  // MICHAEL
      // MICHAEL gives MKL and MXL.
      add("K", "X");
      return cur + 2;
    }
    // Greek roots: CHEMISTRY, CHORUS
    if (cur == 0 &&
        (string_at(cur + 1, 5, {"HARAC", "HARIS"}) || string_at(cur + 1, 3, {"HOR", "HYM", "HIA", "HEM"})) &&
        !string_at(0, 5, {"CHORE"})) {
      add("K");
      return cur + 2;
    }
    // Germanic or Greek CH for the KH sound: ARCHITECT, ORCHESTRA, ORCHID,
    // WACHTLER, WECHSLER, but not TICHNER
    if (germanic_start() || string_at(cur - 2, 6, {"ORCHES", "ARCHIT", "ORCHID"}) ||
        string_at(cur + 2, 1, {"T", "S"}) ||
        ((string_at(cur - 1, 1, {"A", "O", "U", "E"}) || cur == 0) &&
         string_at(cur + 2, 1, {"L", "R", "N", "M", "B", "H", "F", "V", "W", " "}))) {
      add("K");
    } else if (cur > 0) {
      if (string_at(0, 2, {"MC"})) {  // MCHUGH
        add("K");
      } else {
        add("X", "K");
      }
    } else {
      add("X");
    }
    return cur + 2;
  }
  if (string_at(cur, 2, {"CZ"}) && !string_at(cur - 2, 4, {"WICZ"})) {  // CZERNY
    // CZERNY gives SRN and XRN.
    add("S", "X");
    return cur + 2;
  }
  if (string_at(cur + 1, 3, {"CIA"})) {  // FOCACCIA
    add("X");
    return cur + 3;
  }
  // Double C, but not MCCLELLAN
  if (string_at(cur, 2, {"CC"}) && !(cur == 1 && at(0) == 'M')) {
    // BELLOCCHIO, but not BACCHUS
    if (string_at(cur + 2, 1, {"I", "E", "H"}) && !string_at(cur + 2, 2, {"HU"})) {
      // ACCIDENT, ACCEDE, SUCCEED
      if ((cur == 1 && at(cur - 1) == 'A') || string_at(cur - 1, 5, {"UCCEE", "UCCES"})) {
        // Both sounds of the double C are coded, as in ACCIDENT, and the vowel behind it is
        // consumed as well.
        add("KS");
      } else {  // BACCI, BERTUCCI
        add("X");
      }
      return cur + 3;
    }
    add("K");
    return cur + 2;
  }
  if (string_at(cur, 2, {"CK", "CG", "CQ"})) {
    add("K");
    return cur + 2;
  }
  if (string_at(cur, 2, {"CI", "CE", "CY"})) {
    // Italian against English
    if (string_at(cur, 3, {"CIO", "CIE", "CIA"})) {
      add("S", "X");
    } else {
      add("S");
    }
    return cur + 2;
  }
  add("K");
  // MAC CAFFREY, MAC GREGOR
  if (string_at(cur + 1, 2, {" C", " Q", " G"})) return cur + 3;
  // MCCLELLAN comes here because the double C rule above leaves it out; both Cs give one K and the
  // code is MKLLN.
  if (string_at(cur + 1, 1, {"C", "K", "Q"}) && !string_at(cur + 1, 2, {"CE", "CI"})) return cur + 2;
  return cur + 1;
}

int coder::letter_d(int cur) {
  if (string_at(cur, 2, {"DG"})) {
    if (string_at(cur + 2, 1, {"I", "E", "Y"})) {  // EDGE
      // The vowel after DG is consumed too: EDGE gives AJ, whereas EDGAR gives ATKR.
      add("J");
      return cur + 3;
    }
    add("TK");  // EDGAR
    return cur + 2;
  }
  if (string_at(cur, 2, {"DT", "DD"})) {
    add("T");
    return cur + 2;
  }
  add("T");
  return cur + 1;
}

int coder::letter_g(int cur) {
  if (at(cur + 1) == 'H') {
    if (cur > 0 && !is_vowel(cur - 1)) {
      // GH after a consonant is hard: BURGH gives PRK.
      add("K");
      return cur + 2;
    }
    if (cur == 0) {  // GHISLANE, GHIRADELLI
      add(at(cur + 2) == 'I' ? "J" : "K");
      return cur + 2;
    }
    // Parker's rule: HUGH, BOUGH, BROUGHTON
    if ((cur > 1 && string_at(cur - 2, 1, {"B", "H", "D"})) ||
        (cur > 2 && string_at(cur - 3, 1, {"B", "H", "D"})) || (cur > 3 && string_at(cur - 4, 1, {"B", "H"}))) {
      return cur + 2;
    }
    // LAUGH, MCLAUGHLIN, COUGH, GOUGH, ROUGH, TOUGH
    if (cur > 2 && at(cur - 1) == 'U' && string_at(cur - 3, 1, {"C", "G", "L", "R", "T"})) {
      add("F");
    } else if (cur > 0 && at(cur - 1) != 'I') {
      add("K");
    }
    return cur + 2;
  }
  if (at(cur + 1) == 'N') {
    if (cur == 1 && is_vowel(0) && !slavo_germanic()) {
      // AGNES gives AKNS and ANS. The N is part of the pair and is consumed with it.
      add("KN", "N");
    } else if (!string_at(cur + 2, 2, {"EY"}) && at(cur + 1) != 'Y' && !slavo_germanic()) {
      add("N", "KN");  // not CAGNEY
    } else {
      add("KN");
    }
    return cur + 2;
  }
  if (string_at(cur + 1, 2, {"LI"}) && !slavo_germanic()) {  // TAGLIARO
    add("KL", "L");
    return cur + 2;
  }
  // GES, GEP, GEL, GIE... at the start
  if (cur == 0 && (at(cur + 1) == 'Y' || string_at(cur + 1, 2, {"ES", "EP", "EB", "EL", "EY", "IB", "IL", "IN",
                                                                  "IE", "EI", "ER"}))) {
    add("K", "J");
    return cur + 2;
  }
  // GER, GY
  if ((string_at(cur + 1, 2, {"ER"}) || at(cur + 1) == 'Y') && !string_at(0, 6, {"DANGER", "RANGER", "MANGER"}) &&
      !string_at(cur - 1, 1, {"E", "I"}) && !string_at(cur - 1, 3, {"RGY", "OGY"})) {
    // Hard G first, soft G second: BURGER gives PRKR and PRJR. DANGER is kept out of this rule and
    // reaches the next one, which reverses the order and gives TNJR and TNKR.
    add("K", "J");
    return cur + 2;
  }
  // Italian BIAGGI
  if (string_at(cur + 1, 1, {"E", "I", "Y"}) || string_at(cur - 1, 4, {"AGGI", "OGGI"})) {
    if (germanic_start() || string_at(cur + 1, 2, {"ET"})) {
      add("K");
    } else if (string_at(cur + 1, 4, {"IER "})) {  // French ending
      add("J");
    } else {
      add("J", "K");
    }
    return cur + 2;
  }
  // What is left is a hard G, with GG counted once.
  add("K");
  return cur + (at(cur + 1) == 'G' ? 2 : 1);
}

int coder::letter_h(int cur) {
  // Kept only first or after a vowel, and before a vowel; to the primary
  // code alone.
  if ((cur == 0 || is_vowel(cur - 1)) && is_vowel(cur + 1)) {
    // Goes round add because the letter belongs to one code alone, so the flag has to be set by
    // hand. HOUSTON gives HSTN and STN. The vowel after the H is consumed, which loses nothing
    // because vowels inside a word are not coded.
    primary_.add("H");
    has_alternate_ = true;
    return cur + 2;
  }
  return cur + 1;
}

int coder::letter_j(int cur) {
  // Spanish JOSE, SAN JACINTO
  if (string_at(cur, 4, {"JOSE"}) || string_at(0, 4, {"SAN "})) {
    if ((cur == 0 && at(cur + 4) == ' ') || string_at(0, 4, {"SAN "})) {
      add("H");
    } else {
      add("J", "H");
    }
    return cur + 1;
  }
  if (cur == 0) {
    add("J", "A");  // YANKELOVICH, JANKELOWICZ
  } else if (is_vowel(cur - 1) && !slavo_germanic() && (at(cur + 1) == 'A' || at(cur + 1) == 'O')) {
    add("J", "H");  // Spanish BAJADOR
  } else if (cur == last_) {
    // The blank is a real code character: meta_encode turns it into the digit F.
    add("J", " ");
  } else if (!string_at(cur + 1, 1, {"L", "T", "K", "S", "N", "M", "B", "Z"}) &&
             !string_at(cur - 1, 1, {"S", "K", "L"})) {
    add("J");
  }
  return cur + (at(cur + 1) == 'J' ? 2 : 1);
}

int coder::letter_l(int cur) {
  if (at(cur + 1) == 'L') {
    // Spanish CABRILLO, GALLEGOS
    if ((cur == s_.length - 3 && string_at(cur - 1, 4, {"ILLO", "ILLA", "ALLE"})) ||
        ((string_at(last_ - 1, 2, {"AS", "OS"}) || string_at(last_, 1, {"A", "O"})) &&
         string_at(cur - 1, 4, {"ALLE"}))) {
      // CABRILLO gives KPRL and KPR with a blank, so the alternate key ends in F where the primary
      // has the 7 of L.
      add("L", " ");
      return cur + 2;
    }
    add("L");
    return cur + 2;
  }
  if (at(cur - 1) == 'O' && at(cur + 1) == 'N') {  // LINCOLN
    // The N is consumed here and coded in both: LINCOLN gives LNKLN and LNKN.
    add("LN", "N");
    return cur + 2;
  }
  add("L");
  return cur + 1;
}

int coder::letter_s(int cur) {
  // ISLAND, ISLE, CARLISLE, CARLYSLE
  if (string_at(cur - 1, 3, {"ISL", "YSL"})) return cur + 1;
  if (cur == 0 && string_at(cur, 5, {"SUGAR"})) {
    add("X", "S");
    // Just the S is consumed; the rest of SUGAR is coded by the usual rules.
    return cur + 1;
  }
  if (string_at(cur, 2, {"SH"})) {
    // Germanic
    add(string_at(cur + 1, 4, {"HEIM", "HOEK", "HOLM", "HOLZ"}) ? "S" : "X");
    return cur + 2;
  }
  // Italian and Armenian
  if (string_at(cur, 3, {"SIO", "SIA"}) || string_at(cur, 4, {"SIAN"})) {
    if (!slavo_germanic()) {
      add("S", "X");
    } else {
      add("S");
    }
    return cur + 3;
  }
  // SMITH against SCHMIDT, SNIDER against SCHNEIDER; Slavic SZ
  if ((cur == 0 && string_at(cur + 1, 1, {"M", "N", "L", "W"})) || string_at(cur + 1, 1, {"Z"})) {
    // SMITH gives SM0 and XMT, which lets it meet SCHMIDT, coded XMT and SMT.
    add("S", "X");
    return cur + (string_at(cur + 1, 1, {"Z"}) ? 2 : 1);
  }
  if (string_at(cur, 2, {"SC"})) {
    // Schlesinger's rule
    if (at(cur + 2) == 'H') {
      // Dutch SCHOOL, SCHOONER
      if (string_at(cur + 3, 2, {"OO", "ER", "EN", "UY", "ED", "EM"})) {
        if (string_at(cur + 3, 2, {"ER", "EN"})) {  // SCHERMERHORN, SCHENKER
          add("X", "SK");
        } else {
          add("SK");
        }
        return cur + 3;
      }
      // Position 3 is the letter right after SCH, since this test applies at the start of the
      // word.
      if (cur == 0 && !is_vowel(3) && at(3) != 'W') {
        add("X", "S");
      } else {
        add("X");
      }
      return cur + 3;
    }
    // The letter after SC decides the sound and is consumed with it: SCOTT gives SKT.
    add(string_at(cur + 2, 1, {"I", "E", "Y"}) ? "S" : "SK");
    return cur + 3;
  }
  // French RESNAIS, ARTOIS
  if (cur == last_ && string_at(cur - 2, 2, {"AI", "OI"})) {
    add("", "S");
  } else {
    add("S");
  }
  return cur + (string_at(cur + 1, 1, {"S", "Z"}) ? 2 : 1);
}

int coder::letter_t(int cur) {
  if (string_at(cur, 4, {"TION"})) {
    add("X");
    return cur + 3;
  }
  if (string_at(cur, 3, {"TIA", "TCH"})) {
    add("X");
    return cur + 3;
  }
  if (string_at(cur, 2, {"TH"}) || string_at(cur, 3, {"TTH"})) {
    // THOMAS, THAMES, or Germanic
    if (string_at(cur + 2, 2, {"OM", "AM"}) || germanic_start()) {
      add("T");
    } else {
      // The digit 0 stands for the TH sound: ROTH gives R0 and RT.
      add("0", "T");
    }
    // For TTH this stops on the H, which letter_h then drops because a T stands before it.
    return cur + 2;
  }
  add("T");
  return cur + (string_at(cur + 1, 1, {"T", "D"}) ? 2 : 1);
}

int coder::letter_w(int cur) {
  if (string_at(cur, 2, {"WR"})) {
    // A WR at the start of the word does not come here, because run has already skipped its W.
    add("R");
    return cur + 2;
  }
  if (cur == 0 && (is_vowel(cur + 1) || string_at(cur, 2, {"WH"}))) {
    if (is_vowel(cur + 1)) {
      // Does not return, so the same W is still tested by the rules below: WITZ gets A and F here,
      // then TS and FX, which makes ATS and FFX.
      add("A", "F");  // WASSERMAN against VASSERMAN
    } else {
      add("A");  // UOMO against WOMO
    }
  }
  // ARNOW against ARNOFF
  if ((cur == last_ && is_vowel(cur - 1)) || string_at(cur - 1, 5, {"EWSKI", "EWSKY", "OWSKI", "OWSKY"}) ||
      string_at(0, 3, {"SCH"})) {
    add("", "F");
    return cur + 1;
  }
  if (string_at(cur, 4, {"WICZ", "WITZ"})) {  // Polish FILIPOWICZ
    // Replaces all four letters: FILIPOWICZ gives FLPTS and FLPFX.
    add("TS", "FX");
    return cur + 4;
  }
  return cur + 1;
}

int coder::letter_x(int cur) {
  // French BREAUX
  if (!(cur == last_ && (string_at(cur - 3, 3, {"IAU", "EAU"}) || string_at(cur - 2, 2, {"AU", "OU"})))) {
    // One letter gives two code characters, so such words reach the length limit of a code sooner.
    add("KS");
  }
  return cur + (string_at(cur + 1, 1, {"C", "X"}) ? 2 : 1);
}

int coder::letter_z(int cur) {
  if (at(cur + 1) == 'H') {  // Chinese ZHAO
    add("J");
    return cur + 2;
  }
  if (string_at(cur + 1, 2, {"ZO", "ZI", "ZA"}) || (slavo_germanic() && cur > 0 && at(cur - 1) != 'T')) {
    // PIZZA gives PS and PTS. In a word that counts as Slavo-Germanic a single Z is enough, unless
    // it comes first or follows a T.
    add("S", "TS");
  } else {
    add("S");
  }
  return cur + (at(cur + 1) == 'Z' ? 2 : 1);
}

}  // namespace

unsigned char double_metaphone(const char* word, char (&primary)[META_CODE_SIZE],
                               char (&alternate)[META_CODE_SIZE]) {
  // The coder lives for this one call and writes straight into the caller's arrays, so primary and
  // alternate must be two different arrays.
  coder c(word, primary, alternate);
  return c.run();
}
