// The line tokeniser: one source line (or -D value) to its tokens.
//
// The line's UTF-8 bytes are scanned left to right; each turn ends the scan
// at a comment, skips white space, or lets the rule that takes the
// character append one token, found by a table over the turn's first byte.
// Only non-ASCII characters are decoded (a byte that starts no valid
// sequence reads as its Latin-1 character), names are hashed while scanned
// and interned straight from the line's bytes, and reads past the end of
// the line see blanks, so that every rule may look a few characters ahead
// without testing for the end.
#include <unicode/uchar.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "frame/state.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

// ---------------------------------------------------------------------------
// Character classes, with an ASCII table in front of the Unicode data.

enum : uint8_t { C_SPACE = 1, C_LETTER = 2, C_DIGIT = 4, C_HEX = 8, C_NAME = 16 };

constexpr std::array<uint8_t, 128> make_ascii_classes() {
  std::array<uint8_t, 128> t{};
  for (int c = 9; c <= 13; ++c) t[c] |= C_SPACE;
  for (int c = 28; c <= 32; ++c) t[c] |= C_SPACE;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= C_LETTER | C_NAME;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= C_LETTER | C_NAME;
  for (int c = '0'; c <= '9'; ++c) t[c] |= C_DIGIT | C_HEX | C_NAME;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= C_HEX;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= C_HEX;
  t['_'] |= C_NAME;
  return t;
}
constexpr std::array<uint8_t, 128> ascii_class = make_ascii_classes();

}  // namespace

// White space is a fixed list (general category Zs, bidirectional class WS,
// B or S); ICU's own white-space predicates answer a different question.
bool is_source_white_space(char32_t c) {
  if (c < 128) return ascii_class[c] & C_SPACE;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A letter or "_"; outside ASCII, any character ICU counts as a letter.
bool is_name_start_char(char32_t c) {
  if (c < 128) return c == '_' || (ascii_class[c] & C_LETTER);
  return u_isalpha(static_cast<UChar32>(c));
}

// Outside ASCII, any character that ICU gives a numeric value (its Numeric_Type
// is other than None). Asked as the value rather than as the type, since
// ICU's query of an enumerated property links every property's code and
// the whole Unicode data library into the program.
bool has_numeric_value(char32_t c) {
  if (c < 128) return ascii_class[c] & C_DIGIT;
  return u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE;
}

// A letter, "_", or anything with a Unicode numeric value (superscript
// digits, vulgar fractions and Roman numerals included).
bool is_name_char(char32_t c) {
  if (c < 128) return ascii_class[c] & C_NAME;
  return u_isalpha(static_cast<UChar32>(c)) || has_numeric_value(c);
}

// General category Nd only; ICU gives the digit's value.
int decimal_digit_value(char32_t c) {
  if (c < 128) return (ascii_class[c] & C_DIGIT) ? static_cast<int>(c - '0') : -1;
  if (u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(static_cast<UChar32>(c));
}

namespace {

// Hexadecimal and binary digits are ASCII only.
bool is_hex_digit(char32_t c) { return c < 128 && (ascii_class[c] & C_HEX); }
bool is_bin_digit(char32_t c) { return c == '0' || c == '1'; }
bool is_separator(char32_t c) { return c == '_' || c == '\''; }

// ---------------------------------------------------------------------------
// The state of one call, and reading its line.

struct Scan {
  std::string_view line;
  Name fname;
  int line_nr;
  // The tokens are appended here; those before `first` belong to other lines.
  std::vector<Token>& tokens;
  size_t first;
  std::string scratch;  // a name spelled again, or a digit string
  // Columns count characters: the bytes counted so far (a character
  // boundary) and the characters in them.
  size_t counted_bytes = 0;
  int counted_chars = 0;
  // Whether the line is all ASCII, where a column is the byte offset plus
  // one: known from the caller, or asked on the first column, since many
  // lines need none.
  enum : uint8_t { UNKNOWN, ASCII, NOT_ASCII } ascii = UNKNOWN;
};

// The line's last token so far, or null before its first.
const Token* last_token(const Scan& s) {
  return s.tokens.size() > s.first ? &s.tokens.back() : nullptr;
}

// The byte at k; past the end of the line, a blank.
unsigned char byte_at(const Scan& s, size_t k) {
  return k < s.line.size() ? static_cast<unsigned char>(s.line[k]) : ' ';
}

// The character that starts at byte k; past the end of the line, a blank.
Utf8Char char_at(const Scan& s, size_t k) {
  if (k >= s.line.size()) return {U' ', 1};
  const auto b = static_cast<unsigned char>(s.line[k]);
  if (b < 0x80) return {b, 1};  // most characters are ASCII: no call
  return decode_utf8_char(s.line, k);
}

// The 1-based column of the character at byte `pos`. Tokens are made left
// to right, so the count goes on from the last column asked for and a line
// is counted once.
int count_columns(Scan& s, size_t pos) {
  if (s.ascii == Scan::UNKNOWN) s.ascii = is_ascii_text(s.line) ? Scan::ASCII : Scan::NOT_ASCII;
  if (s.ascii == Scan::ASCII) return static_cast<int>(pos) + 1;
  while (s.counted_bytes < pos) {
    s.counted_bytes += char_at(s, s.counted_bytes).len;
    ++s.counted_chars;
  }
  return s.counted_chars + 1;
}
inline int column_at(Scan& s, size_t pos) {
  return s.ascii == Scan::ASCII ? static_cast<int>(pos) + 1 : count_columns(s, pos);
}

// The name at byte `pos`: its length in bytes, whether any of its
// characters came from a stray byte, and the name_hash of its bytes, taken
// while they are read (of no use when `stray`: the name is then spelled
// again).
struct NameScan {
  size_t len;
  uint64_t hash;
  bool stray;
};

// The name at byte `pos`: the first character untested, then name
// characters, then at most one "%", which ends the name. ASCII bytes, most
// names' only ones, are tested by table and hashed in one loop.
[[gnu::always_inline]] inline NameScan scan_name(const Scan& s, size_t pos) {
  uint64_t h = NAME_HASH_SEED;
  const Utf8Char first = char_at(s, pos);
  bool stray = is_stray_byte(first);
  size_t k = pos;
  for (const size_t end = pos + first.len; k < end; ++k) h = name_hash_step(h, byte_at(s, k));
  const char* const line = s.line.data();
  const size_t size = s.line.size();
  while (k < size) {
    const auto b = static_cast<unsigned char>(line[k]);
    if (b < 0x80) {
      if (!(ascii_class[b] & C_NAME)) break;
      h = name_hash_step(h, b);
      ++k;
      continue;
    }
    const Utf8Char ch = decode_utf8_char(s.line, k);
    if (!is_name_char(ch.c)) break;
    stray = stray || is_stray_byte(ch);
    for (const size_t end = k + ch.len; k < end; ++k)
      h = name_hash_step(h, static_cast<unsigned char>(line[k]));
  }
  if (byte_at(s, k) == '%') h = name_hash_step(h, line[k++]);
  return {k - pos, h, stray};
}

// The UTF-8 text of the name scanned at `pos`: a view of the line itself,
// or the name spelled again in the scratch when it holds a stray byte.
std::string_view name_text(Scan& s, size_t pos, const NameScan& n) {
  const std::string_view bytes(s.line.data() + pos, n.len);
  if (!n.stray) return bytes;
  s.scratch.clear();
  append_valid_utf8(s.scratch, bytes);
  return s.scratch;
}

// A name that holds a stray byte, spelled again as valid UTF-8 and hashed
// anew. Out of line: few names hold one.
[[gnu::noinline]] Name intern_respelled(Scan& s, size_t pos, const NameScan& n) {
  return intern(name_text(s, pos, n));
}

// The interned name scanned at `pos`: straight from the line's bytes with
// the hash taken while scanning, unless it holds a stray byte.
inline Name intern_scanned(Scan& s, size_t pos, const NameScan& n) {
  if (n.stray) [[unlikely]]
    return intern_respelled(s, pos, n);
  return intern(std::string_view(s.line.data() + pos, n.len), n.hash);
}

// Whether an operand may follow the identifier `name`, by its lower-case
// form: asked of the context once per interned name and kept with it. The
// first request stays out of line, so that the usual one is a load.
[[gnu::noinline]] void ask_operand_position(InternedName& entry, Name name) {
  entry.operand_position =
      tokeniser_state.context.is_operand_position_word(*name_traits(name).lower);
}
inline bool name_takes_operand(Name name) {
  InternedName& entry = interned(name);
  if (entry.operand_position == InternedName::NOT_ASKED) ask_operand_position(entry, name);
  return entry.operand_position != 0;
}

// Whether an operand may follow a token of kind `kind`, one whose text is
// fixed: asked of the context once per kind. No such text holds an
// upper-case letter or spells a name (so no macro's).
bool kind_takes_operand(TOKEN kind) {
  TokeniserContext& context = tokeniser_state.context;
  uint8_t& known = context.kind_takes_operand[static_cast<size_t>(kind)];
  if (known == TokeniserContext::NOT_ASKED)
    known = context.is_operand_position_word(token_kind_text(kind)) ? TokeniserContext::YES
                                                                    : TokeniserContext::NO;
  return known == TokeniserContext::YES;
}

// The end of the run of white space from byte k.
size_t skip_whitespace(const Scan& s, size_t k) {
  while (k < s.line.size()) {
    const Utf8Char ch = char_at(s, k);
    if (!is_source_white_space(ch.c)) break;
    k += ch.len;
  }
  return k;
}

bool contains_macro_name(const std::string& text) {
  return tokeniser_state.early_macro_defs.find(text) != tokeniser_state.early_macro_defs.end();
}

// Whether an operand may follow a token whose text varies and is no name:
// asked by its text, which is rare.
[[gnu::noinline]] bool text_takes_operand(const Token& last) {
  std::string text = token_to_string(last);
  return tokeniser_state.context.is_operand_position_word(to_lower(text)) ||
         contains_macro_name(text);
}

// Whether an operand may start here, judged by the line's previous token:
// none yet, an opening bracket, "#", an assignment, ",", "!", or a token
// whose text is a directive word, a mnemonic, an operator key (any case) or
// a macro name met so far (exact case). Decides how "*", "P%" and "&" read.
// An identifier's lower-case form is the one kept with its interned name.
inline bool operand_position(const Scan& s) {
  const Token* previous = last_token(s);
  if (!previous) return true;
  const Token& last = *previous;
  switch (last.kind) {
    case TOKEN::LEFT_PAREN:
    case TOKEN::LEFT_BRACKET:
    case TOKEN::HASH:
    case TOKEN::ASSIGNMENT:
    case TOKEN::COMMA:
    case TOKEN::EXCLAMATION_MARK:
      return true;
    case TOKEN::IDENTIFIER:
      return name_takes_operand(last.v.name) || contains_macro_name(*last.v.name);
    // Words and macro names start with a letter, "_" or an operator's sign;
    // the text of a number, a string or a label definition starts with a
    // digit, "$", "%", a quote or a period.
    case TOKEN::INTEGER:
    case TOKEN::STRING:
    case TOKEN::LABELDEF:
      return false;
    // A float can read "inf" or "nan"; a stray character is rare.
    case TOKEN::FLOAT:
    case TOKEN::UNSUPPORTED:
      return text_takes_operand(last);
    // The rest have a fixed text, so their kind answers.
    default:
      return kind_takes_operand(last.kind);
  }
}

// Whether the previous token reads "macro" in lower case.
bool after_word_macro(const Scan& s) {
  const Token* last = last_token(s);
  if (!last || last->kind != TOKEN::IDENTIFIER) return false;
  // Only ASCII letters lower-case to those of "macro", so only a name of
  // five bytes can: the others need no lower-case form.
  if (last->v.name->size() != 5) return false;
  return std::string_view(*name_traits(last->v.name).lower) == "macro";
}

// ---------------------------------------------------------------------------
// Numeric literals.

// The value of each ASCII character as a digit of a base up to 16, or 0xFF.
constexpr std::array<uint8_t, 128> make_ascii_digit_values() {
  std::array<uint8_t, 128> t{};
  for (auto& v : t) v = 0xFF;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t[c] = t[c - 'a' + 'A'] = static_cast<uint8_t>(c - 'a' + 10);
  return t;
}
constexpr std::array<uint8_t, 128> ascii_digit_value = make_ascii_digit_values();

// Digits of base `base` from byte `pos`, whose first character the caller
// has tested: digit separators "_" and "'" may follow any digit and are
// skipped. Each digit's value goes to `take`; returns the bytes consumed,
// separators included. ASCII bytes are judged by table; only a non-ASCII
// character (a decimal digit of another script) is decoded and given to
// `value`, which agrees with the table on ASCII.
template <typename DigitValue, typename Take>
size_t scan_digits(const Scan& s, size_t pos, int base, DigitValue value, Take take) {
  const Utf8Char first = char_at(s, pos);
  take(value(first.c));
  size_t k = pos + first.len;
  while (k < s.line.size()) {
    const auto b = static_cast<unsigned char>(s.line[k]);
    if (b < 0x80) {
      if (is_separator(b)) {
        ++k;
        continue;
      }
      if (ascii_digit_value[b] >= base) break;
      take(ascii_digit_value[b]);
      ++k;
      continue;
    }
    const Utf8Char ch = decode_utf8_char(s.line, k);
    const int v = value(ch.c);
    if (v < 0) break;
    take(v);
    k += ch.len;
  }
  return k - pos;
}

// Up to this value, one more digit of any base up to 16 cannot overflow 64
// bits.
constexpr int64_t UNCHECKED = (INT64_MAX - 15) / 16;

// The digits of a literal read once: their length in bytes and their value,
// while it fits 64 bits.
struct Digits {
  size_t step = 0;
  int64_t value = 0;
  bool fits = true;
};

template <typename DigitValue>
Digits read_digits(const Scan& s, size_t pos, int base, DigitValue value) {
  Digits d;
  // Only long literals pay for the checked arithmetic. Once the value no
  // longer fits it is no longer read.
  d.step = scan_digits(s, pos, base, value, [&](int digit) {
    if (d.value <= UNCHECKED && d.fits)
      d.value = d.value * base + digit;
    else
      d.fits = d.fits && !__builtin_mul_overflow(d.value, base, &d.value) &&
               !__builtin_add_overflow(d.value, digit, &d.value);
  });
  return d;
}

// The commonest literal, read in one loop: ASCII digits of `base` only,
// small enough to need no overflow test, and followed by no separator,
// point or non-ASCII character. Returns its length in bytes with its value
// in `value`, or 0 for any other literal, which read_digits then reads.
[[gnu::always_inline]] inline size_t plain_digits(const Scan& s, size_t pos, int base,
                                                  int64_t& value) {
  int64_t v = 0;
  size_t k = pos;
  for (; k < s.line.size(); ++k) {
    const auto b = static_cast<unsigned char>(s.line[k]);
    if (b >= 0x80 || v > UNCHECKED) return 0;
    if (ascii_digit_value[b] >= base) break;
    v = v * base + ascii_digit_value[b];
  }
  const unsigned char end = byte_at(s, k);
  if (k == pos || is_separator(end) || end == '.') return 0;
  value = v;
  return k - pos;
}

// Appends the digits from byte `pos` to the scratch as ASCII, for one
// conversion of the whole literal.
template <typename DigitValue>
size_t digit_string(Scan& s, size_t pos, int base, DigitValue value) {
  static const char ascii[] = "0123456789abcdef";
  return scan_digits(s, pos, base, value, [&](int digit) { s.scratch += ascii[digit]; });
}

// The integer token of the digits at `pos`: the value read when it fits 64
// bits, else one GMP conversion of the whole digit string.
template <typename DigitValue>
Token integer_token(Scan& s, size_t pos, const Digits& d, int base, DigitValue value,
                    INT_TYPE notation) {
  if (d.fits) return make_integer(static_cast<long long>(d.value), notation);
  s.scratch.clear();
  digit_string(s, pos, base, value);
  return make_integer(mpz_class(s.scratch, base), notation);
}

constexpr auto hex_value = [](char32_t c) {
  if (!is_hex_digit(c)) return -1;
  return c <= '9' ? static_cast<int>(c - '0') : static_cast<int>((c | 0x20) - 'a' + 10);
};
constexpr auto bin_value = [](char32_t c) {
  return is_bin_digit(c) ? static_cast<int>(c - '0') : -1;
};

// The double of the literal "digits . digits" whose point is at byte
// `point`, converted once as a whole so that it is correctly rounded; sets
// `frac_step` to the bytes of the digits after the point.
double decimal_float(Scan& s, size_t pos, size_t point, size_t& frac_step) {
  std::string& digits = s.scratch;
  digits.clear();
  digit_string(s, pos, 10, decimal_digit_value);
  const size_t int_digits = digits.size();
  digits += '.';
  frac_step = digit_string(s, point + 1, 10, decimal_digit_value);
  double value = 0;
  auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Out of range leaves the value alone: a literal with a non-zero
    // integer part overflowed, one without underflowed.
    bool int_part_zero = digits.find_first_not_of('0') >= int_digits;
    value = int_part_zero ? 0.0 : HUGE_VAL;
  }
  return value;
}

// decimal: digits [ "." digits ] -- a point makes a float only when a
// decimal digit follows it directly.
size_t rule_decimal(Scan& s, size_t i) {
  int64_t value;
  if (const size_t step = plain_digits(s, i, 10, value)) {
    s.tokens.push_back(make_integer(static_cast<long long>(value), INT_TYPE::DECIMAL));
    return step;
  }
  const Digits d = read_digits(s, i, 10, decimal_digit_value);
  const size_t point = i + d.step;
  if (byte_at(s, point) == '.' && decimal_digit_value(char_at(s, point + 1).c) >= 0) {
    size_t frac_step = 0;
    s.tokens.push_back(make_float(decimal_float(s, i, point, frac_step)));
    return d.step + 1 + frac_step;
  }
  s.tokens.push_back(integer_token(s, i, d, 10, decimal_digit_value, INT_TYPE::DECIMAL));
  return d.step;
}

// "$" or "&" hexdigits, and "%" bindigits: the prefix has been tested.
template <typename DigitValue>
size_t rule_prefixed(Scan& s, size_t i, int base, DigitValue value, INT_TYPE notation) {
  int64_t plain;
  if (const size_t step = plain_digits(s, i + 1, base, plain)) {
    s.tokens.push_back(make_integer(static_cast<long long>(plain), notation));
    return step + 1;
  }
  const Digits d = read_digits(s, i + 1, base, value);
  s.tokens.push_back(integer_token(s, i + 1, d, base, value, notation));
  return d.step + 1;
}

// ---------------------------------------------------------------------------
// Character and string literals. Each scanner is given the byte after the
// opening quote and returns the bytes the literal occupies, both quotes
// included, with its value.

bool is_escapable(char32_t c) { return c == '\'' || c == '"' || c == '\\'; }

// char ' | \ escapable ' -- one character or one escape, nothing else.
std::pair<size_t, char32_t> scan_char(const Scan& s, size_t pos) {
  const Utf8Char c0 = char_at(s, pos);
  const Utf8Char c1 = char_at(s, pos + c0.len);
  const Utf8Char c2 = char_at(s, pos + c0.len + c1.len);
  if (c0.c == '\'') error("empty char '' not allowed", s.fname, s.line_nr);
  if (c0.c == '\\' && is_escapable(c1.c) && c2.c == '\'') return {3 + c1.len, c1.c};
  if (c0.c != '\\' && c1.c == '\'') return {2 + c0.len, c0.c};
  error("invalid or unterminated char", s.fname, s.line_nr);
}

// { char | \ escapable } " -- closed on the same line. A quote or a
// backslash is never part of a longer character, so the plain text between
// them is copied as a whole.
std::pair<size_t, std::string> scan_string(const Scan& s, size_t pos) {
  std::string text;
  size_t k = pos;
  while (k < s.line.size() && s.line[k] != '"') {
    if (s.line[k] != '\\') {
      const size_t stop = std::min(s.line.find_first_of("\"\\", k), s.line.size());
      append_valid_utf8(text, s.line.substr(k, stop - k));
      k = stop;
      continue;
    }
    const Utf8Char next = char_at(s, k + 1);
    if (!is_escapable(next.c)) {
      std::string escaped;
      append_utf8(escaped, next.c);
      error("unknown escaped char '\\" + text_for_message(escaped) + "'", s.fname, s.line_nr);
    }
    text += static_cast<char>(next.c);
    k += 2;
  }
  if (byte_at(s, k) != '"') error("unterminated string", s.fname, s.line_nr);
  return {k + 2 - pos, std::move(text)};
}

// ---------------------------------------------------------------------------
// Identifiers and label definitions.

// The suffix "(", "$(" or "$~(" after the name scanned at `pos` when the
// lower-case name with it is a built-in function, else null. Out of line:
// its texts would cost every name a larger stack frame.
[[gnu::noinline]] const char* function_suffix(Scan& s, size_t pos, const NameScan& n) {
  const size_t end = pos + n.len;
  const unsigned char a = byte_at(s, end), b = byte_at(s, end + 1), c = byte_at(s, end + 2);
  const char* suffix = nullptr;
  if (a == '(')
    suffix = "(";
  else if (a == '$' && b == '(')
    suffix = "$(";
  else if (a == '$' && b == '~' && c == '(')
    suffix = "$~(";
  if (!suffix || !tokeniser_state.context.is_function_key(to_lower(name_text(s, pos, n)) + suffix))
    return nullptr;
  return suffix;
}

// Macro names count for the operand test of every later token.
[[gnu::noinline]] void note_macro_name(Name name) {
  tokeniser_state.early_macro_defs.emplace(*name);
}

// name [ "(" | "$(" | "$~(" ] -- the suffix only when the lower-case name
// with it is a built-in function; the "(" itself stays for the next token.
size_t rule_identifier(Scan& s, size_t i) {
  const NameScan n = scan_name(s, i);
  // Most names are followed by neither "(" nor "$": one byte tells.
  const unsigned char next = byte_at(s, i + n.len);
  if (const char* suffix = next == '(' || next == '$' ? function_suffix(s, i, n) : nullptr) {
    const Name name = intern(std::string(name_text(s, i, n)) + suffix);
    s.tokens.push_back(make_identifier(name, column_at(s, i)));
    return n.len + std::strlen(suffix) - 1;  // the "$" and "~"; the "(" stays
  }
  const Name name = intern_scanned(s, i, n);
  if (after_word_macro(s)) note_macro_name(name);
  s.tokens.push_back(make_identifier(name, column_at(s, i)));
  return n.len;
}

// Appends the definition of the label named at byte `pos`; returns the
// name's length.
size_t push_labeldef(Scan& s, size_t pos, SCOPE scope) {
  const NameScan n = scan_name(s, pos);
  s.tokens.push_back(make_labeldef(intern_scanned(s, pos, n), scope));
  return n.len;
}

// "." name | ".*" name | ".^" name | "." -- a period not followed by a
// name (directly or after "*" or "^") is an anonymous label, and only the
// period is consumed. Returns the bytes consumed from the period.
size_t rule_labeldef(Scan& s, size_t i) {
  const char32_t c1 = char_at(s, i + 1).c;
  if (is_name_start_char(c1)) return 1 + push_labeldef(s, i + 1, SCOPE::CURRENT);
  if ((c1 == '*' || c1 == '^') && is_name_start_char(char_at(s, i + 2).c))
    return 2 + push_labeldef(s, i + 2, c1 == '*' ? SCOPE::ROOT : SCOPE::PARENT);
  char name[32];
  std::snprintf(name, sizeof name, "$ANON%06llX",
                static_cast<unsigned long long>(tokeniser_state.anon_label_counter));
  tokeniser_state.anon_label_counter += 1;
  s.tokens.push_back(make_labeldef(intern(name), SCOPE::CURRENT));
  return 1;
}

// ---------------------------------------------------------------------------
// The operators that a second character may extend, all ASCII, read from
// the left (the others take the tokeniser's table).
size_t rule_operator(Scan& s, size_t i) {
  const unsigned char c = byte_at(s, i), n = byte_at(s, i + 1);
  auto put = [&](TOKEN kind, size_t len) {
    s.tokens.push_back(make_token(kind));
    return len;
  };
  auto assign = [&](SCOPE scope, size_t len) {
    s.tokens.push_back(make_assignment(scope));
    return len;
  };
  switch (c) {
    case '*':
      return n == '=' ? assign(SCOPE::ROOT, 2) : put(TOKEN::ASTERISK, 1);
    case '^':
      return n == '=' ? assign(SCOPE::PARENT, 2) : put(TOKEN::CARET, 1);
    case '=':
      return n == '=' ? put(TOKEN::EQUAL, 2) : assign(SCOPE::CURRENT, 1);
    case '<':
      if (n == '=') return put(TOKEN::LESS_THAN_OR_EQUAL, 2);
      if (n == '>') return put(TOKEN::NOT_EQUAL, 2);
      if (n == '<') return put(TOKEN::SHIFT_LEFT, 2);
      return put(TOKEN::LESS_THAN, 1);
    case '>':
      if (n == '=') return put(TOKEN::GREATER_THAN_OR_EQUAL, 2);
      if (n == '>') return put(TOKEN::SHIFT_RIGHT, 2);
      return put(TOKEN::GREATER_THAN, 1);
    case '!':
      return n == '=' ? put(TOKEN::NOT_EQUAL, 2) : put(TOKEN::EXCLAMATION_MARK, 1);
    default:  // the table sends no other byte here
      s.tokens.push_back(make_unsupported(c));
      return 1;
  }
}

// Appends an identifier for a counter ("$PC" or "$LPC") written at byte `i`
// in `len` bytes.
size_t rule_counter(Scan& s, size_t i, const char* name, size_t len) {
  s.tokens.push_back(make_identifier(intern(name), column_at(s, i)));
  return len;
}

// A character no rule takes, kept for a later stage to judge.
size_t rule_unsupported(Scan& s, Utf8Char ch) {
  s.tokens.push_back(make_unsupported(ch.c));
  return ch.len;
}

// A turn at a non-ASCII character, judged by its class: white space (the
// whole run, no token), a name, a decimal digit of another script, or none.
size_t rule_non_ascii(Scan& s, size_t i) {
  const Utf8Char ch = decode_utf8_char(s.line, i);
  if (is_source_white_space(ch.c)) return skip_whitespace(s, i + ch.len) - i;
  if (is_name_start_char(ch.c)) return rule_identifier(s, i);
  if (decimal_digit_value(ch.c) >= 0) return rule_decimal(s, i);
  return rule_unsupported(s, ch);
}

// What the first byte of a turn tells: an ASCII byte names the rule that
// takes it, so that a turn costs one table read; a non-ASCII one is decoded
// and judged by its class.
enum Lead : uint8_t {
  LEAD_UNSUPPORTED,  // an ASCII character no rule takes
  LEAD_SPACE,
  LEAD_COMMENT,
  LEAD_NAME,
  LEAD_P,  // a name, or "P%"
  LEAD_DIGIT,
  LEAD_PUNCT,     // an operator that no second character extends
  LEAD_OPERATOR,  // one that a second character may extend
  LEAD_STAR,
  LEAD_DOT,
  LEAD_DOLLAR,
  LEAD_AMPERSAND,
  LEAD_PERCENT,
  LEAD_AT,
  LEAD_QUOTE,
  LEAD_DOUBLE_QUOTE,
  LEAD_NON_ASCII
};

struct LeadTables {
  std::array<Lead, 256> lead{};
  std::array<TOKEN, 128> punct{};  // the token of a LEAD_PUNCT byte
};

constexpr LeadTables make_lead_tables() {
  LeadTables t{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 128)
      t.lead[c] = LEAD_NON_ASCII;
    else if (ascii_class[c] & C_SPACE)
      t.lead[c] = LEAD_SPACE;
    else if (ascii_class[c] & C_LETTER)
      t.lead[c] = LEAD_NAME;
    else if (ascii_class[c] & C_DIGIT)
      t.lead[c] = LEAD_DIGIT;
  }
  t.lead['_'] = LEAD_NAME;
  t.lead['p'] = t.lead['P'] = LEAD_P;
  t.lead[';'] = t.lead['\\'] = LEAD_COMMENT;
  const std::pair<char, TOKEN> punct[] = {
      {'+', TOKEN::PLUS},        {'-', TOKEN::MINUS},        {'/', TOKEN::SLASH},
      {'~', TOKEN::TILDE},       {'#', TOKEN::HASH},         {'(', TOKEN::LEFT_PAREN},
      {')', TOKEN::RIGHT_PAREN}, {'[', TOKEN::LEFT_BRACKET}, {']', TOKEN::RIGHT_BRACKET},
      {'{', TOKEN::LEFT_BRACE},  {'}', TOKEN::RIGHT_BRACE},  {',', TOKEN::COMMA},
      {':', TOKEN::COLON},       {'|', TOKEN::PIPE}};
  for (auto [c, kind] : punct) {
    t.lead[static_cast<unsigned char>(c)] = LEAD_PUNCT;
    t.punct[static_cast<unsigned char>(c)] = kind;
  }
  for (char c : {'^', '=', '<', '>', '!'}) t.lead[static_cast<unsigned char>(c)] = LEAD_OPERATOR;
  t.lead['*'] = LEAD_STAR;
  t.lead['.'] = LEAD_DOT;
  t.lead['$'] = LEAD_DOLLAR;
  t.lead['&'] = LEAD_AMPERSAND;
  t.lead['%'] = LEAD_PERCENT;
  t.lead['@'] = LEAD_AT;
  t.lead['\''] = LEAD_QUOTE;
  t.lead['"'] = LEAD_DOUBLE_QUOTE;
  return t;
}
constexpr LeadTables lead_tables = make_lead_tables();

// One turn at byte `i`, an ASCII byte whose lead the tokeniser's loop does
// not take itself: the bytes consumed. Each lead names its rule; some decide
// by what follows or by the operand-position test.
size_t scan_ascii_turn(Scan& s, size_t i, Lead lead) {
  const auto c = static_cast<unsigned char>(s.line[i]);
  const unsigned char next = byte_at(s, i + 1);
  switch (lead) {
    case LEAD_OPERATOR:
      return rule_operator(s, i);
    // "*" or "P%" where an operand may stand: the program counter.
    case LEAD_STAR:
      return operand_position(s) ? rule_counter(s, i, "$PC", 1) : rule_operator(s, i);
    case LEAD_P:
      if (next == '%' && operand_position(s)) return rule_counter(s, i, "$PC", 2);
      return rule_identifier(s, i);
    case LEAD_DOT:
      return rule_labeldef(s, i);
    // "$" is a hexadecimal prefix anywhere, "&" only where an operand may stand.
    case LEAD_DOLLAR:
      if (is_hex_digit(next)) return rule_prefixed(s, i, 16, hex_value, INT_TYPE::HEXADECIMAL);
      return rule_unsupported(s, {c, 1});
    case LEAD_AMPERSAND:
      if (is_hex_digit(next) && operand_position(s))
        return rule_prefixed(s, i, 16, hex_value, INT_TYPE::HEXADECIMAL);
      s.tokens.push_back(make_token(TOKEN::AMPERSAND));
      return 1;
    case LEAD_PERCENT:
      if (is_bin_digit(next)) return rule_prefixed(s, i, 2, bin_value, INT_TYPE::BINARY);
      return rule_unsupported(s, {c, 1});
    // "@": the logical program counter, anywhere.
    case LEAD_AT:
      return rule_counter(s, i, "$LPC", 1);
    case LEAD_QUOTE: {
      auto [step, code] = scan_char(s, i + 1);
      s.tokens.push_back(make_integer(static_cast<long long>(code), INT_TYPE::CHAR));
      return step;
    }
    case LEAD_DOUBLE_QUOTE: {
      auto [step, text] = scan_string(s, i + 1);
      s.tokens.push_back(make_string(std::move(text)));
      return step;
    }
    default:
      return rule_unsupported(s, {c, 1});
  }
}

}  // namespace

std::pair<int, std::string> scan_identifier(std::u32string_view line) {
  if (line.empty()) return {0, std::string()};
  // The same rule as the line scanner's, on the text spelled in UTF-8.
  const std::string text = encode_utf8(line);
  std::vector<Token> none;
  Scan s{text, nullptr, 0, none, 0, {}};
  const size_t len = scan_name(s, 0).len;
  return {column_at(s, len) - 1, text.substr(0, len)};
}

void tokenise_into(std::string_view line, Name fname, int line_nr, std::vector<Token>& out,
                   bool known_ascii) {
  Scan s{line, fname, line_nr, out, out.size(), {}};
  if (known_ascii) s.ascii = Scan::ASCII;
  size_t i = 0;
  while (i < line.size()) {
    const Lead lead = lead_tables.lead[static_cast<unsigned char>(line[i])];
    switch (lead) {
      case LEAD_SPACE:  // the whole run
        do ++i;
        while (i < line.size() &&
               lead_tables.lead[static_cast<unsigned char>(line[i])] == LEAD_SPACE);
        break;
      // Comment: the rest of the line is ignored.
      case LEAD_COMMENT:
        return;
      case LEAD_NAME:
        i += rule_identifier(s, i);
        break;
      case LEAD_DIGIT:
        i += rule_decimal(s, i);
        break;
      case LEAD_PUNCT:
        out.push_back(make_token(lead_tables.punct[static_cast<unsigned char>(line[i])]));
        ++i;
        break;
      case LEAD_NON_ASCII:
        i += rule_non_ascii(s, i);
        break;
      default:
        i += scan_ascii_turn(s, i, lead);
        break;
    }
  }
}

TokenisedLine tokenise(std::string_view line, Name fname, int line_nr) {
  TokenisedLine result;
  tokenise_into(line, fname, line_nr, result.tokens);
  if (!result.tokens.empty()) {
    result.fname = fname;
    result.line_nr = line_nr;
  }
  return result;
}

}  // namespace vorel
