// The line tokeniser: one source line (or -D value) to its tokens.
//
// The line is decoded to code points once and scanned left to right; each
// turn ends the scan at a comment, skips white space, or lets the first rule
// that takes the character append one token. Ten blanks are appended before
// the scan so that every rule may look a few characters ahead without
// testing for the end of the line.
#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "frame/state.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

constexpr size_t LOOKAHEAD_PADDING = 10;

// ---------------------------------------------------------------------------
// Character classes, with an ASCII table in front of the Unicode data.

enum : uint8_t { C_SPACE = 1, C_LETTER = 2, C_DIGIT = 4, C_HEX = 8 };

constexpr std::array<uint8_t, 128> make_ascii_classes() {
  std::array<uint8_t, 128> t{};
  for (int c = 9; c <= 13; ++c) t[c] |= C_SPACE;
  for (int c = 28; c <= 32; ++c) t[c] |= C_SPACE;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= C_LETTER;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= C_LETTER;
  for (int c = '0'; c <= '9'; ++c) t[c] |= C_DIGIT | C_HEX;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= C_HEX;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= C_HEX;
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

namespace {

// A name character: a letter, "_", or anything with a Unicode numeric value
// (superscript digits, vulgar fractions and Roman numerals included).
bool is_name_char(char32_t c) {
  if (c < 128) return c == '_' || (ascii_class[c] & (C_LETTER | C_DIGIT));
  return u_isalpha(static_cast<UChar32>(c)) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The value of a decimal digit (general category Nd), or -1.
int decimal_digit_value(char32_t c) {
  if (c < 128) return (ascii_class[c] & C_DIGIT) ? static_cast<int>(c - '0') : -1;
  if (u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(static_cast<UChar32>(c));
}

// Hexadecimal and binary digits are ASCII only.
bool is_hex_digit(char32_t c) { return c < 128 && (ascii_class[c] & C_HEX); }
bool is_bin_digit(char32_t c) { return c == '0' || c == '1'; }
bool is_separator(char32_t c) { return c == '_' || c == '\''; }

// Length of the name at the start of `s`: the first character untested,
// then name characters, then at most one "%", which ends the name.
size_t name_length(std::u32string_view s) {
  if (s.empty()) return 0;
  size_t k = 1;
  while (k < s.size() && is_name_char(s[k])) ++k;
  if (k < s.size() && s[k] == '%') ++k;
  return k;
}

// The length of the run of white space that opens `line`; the first
// character, white space by the caller's test, is not examined.
size_t skip_whitespace(std::u32string_view line) {
  size_t k = 1;
  while (k < line.size() && is_source_white_space(line[k])) ++k;
  return k;
}

// ---------------------------------------------------------------------------
// The state of one call.

struct Scan {
  std::u32string_view line;  // padded
  Name fname;
  int line_nr;
  std::vector<Token> tokens;
  std::string scratch;  // reused for UTF-8 names and digit strings
};

// The UTF-8 text of `count` characters from `pos`, in the scan's scratch.
const std::string& utf8_slice(Scan& s, size_t pos, size_t count) {
  s.scratch.clear();
  for (size_t k = pos; k < pos + count; ++k) {
    const char32_t c = s.line[k];
    if (c < 0x80)
      s.scratch += static_cast<char>(c);  // most names are ASCII: no call
    else
      append_utf8(s.scratch, c);
  }
  return s.scratch;
}

// Whether an operand may follow the identifier `name`, by its lower-case
// form: asked of the context once per interned name and kept with it.
bool name_takes_operand(Name name) {
  InternedName& entry = interned(name);
  if (entry.operand_position == InternedName::NOT_ASKED)
    entry.operand_position =
        tokeniser_state.context.is_operand_position_word(*name_traits(name).lower);
  return entry.operand_position != 0;
}

bool contains_macro_name(const std::string& text) {
  return tokeniser_state.early_macro_defs.find(text) != tokeniser_state.early_macro_defs.end();
}

// Whether an operand may start here, judged by the line's previous token:
// none yet, an opening bracket, "#", an assignment, ",", "!", or a token
// whose text is a directive word, a mnemonic, an operator key (any case) or
// a macro name met so far (exact case). Decides how "*", "P%" and "&" read.
// An identifier's lower-case form is the one kept with its interned name.
bool operand_position(const Scan& s) {
  if (s.tokens.empty()) return true;
  const Token& last = s.tokens.back();
  switch (last.kind) {
    case TOKEN::LEFT_PAREN:
    case TOKEN::LEFT_BRACKET:
    case TOKEN::HASH:
    case TOKEN::ASSIGNMENT:
    case TOKEN::COMMA:
    case TOKEN::EXCLAMATION_MARK:
      return true;
    default:
      break;
  }
  if (last.kind == TOKEN::IDENTIFIER)
    return name_takes_operand(last.v.name) || contains_macro_name(*last.v.name);
  std::string text = token_to_string(last);
  return tokeniser_state.context.is_operand_position_word(to_lower(text)) ||
         contains_macro_name(text);
}

// Whether the previous token reads "macro" in lower case.
bool after_word_macro(const Scan& s) {
  if (s.tokens.empty() || s.tokens.back().kind != TOKEN::IDENTIFIER) return false;
  return std::string_view(*name_traits(s.tokens.back().v.name).lower) == "macro";
}

// ---------------------------------------------------------------------------
// Numeric literals.

// Digits of one base from the start of `line`, whose first character the
// caller has tested: digit separators "_" and "'" may follow any digit and
// are dropped. The digits go to `digits` as ASCII, for one conversion of the
// whole literal; returns the characters consumed, separators included.
template <typename DigitValue>
size_t scan_digits(std::u32string_view line, DigitValue value, std::string& digits) {
  static const char ascii[] = "0123456789abcdef";
  digits += ascii[value(line[0])];
  size_t k = 1;
  for (; k < line.size(); ++k) {
    if (is_separator(line[k])) continue;
    int v = value(line[k]);
    if (v < 0) break;
    digits += ascii[v];
  }
  return k;
}

int hex_value(char32_t c) {
  if (!is_hex_digit(c)) return -1;
  return c <= '9' ? static_cast<int>(c - '0') : static_cast<int>((c | 0x20) - 'a' + 10);
}
int bin_value(char32_t c) { return is_bin_digit(c) ? static_cast<int>(c - '0') : -1; }

// The three digit scanners of the numeric rules.
size_t get_decimal(std::u32string_view line, std::string& digits) {
  return scan_digits(line, decimal_digit_value, digits);
}
size_t get_hexadecimal(std::u32string_view line, std::string& digits) {
  return scan_digits(line, hex_value, digits);
}
size_t get_binary(std::u32string_view line, std::string& digits) {
  return scan_digits(line, bin_value, digits);
}

// The integer token of ASCII digits in `base`: small values straight into
// the token, larger ones through one GMP conversion of the whole string.
Token integer_token(const std::string& digits, int base, INT_TYPE notation) {
  const size_t fast = base == 10 ? 18 : base == 16 ? 15 : 62;
  if (digits.size() <= fast) {
    long long v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    return make_integer(v, notation);
  }
  mpz_class v;
  v.set_str(digits, base);
  return make_integer(v, notation);
}

// decimal: digits [ "." digits ] -- a point makes a float only when a
// decimal digit follows it directly.
size_t rule_decimal(Scan& s, size_t i) {
  std::string& digits = s.scratch;
  digits.clear();
  size_t step = get_decimal(s.line.substr(i), digits);
  if (s.line[i + step] == '.' && decimal_digit_value(s.line[i + step + 1]) >= 0) {
    const size_t int_digits = digits.size();
    digits += '.';
    size_t step2 = get_decimal(s.line.substr(i + step + 1), digits);
    double value = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
      // Out of range leaves the value alone: a literal with a non-zero
      // integer part overflowed, one without underflowed.
      bool int_part_zero = digits.find_first_not_of('0') >= int_digits;
      value = int_part_zero ? 0.0 : HUGE_VAL;
    }
    s.tokens.push_back(make_float(value));
    return step + 1 + step2;
  }
  s.tokens.push_back(integer_token(digits, 10, INT_TYPE::DECIMAL));
  return step;
}

// "$" or "&" hexdigits, and "%" bindigits: the prefix has been tested.
size_t rule_prefixed(Scan& s, size_t i, size_t (*scanner)(std::u32string_view, std::string&),
                     int base, INT_TYPE notation) {
  s.scratch.clear();
  size_t step = scanner(s.line.substr(i + 1), s.scratch);
  s.tokens.push_back(integer_token(s.scratch, base, notation));
  return step + 1;
}

// ---------------------------------------------------------------------------
// Character and string literals. Each scanner is given the rest of the padded
// line from the character after the opening quote and returns the characters
// the literal occupies, both quotes included, with its value.

bool is_escapable(char32_t c) { return c == '\'' || c == '"' || c == '\\'; }

// char ' | \ escapable ' -- one character or one escape, nothing else.
std::pair<size_t, char32_t> scan_char(std::u32string_view line, Name fname, int line_nr) {
  const char32_t c0 = line[0], c1 = line[1], c2 = line[2];
  if (c0 == '\'') error("empty char '' not allowed", fname, line_nr);
  if (c0 == '\\' && is_escapable(c1) && c2 == '\'') return {4, c1};
  if (c0 != '\\' && c1 == '\'') return {3, c0};
  error("invalid or unterminated char", fname, line_nr);
}

// { char | \ escapable } " -- closed on the same line; the padding is never
// content.
std::pair<size_t, std::string> scan_string(std::u32string_view line, Name fname, int line_nr) {
  const size_t limit = line.size() - LOOKAHEAD_PADDING;
  std::string text;
  size_t k = 0;
  while (k < limit && line[k] != '"') {
    if (line[k] == '\\') {
      const char32_t next = line[k + 1];
      if (!is_escapable(next)) {
        std::string escaped;
        append_utf8(escaped, next);
        error("unknown escaped char '\\" + text_for_message(escaped) + "'", fname, line_nr);
      }
      text += static_cast<char>(next);
      k += 2;
    } else {
      append_utf8(text, line[k]);
      ++k;
    }
  }
  if (line[k] != '"') error("unterminated string", fname, line_nr);
  return {k + 2, std::move(text)};
}

// ---------------------------------------------------------------------------
// Identifiers and label definitions.

// name [ "(" | "$(" | "$~(" ] -- the suffix only when the lower-case name
// with it is a built-in function; the "(" itself stays for the next token.
size_t rule_identifier(Scan& s, size_t i) {
  size_t step = name_length(s.line.substr(i));
  std::string name = utf8_slice(s, i, step);
  const char32_t a = s.line[i + step], b = s.line[i + step + 1], c = s.line[i + step + 2];
  const char* suffix = nullptr;
  if (a == '(')
    suffix = "(";
  else if (a == '$' && b == '(')
    suffix = "$(";
  else if (a == '$' && b == '~' && c == '(')
    suffix = "$~(";
  bool is_function = suffix && tokeniser_state.context.is_function_key(to_lower(name) + suffix);
  if (is_function) {
    name += suffix;
    step += std::strlen(suffix) - 1;  // the "$" and "~"; the "(" stays
  } else if (after_word_macro(s)) {
    // Macro names count for the operand test of every later token.
    tokeniser_state.early_macro_defs.insert(name);
  }
  s.tokens.push_back(make_identifier(intern(name), static_cast<int>(i) + 1));
  return step;
}

// "." name | ".*" name | ".^" name | "." -- a period not followed by a
// name (directly or after "*" or "^") is an anonymous label, and only the
// period is consumed. Returns the characters consumed from the period.
size_t rule_labeldef(Scan& s, size_t i) {
  const char32_t c1 = s.line[i + 1], c2 = s.line[i + 2];
  if (is_name_start_char(c1)) {
    size_t len = name_length(s.line.substr(i + 1));
    s.tokens.push_back(make_labeldef(intern(utf8_slice(s, i + 1, len)), SCOPE::CURRENT));
    return 1 + len;
  }
  if ((c1 == '*' || c1 == '^') && is_name_start_char(c2)) {
    size_t len = name_length(s.line.substr(i + 2));
    SCOPE scope = c1 == '*' ? SCOPE::ROOT : SCOPE::PARENT;
    s.tokens.push_back(make_labeldef(intern(utf8_slice(s, i + 2, len)), scope));
    return 2 + len;
  }
  char name[32];
  std::snprintf(name, sizeof name, "$ANON%06llX",
                static_cast<unsigned long long>(tokeniser_state.anon_label_counter));
  tokeniser_state.anon_label_counter += 1;
  s.tokens.push_back(make_labeldef(intern(name), SCOPE::CURRENT));
  return 1;
}

// ---------------------------------------------------------------------------
// Operators and punctuation: one or two characters, read from the left.
// Returns 0 when the character is none of them.
size_t rule_operator(Scan& s, size_t i) {
  const char32_t c = s.line[i], n = s.line[i + 1];
  auto put = [&](TOKEN kind, size_t len) {
    s.tokens.push_back(make_token(kind));
    return len;
  };
  auto assign = [&](SCOPE scope, size_t len) {
    s.tokens.push_back(make_assignment(scope));
    return len;
  };
  switch (c) {
    case '+':
      return put(TOKEN::PLUS, 1);
    case '-':
      return put(TOKEN::MINUS, 1);
    case '*':
      return n == '=' ? assign(SCOPE::ROOT, 2) : put(TOKEN::ASTERISK, 1);
    case '/':
      return put(TOKEN::SLASH, 1);
    case '~':
      return put(TOKEN::TILDE, 1);
    case '#':
      return put(TOKEN::HASH, 1);
    case '(':
      return put(TOKEN::LEFT_PAREN, 1);
    case ')':
      return put(TOKEN::RIGHT_PAREN, 1);
    case '[':
      return put(TOKEN::LEFT_BRACKET, 1);
    case ']':
      return put(TOKEN::RIGHT_BRACKET, 1);
    case '{':
      return put(TOKEN::LEFT_BRACE, 1);
    case '}':
      return put(TOKEN::RIGHT_BRACE, 1);
    case ',':
      return put(TOKEN::COMMA, 1);
    case ':':
      return put(TOKEN::COLON, 1);
    case '|':
      return put(TOKEN::PIPE, 1);
    case '^':
      return n == '=' ? assign(SCOPE::PARENT, 2) : put(TOKEN::CARET, 1);
    case '&':
      return put(TOKEN::AMPERSAND, 1);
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
    default:
      return 0;
  }
}

// One turn at `i`: the characters consumed (past the end of the line for a
// comment).
size_t scan_turn(Scan& s, size_t i) {
  const char32_t c = s.line[i];
  // Comment: the rest of the line is ignored.
  if (c == ';' || c == '\\') return s.line.size();
  // White space: the whole run, no token.
  if (is_source_white_space(c)) return skip_whitespace(s.line.substr(i));
  if (c == '\'') {
    auto [step, code] = scan_char(s.line.substr(i + 1), s.fname, s.line_nr);
    s.tokens.push_back(make_integer(static_cast<long long>(code), INT_TYPE::CHAR));
    return step;
  }
  if (c == '"') {
    auto [step, text] = scan_string(s.line.substr(i + 1), s.fname, s.line_nr);
    s.tokens.push_back(make_string(std::move(text)));
    return step;
  }
  // "*" or "P%" where an operand may stand: the program counter.
  const bool p_percent = (c == 'p' || c == 'P') && s.line[i + 1] == '%';
  if ((c == '*' || p_percent) && operand_position(s)) {
    s.tokens.push_back(make_identifier(intern("$PC"), static_cast<int>(i) + 1));
    return p_percent ? 2 : 1;
  }
  if (is_name_start_char(c)) return rule_identifier(s, i);
  if (c == '.') return rule_labeldef(s, i);
  if (decimal_digit_value(c) >= 0) return rule_decimal(s, i);
  // "$" is a hexadecimal prefix anywhere, "&" only where an operand may stand.
  if ((c == '$' || (c == '&' && operand_position(s))) && is_hex_digit(s.line[i + 1]))
    return rule_prefixed(s, i, get_hexadecimal, 16, INT_TYPE::HEXADECIMAL);
  if (c == '%' && is_bin_digit(s.line[i + 1]))
    return rule_prefixed(s, i, get_binary, 2, INT_TYPE::BINARY);
  // "@": the logical program counter, anywhere.
  if (c == '@') {
    s.tokens.push_back(make_identifier(intern("$LPC"), static_cast<int>(i) + 1));
    return 1;
  }
  if (size_t step = rule_operator(s, i)) return step;
  // Anything else is kept for a later stage to judge.
  s.tokens.push_back(make_unsupported(c));
  return 1;
}

}  // namespace

std::pair<int, std::string> scan_identifier(std::u32string_view line) {
  size_t len = name_length(line);
  return {static_cast<int>(len), encode_utf8(line.substr(0, len))};
}

TokenisedLine tokenise(std::string_view line, Name fname, int line_nr) {
  // One decode buffer for the run: tokenise is never re-entered.
  std::u32string& text = tokeniser_state.text;
  decode_utf8_into(line, text);
  const size_t end = text.size();
  text.append(LOOKAHEAD_PADDING, U' ');

  // Tokens gather in a reused buffer and move to a vector of exact size,
  // so a long line neither regrows its result nor keeps spare capacity.
  std::vector<Token>& buffer = tokeniser_state.tokens;
  buffer.clear();
  Scan s{text, fname, line_nr, std::move(buffer), {}};
  size_t i = 0;
  while (i < end) i += scan_turn(s, i);

  TokenisedLine result;
  if (!s.tokens.empty()) {
    result.fname = fname;
    result.line_nr = line_nr;
    result.tokens.assign(std::make_move_iterator(s.tokens.begin()),
                         std::make_move_iterator(s.tokens.end()));
  }
  buffer = std::move(s.tokens);
  return result;
}

}  // namespace vorel
