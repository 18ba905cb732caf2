// The unary operators and the numeric functions. The domain tests compare
// the operand exactly with the bounds -1, 0 and 1, before any rounding, and
// a NaN fails none of them.
#include <cmath>
#include <numbers>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/state.h"

namespace vorel {

namespace {

// Exact sign of a number against zero: -1, 0, 1; NaN gives 2.
int sign_of(const Value& v) {
  if (is_int(v)) return sgn(std::get<mpz_class>(v));
  const double d = std::get<double>(v);
  if (std::isnan(d)) return 2;
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Outside [-1, 1], compared exactly.
bool outside_unit_range(const Value& v) {
  if (is_int(v)) return mpz_cmpabs_ui(std::get<mpz_class>(v).get_mpz_t(), 1) > 0;
  const double d = std::get<double>(v);
  return d < -1.0 || d > 1.0;
}

mpz_class low_byte(const mpz_class& z) {
  mpz_class r;
  mpz_fdiv_r_2exp(r.get_mpz_t(), z.get_mpz_t(), 8);  // two's complement AND 255
  return r;
}

mpz_class high_byte(const mpz_class& z) {
  mpz_class r;
  mpz_fdiv_q_2exp(r.get_mpz_t(), z.get_mpz_t(), 8);  // arithmetic shift
  return low_byte(r);
}

Value random_number(const mpz_class& n, const CalcSite& site) {
  if (n <= 0) calc_error(site, "rnd() not defined for negative values or 0");
  if (n == 1) return expr_state.random.draw_double();
  return expr_state.random.draw_int(mpz_class(1), n);
}

}  // namespace

Value calc_numeric(CALC_OP op, Value operand1, const CalcSite& site) {
  // Integer-only operators: the operand checks left an integer.
  switch (op) {
    case CALC_OP::LOBYTE:
    case CALC_OP::LO:
      return low_byte(std::get<mpz_class>(operand1));
    case CALC_OP::HIBYTE:
    case CALC_OP::HI:
      return high_byte(std::get<mpz_class>(operand1));
    case CALC_OP::COMPLEMENT: {
      mpz_class r;
      mpz_com(r.get_mpz_t(), std::get<mpz_class>(operand1).get_mpz_t());
      return r;
    }
    case CALC_OP::RND:
      return random_number(std::get<mpz_class>(operand1), site);
    default:
      break;
  }

  // Operators that keep an integer operand an integer.
  if (is_int(operand1)) {
    const mpz_class& z = std::get<mpz_class>(operand1);
    switch (op) {
      case CALC_OP::NOT:
        return truth(z == 0);
      case CALC_OP::NEGATE:
        return mpz_class(-z);
      case CALC_OP::INT:
        return operand1;
      case CALC_OP::ABS:
        return mpz_class(abs(z));
      case CALC_OP::SGN:
        return mpz_class(sgn(z));
      default:
        break;
    }
  } else {
    const double d = std::get<double>(operand1);
    switch (op) {
      case CALC_OP::NOT:
        return truth(d == 0.0);
      case CALC_OP::NEGATE:
        return -d;
      case CALC_OP::INT: {
        std::optional<mpz_class> n = finite_integer_part(d);
        if (!n) calc_error(site, "int() not defined for infinite values or nan");
        return std::move(*n);
      }
      case CALC_OP::ABS:
        return std::fabs(d);
      case CALC_OP::SGN:
        return mpz_class(d < 0 ? -1 : (d == 0 ? 0 : 1));  // NaN gives 1
      default:
        break;
    }
  }

  // Domain tests on the exact operand.
  const int sign = sign_of(operand1);
  switch (op) {
    case CALC_OP::ASN:
      if (outside_unit_range(operand1)) calc_error(site, "asn() only defined for [-1,1]");
      break;
    case CALC_OP::ACS:
      if (outside_unit_range(operand1)) calc_error(site, "acs() only defined for [-1,1]");
      break;
    case CALC_OP::SQR:
      if (sign == -1) calc_error(site, "sqr() not defined for negative values");
      break;
    case CALC_OP::LOG:
      if (sign == -1 || sign == 0) calc_error(site, "log() not defined for negative values or 0");
      break;
    case CALC_OP::LN:
      if (sign == -1 || sign == 0) calc_error(site, "ln() not defined for negative values or 0");
      break;
    default:
      break;
  }

  // Floating-point functions: an integer enters as its nearest double.
  const double x = number_to_double(operand1);
  // sin, cos and tan have no value at an infinity.
  if ((op == CALC_OP::SIN || op == CALC_OP::COS || op == CALC_OP::TAN) && std::isinf(x))
    calc_error(site, std::string(operators[operator_row(op)].key.substr(0, 3)) +
                         "() not defined for infinite values");
  switch (op) {
    case CALC_OP::SIN:
      return std::sin(x);
    case CALC_OP::COS:
      return std::cos(x);
    case CALC_OP::TAN:
      return std::tan(x);
    case CALC_OP::ASN:
      return std::asin(x);
    case CALC_OP::ACS:
      return std::acos(x);
    case CALC_OP::ATN:
      return std::atan(x);
    case CALC_OP::DEG:
      return x * (180.0 / std::numbers::pi);
    case CALC_OP::RAD:
      return x * (std::numbers::pi / 180.0);
    case CALC_OP::SQR:
      return std::sqrt(x);
    case CALC_OP::LOG:
      return std::log10(x);
    case CALC_OP::LN:
      return std::log(x);
    default: {  // EXP
      const double r = std::exp(x);
      if (std::isinf(r) && std::isfinite(x)) calc_error(site, "exp() result too large");
      return r;
    }
  }
}

}  // namespace vorel
