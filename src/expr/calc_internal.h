// Inside the expression engine: the calculator's operations behind each
// operator key, the number and text helpers they share, the operators that
// token kinds spell, and the two paths of an evaluation. Only the expression engine's sources and
// their tests include this file.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "expr/expr.h"
#include "frame/frame.h"
#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

// Where the current operator stands: its key for messages, the location
// passed to `error` and the scope that "defined(" looks up from.
struct CalcSite {
  std::string_view op_name;
  Name fname = nullptr;
  int line_nr = 0;
  ScopeId eval_scope = ROOT_SCOPE;
};

// The key as messages show it: one leading backquote dropped from a key of
// two or more characters, so the prefix operators read "-", "<" and ">".
std::string_view shown_name(std::string_view op_name);
[[noreturn]] void calc_error(const CalcSite& site, std::string_view message);

// ---- Numbers --------------------------------------------------------------

// The kind test of the calculator: true for an integer or a double, false
// for a text. An integer too large for a double ends the run, reported at
// the expression's location.
bool calc_isnumber(const Value& v, const CalcSite& site);

// Results larger than these end the run instead of exhausting memory
// (lowered in the fuzzing build, see LIMIT_SHIFT).
inline constexpr unsigned long MAX_SHIFT_RESULT_BITS = 16777216ul >> LIMIT_SHIFT;
inline constexpr std::size_t MAX_TEXT_RESULT_CHARS = std::size_t{16777216} >> LIMIT_SHIFT;
inline constexpr std::size_t MAX_TIME_RESULT_BYTES = 1048576;

// Most bytes that the values of one evaluation may hold at once: those its
// names were replaced by and those on the operand stack (see
// value_held_bytes). Each result has a bound of its own, but a line can
// hold many of them: a million uses of one large text, or a million
// results waiting for the operators of a nested expression.
inline constexpr int64_t MAX_EXPRESSION_BYTES = MAX_HELD_VALUE_BYTES;
// Ends the run with "expression values exceed <MAX_EXPRESSION_BYTES> bytes".
[[noreturn]] void too_many_expression_bytes(Name fname, int line_nr);

// The nearest double to (mag + s) * 2^exp2, where mag > 0 and s is 0 when
// `sticky` is false and strictly between 0 and 1 otherwise; ties to even,
// with the reduced precision of subnormal results; an infinity beyond the
// double range.
double round_scaled(mpz_class mag, bool sticky, long exp2);
// The exact quotient a / b (b not 0) rounded to the nearest double, ties to
// even; an infinity when its magnitude lies beyond the double range.
double integer_quotient(const mpz_class& a, const mpz_class& b);
// The integer value of a number: an integer itself, a double truncated
// toward zero exactly; an infinite or NaN double ends the run.
mpz_class integer_value(const Value& number, const CalcSite& site);
// The language's truth value of a condition: TRUE_VALUE or FALSE_VALUE.
inline Value truth(bool b) { return mpz_class(b ? TRUE_VALUE : FALSE_VALUE); }

// ---- Texts (UTF-8, counted in code points) ------------------------------

// Byte offset of the character at position n (the text's size past the end).
std::size_t text_offset(std::string_view text, std::size_t n);
// The code point at the start of a non-empty text.
char32_t first_code_point(std::string_view text);

// ---- Operations -----------------------------------------------------------

// A binary operator after its operand checks: the zero-divisor and the
// shift-count tests, then the operation.
Value calc_binary(CALC_OP op, Value operand1, Value operand2, const CalcSite& site);
// The unary operators and the numeric functions.
Value calc_numeric(CALC_OP op, Value operand1, const CalcSite& site);
// The text functions and "defined(".
Value calc_text(CALC_OP op, Value operand1, const CalcSite& site);

// ---- Integers of 64 bits ----------------------------------------------------
//
// Nearly every operand of a program is an integer that fits 64 bits, and the
// common operators keep it so: the calculator and the evaluation's own
// integer walk compute these operators without GMP. Each rule sets `r` to
// exactly what the operand checks and the operation give for two integers,
// or gives false (and `r` means nothing) where the general path must be
// taken instead: an overflow, a zero divisor, a negative or large shift
// count, a result that is no integer, and every operator not listed. They
// are defined here, so that the walk and the calculator, which run them for
// nearly every operator, take them inline; a flag and an out-parameter,
// rather than an optional, keep the result in a register there.

// The language's truth value of a condition as a 64-bit integer.
inline int64_t small_truth(bool b) { return b ? TRUE_VALUE : FALSE_VALUE; }

inline bool small_binary(CALC_OP op, int64_t a, int64_t b, int64_t& r) {
  switch (op) {
    case CALC_OP::OR:
      r = small_truth(a != 0 || b != 0);
      return true;
    case CALC_OP::AND:
      r = small_truth(a != 0 && b != 0);
      return true;
    case CALC_OP::EQUAL:
    case CALC_OP::ASSIGN_EQUAL:
      r = small_truth(a == b);
      return true;
    case CALC_OP::NOT_EQUAL:
      r = small_truth(a != b);
      return true;
    case CALC_OP::LESS:
      r = small_truth(a < b);
      return true;
    case CALC_OP::LESS_EQUAL:
      r = small_truth(a <= b);
      return true;
    case CALC_OP::GREATER:
      r = small_truth(a > b);
      return true;
    case CALC_OP::GREATER_EQUAL:
      r = small_truth(a >= b);
      return true;
    case CALC_OP::PLUS:
      return !__builtin_add_overflow(a, b, &r);
    case CALC_OP::MINUS:
      return !__builtin_sub_overflow(a, b, &r);
    case CALC_OP::TIMES:
      return !__builtin_mul_overflow(a, b, &r);
    case CALC_OP::DIV:  // rounded toward minus infinity
      if (b == 0 || b == -1) return false;
      r = a / b;
      if (a % b != 0 && (a < 0) != (b < 0)) --r;
      return true;
    case CALC_OP::MOD:  // takes the divisor's sign
      if (b == 0 || b == -1) return false;
      r = a % b;
      if (r != 0 && (r < 0) != (b < 0)) r += b;
      return true;
    case CALC_OP::BIT_AND:  // two's complement, as for any integer
      r = a & b;
      return true;
    case CALC_OP::BIT_OR:
      r = a | b;
      return true;
    case CALC_OP::BIT_XOR:
      r = a ^ b;
      return true;
    case CALC_OP::SHIFT_LEFT:
      if (b < 0 || b > 62) return false;
      return !__builtin_mul_overflow(a, int64_t{1} << b, &r);
    case CALC_OP::SHIFT_RIGHT:  // arithmetic: rounded toward minus infinity
      if (b < 0) return false;
      r = b > 63 ? (a < 0 ? -1 : 0) : a >> b;
      return true;
    default:
      return false;
  }
}

inline bool small_unary(CALC_OP op, int64_t a, int64_t& r) {
  switch (op) {
    case CALC_OP::LOBYTE:
    case CALC_OP::LO:
      r = a & 0xff;
      return true;
    case CALC_OP::HIBYTE:
    case CALC_OP::HI:
      r = (a >> 8) & 0xff;
      return true;
    case CALC_OP::COMPLEMENT:
      r = ~a;
      return true;
    case CALC_OP::NOT:
      r = small_truth(a == 0);
      return true;
    case CALC_OP::NEGATE:
      if (a == INT64_MIN) return false;
      r = -a;
      return true;
    case CALC_OP::INT:
      r = a;
      return true;
    case CALC_OP::ABS:
      if (a == INT64_MIN) return false;
      r = a < 0 ? -a : a;
      return true;
    case CALC_OP::SGN:
      r = (a > 0) - (a < 0);
      return true;
    default:
      return false;
  }
}

// ---- Operator tokens ---------------------------------------------------------

// The operator of each kind whose display text is an operator key, -1 for
// the other kinds: the table that operator_index gives over token_kind_text,
// written out so that it is a constant. Every operator token of every
// conversion and evaluation is classified here, and a table made on first
// use would cost each of them a guard test.
constexpr int fixed_kind_operator(TOKEN kind) {
  switch (kind) {
    case TOKEN::PIPE:
      return operator_row(CALC_OP::BIT_OR);
    case TOKEN::CARET:
      return operator_row(CALC_OP::BIT_XOR);
    case TOKEN::AMPERSAND:
      return operator_row(CALC_OP::BIT_AND);
    case TOKEN::EQUAL:
      return operator_row(CALC_OP::EQUAL);
    case TOKEN::NOT_EQUAL:
      return operator_row(CALC_OP::NOT_EQUAL);
    case TOKEN::LESS_THAN:
      return operator_row(CALC_OP::LESS);
    case TOKEN::LOBYTE:
      return operator_row(CALC_OP::LOBYTE);
    case TOKEN::LESS_THAN_OR_EQUAL:
      return operator_row(CALC_OP::LESS_EQUAL);
    case TOKEN::GREATER_THAN:
      return operator_row(CALC_OP::GREATER);
    case TOKEN::HIBYTE:
      return operator_row(CALC_OP::HIBYTE);
    case TOKEN::GREATER_THAN_OR_EQUAL:
      return operator_row(CALC_OP::GREATER_EQUAL);
    case TOKEN::PLUS:
      return operator_row(CALC_OP::PLUS);
    case TOKEN::MINUS:
      return operator_row(CALC_OP::MINUS);
    case TOKEN::NEG:
      return operator_row(CALC_OP::NEGATE);
    case TOKEN::ASTERISK:
      return operator_row(CALC_OP::TIMES);
    case TOKEN::SLASH:
      return operator_row(CALC_OP::DIVIDE);
    case TOKEN::SHIFT_LEFT:
      return operator_row(CALC_OP::SHIFT_LEFT);
    case TOKEN::SHIFT_RIGHT:
      return operator_row(CALC_OP::SHIFT_RIGHT);
    case TOKEN::TILDE:
      return operator_row(CALC_OP::COMPLEMENT);
    default:
      return -1;
  }
}

// An identifier's operator index, by its lower-case name: worked out on the
// first request and kept with the interned name, so that an expression's
// words cost no key lookup after the first.
int first_operator_index(InternedName& entry, Name name);
inline int name_operator_index(Name name) {
  InternedName& entry = interned(name);
  if (entry.operator_index != InternedName::NOT_ASKED) return entry.operator_index;
  return first_operator_index(entry, name);
}

using FixedKinds = std::array<int8_t, TOKEN_COUNT + 1>;
constexpr FixedKinds make_fixed_kind_operators() {
  FixedKinds t{};
  for (int k = 0; k <= TOKEN_COUNT; ++k)
    t[k] = static_cast<int8_t>(fixed_kind_operator(static_cast<TOKEN>(k)));
  return t;
}
inline constexpr FixedKinds fixed_kinds = make_fixed_kind_operators();

// The date-time formatter of "time$(": English names, a fixed set of
// conversion letters; anything else after "%" rejects the format.
enum class TIME_FORMAT : uint8_t { OK = 1, REJECTED, TOO_LARGE };
TIME_FORMAT format_time(const std::tm& when, std::string_view format, std::string& out);

}  // namespace vorel
