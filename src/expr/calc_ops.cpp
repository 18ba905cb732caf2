// The binary operators: logic, comparisons, arithmetic, bitwise operations,
// shifts of numbers and texts, concatenation and repetition; and the number
// conversions they share with the rest of the calculator.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "expr/calc_internal.h"
#include "expr/expr.h"

namespace vorel {

namespace {

// 2^53: integers up to it in magnitude are exact doubles.
bool fits_exact_double(const mpz_class& z) {
  return mpz_sizeinbase(z.get_mpz_t(), 2) <= 53 || mpz_cmpabs_ui(z.get_mpz_t(), 1ul << 53) <= 0;
}

bool is_zero_number(const Value& v) {
  if (is_int(v)) return std::get<mpz_class>(v) == 0;
  return std::get<double>(v) == 0.0;
}

// Order of two numbers: -1, 0, 1, or 2 when a NaN makes them unordered.
// An integer meets a double exactly, never through a rounded copy.
int compare_numbers(const Value& a, const Value& b) {
  if (is_int(a) && is_int(b)) {
    const int c = cmp(std::get<mpz_class>(a), std::get<mpz_class>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (is_float(a) && is_float(b)) {
    const double x = std::get<double>(a), y = std::get<double>(b);
    if (std::isnan(x) || std::isnan(y)) return 2;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (is_int(a)) {
    const double y = std::get<double>(b);
    if (std::isnan(y)) return 2;
    const int c = mpz_cmp_d(std::get<mpz_class>(a).get_mpz_t(), y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const double x = std::get<double>(a);
  if (std::isnan(x)) return 2;
  const int c = mpz_cmp_d(std::get<mpz_class>(b).get_mpz_t(), x);
  return c < 0 ? 1 : (c > 0 ? -1 : 0);
}

Value comparison(CALC_OP op, const Value& a, const Value& b) {
  int c;
  if (is_text(a)) {
    // UTF-8 byte order is code-point order.
    const int r = std::get<std::string>(a).compare(std::get<std::string>(b));
    c = r < 0 ? -1 : (r > 0 ? 1 : 0);
  } else {
    c = compare_numbers(a, b);
  }
  switch (op) {
    case CALC_OP::EQUAL:
    case CALC_OP::ASSIGN_EQUAL:
      return truth(c == 0);
    case CALC_OP::NOT_EQUAL:
      return truth(c != 0);
    case CALC_OP::LESS:
      return truth(c == -1);
    case CALC_OP::LESS_EQUAL:
      return truth(c == -1 || c == 0);
    case CALC_OP::GREATER:
      return truth(c == 1);
    default:
      return truth(c == 1 || c == 0);  // GREATER_EQUAL
  }
}

// The text repeated `count` times; nothing for a count of 0 or less.
Value repeat_text(const std::string& text, const mpz_class& count, const CalcSite& site) {
  if (count <= 0 || text.empty()) return std::string();
  const std::size_t chars = text_length(text);
  if (count > MAX_TEXT_RESULT_CHARS / chars) calc_error(site, "result of '*' too large");
  const std::size_t n = count.get_ui();
  std::string r;
  r.reserve(text.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += text;
  return r;
}

// The shift count: a number truncated toward zero; a text is refused.
mpz_class shift_count(const Value& operand2, const CalcSite& site) {
  if (is_text(operand2))
    calc_error(
        site, "second operand cannot be a string for operator '" + std::string(site.op_name) + "'");
  return integer_value(operand2, site);
}

// A text without its first (left) or last (right) n characters.
std::string shift_text(const std::string& text, const mpz_class& n, bool left) {
  if (n == 0) return text;
  const std::size_t chars = text_length(text);
  if (n >= chars) return std::string();
  const std::size_t k = n.get_ui();
  if (left) return text.substr(text_offset(text, k));
  return text.substr(0, text_offset(text, chars - k));
}

Value shift_left(const Value& operand1, const Value& operand2, const CalcSite& site) {
  const mpz_class n = shift_count(operand2, site);
  if (!calc_isnumber(operand1, site)) return shift_text(std::get<std::string>(operand1), n, true);
  mpz_class v = integer_value(operand1, site);
  if (v == 0) return v;  // any count, no allocation
  const unsigned long bits = mpz_sizeinbase(v.get_mpz_t(), 2);
  if (bits > MAX_SHIFT_RESULT_BITS || n > MAX_SHIFT_RESULT_BITS - bits)
    calc_error(site, "result of '<<' too large");
  mpz_mul_2exp(v.get_mpz_t(), v.get_mpz_t(), n.get_ui());
  return v;
}

// Arithmetic shift: floor division by 2^n, whatever the size of n.
Value shift_right(const Value& operand1, const Value& operand2, const CalcSite& site) {
  const mpz_class n = shift_count(operand2, site);
  if (!calc_isnumber(operand1, site)) return shift_text(std::get<std::string>(operand1), n, false);
  mpz_class v = integer_value(operand1, site);
  if (n >= mpz_sizeinbase(v.get_mpz_t(), 2)) return mpz_class(v < 0 ? -1 : 0);
  mpz_fdiv_q_2exp(v.get_mpz_t(), v.get_mpz_t(), n.get_ui());
  return v;
}

// The two-number operations below work on their own first operand and
// return it, so that an integer result reuses its limbs instead of taking
// new ones.

Value times(Value& operand1, const Value& operand2, const CalcSite& site) {
  const bool number1 = calc_isnumber(operand1, site);
  if (number1 && is_text(operand2))
    return repeat_text(std::get<std::string>(operand2), integer_value(operand1, site), site);
  if (is_text(operand1) && calc_isnumber(operand2, site))
    return repeat_text(std::get<std::string>(operand1), integer_value(operand2, site), site);
  if (number1 && calc_isnumber(operand2, site)) {
    if (is_int(operand1) && is_int(operand2)) {
      mpz_class& x = std::get<mpz_class>(operand1);
      mpz_mul(x.get_mpz_t(), x.get_mpz_t(), std::get<mpz_class>(operand2).get_mpz_t());
      return std::move(operand1);
    }
    return number_to_double(operand1) * number_to_double(operand2);
  }
  calc_error(site, "operator '*' doesn't work on two strings");
}

// "+", "-", "/", "div", "mod", "&", "|", "^" on checked operands.
Value arithmetic(CALC_OP op, Value& a, const Value& b, const CalcSite& site) {
  if (is_text(a)) {
    std::string& x = std::get<std::string>(a);
    const std::string& y = std::get<std::string>(b);
    if (x.size() + y.size() > MAX_TEXT_RESULT_CHARS &&
        text_length(x) + text_length(y) > MAX_TEXT_RESULT_CHARS)
      calc_error(site, "result of '+' too large");
    x += y;
    return std::move(a);
  }
  const bool ints = is_int(a) && is_int(b);
  switch (op) {
    case CALC_OP::PLUS:
      if (!ints) return number_to_double(a) + number_to_double(b);
      mpz_add(std::get<mpz_class>(a).get_mpz_t(), std::get<mpz_class>(a).get_mpz_t(),
              std::get<mpz_class>(b).get_mpz_t());
      return std::move(a);
    case CALC_OP::MINUS:
      if (!ints) return number_to_double(a) - number_to_double(b);
      mpz_sub(std::get<mpz_class>(a).get_mpz_t(), std::get<mpz_class>(a).get_mpz_t(),
              std::get<mpz_class>(b).get_mpz_t());
      return std::move(a);
    case CALC_OP::DIVIDE: {
      if (!ints) return number_to_double(a) / number_to_double(b);
      const double q = integer_quotient(std::get<mpz_class>(a), std::get<mpz_class>(b));
      if (std::isinf(q)) calc_error(site, "result of '/' too large");
      return q;
    }
    default:
      break;
  }
  // The rest take two integers (truncated by the operand checks).
  mpz_ptr x = std::get<mpz_class>(a).get_mpz_t();
  mpz_srcptr y = std::get<mpz_class>(b).get_mpz_t();
  switch (op) {
    case CALC_OP::DIV:
      mpz_fdiv_q(x, x, y);
      break;
    case CALC_OP::MOD:
      mpz_fdiv_r(x, x, y);
      break;
    case CALC_OP::BIT_AND:
      mpz_and(x, x, y);
      break;
    case CALC_OP::BIT_OR:
      mpz_ior(x, x, y);
      break;
    default:
      mpz_xor(x, x, y);
      break;  // BIT_XOR
  }
  return std::move(a);
}

}  // namespace

double number_to_double(const Value& number) {
  if (is_float(number)) return std::get<double>(number);
  return integer_to_double(std::get<mpz_class>(number));
}

double integer_quotient(const mpz_class& a, const mpz_class& b) {
  const bool negative = (sgn(a) < 0) != (sgn(b) < 0);
  // Both exact as doubles: one IEEE division is correctly rounded.
  if (fits_exact_double(a) && fits_exact_double(b)) return a.get_d() / b.get_d();
  if (a == 0) return negative ? -0.0 : 0.0;
  // Scale the dividend so that the quotient has at least 55 bits; the
  // remainder then only decides ties.
  const mpz_class x = abs(a), y = abs(b);
  const long bits_x = static_cast<long>(mpz_sizeinbase(x.get_mpz_t(), 2));
  const long bits_y = static_cast<long>(mpz_sizeinbase(y.get_mpz_t(), 2));
  const long k = std::max(0L, 55 + bits_y - bits_x);
  mpz_class q, r, scaled = x;
  mpz_mul_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), static_cast<mp_bitcnt_t>(k));
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), scaled.get_mpz_t(), y.get_mpz_t());
  const double d = round_scaled(q, r != 0, -k);
  return negative ? -d : d;
}

mpz_class integer_value(const Value& number, const CalcSite& site) {
  if (is_int(number)) return std::get<mpz_class>(number);
  std::optional<mpz_class> n = finite_integer_part(std::get<double>(number));
  if (!n)
    calc_error(site, "operand of operator '" + std::string(shown_name(site.op_name)) +
                         "' is not a finite number");
  return std::move(*n);
}

bool number_is_true(const Value& number) {
  if (is_int(number)) return std::get<mpz_class>(number) != 0;
  return std::get<double>(number) != 0.0;
}

Value calc_binary(CALC_OP op, Value operand1, Value operand2, const CalcSite& site) {
  // Zero divisor: seen after truncation, so "div" and "mod" refuse any
  // divisor between -1 and 1.
  if ((op == CALC_OP::DIVIDE || op == CALC_OP::DIV || op == CALC_OP::MOD) &&
      is_zero_number(operand2))
    calc_error(site, "divison by zero");
  // Shift count: a number whose truncation is below 0; a text count is
  // refused by the shift itself.
  if ((op == CALC_OP::SHIFT_LEFT || op == CALC_OP::SHIFT_RIGHT) && calc_isnumber(operand2, site) &&
      integer_value(operand2, site) < 0)
    calc_error(site, "negative shift count not allowed");

  switch (op) {
    case CALC_OP::OR:
      return truth(number_is_true(operand1) || number_is_true(operand2));
    case CALC_OP::AND:
      return truth(number_is_true(operand1) && number_is_true(operand2));
    case CALC_OP::EQUAL:
    case CALC_OP::ASSIGN_EQUAL:
    case CALC_OP::NOT_EQUAL:
    case CALC_OP::LESS:
    case CALC_OP::LESS_EQUAL:
    case CALC_OP::GREATER:
    case CALC_OP::GREATER_EQUAL:
      return comparison(op, operand1, operand2);
    case CALC_OP::TIMES:
      return times(operand1, operand2, site);
    case CALC_OP::SHIFT_LEFT:
      return shift_left(operand1, operand2, site);
    case CALC_OP::SHIFT_RIGHT:
      return shift_right(operand1, operand2, site);
    default:
      return arithmetic(op, operand1, operand2, site);
  }
}

}  // namespace vorel
