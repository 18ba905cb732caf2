// Conversions between Values and the forms around them: one-token literal
// lists, the number test, reading the number at the start of a text, and the
// evaluation result's kind tests.
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

#include "expr/calc_internal.h"
#include "expr/expr.h"

namespace vorel {

Token literal_token(const Value& val) {
  // Always decimal: the value shows as it is now, not as it was first written.
  if (const mpz_class* i = std::get_if<mpz_class>(&val)) return make_integer(*i, INT_TYPE::DECIMAL);
  if (const double* d = std::get_if<double>(&val)) return make_float(*d);
  return make_string(std::get<std::string>(val));
}

RpnList literal_to_rpn(const Value& val) { return RpnList{literal_token(val)}; }

// ---------------------------------------------------------------------------
// Integers and doubles.

namespace {

// The smallest magnitude that rounds beyond the largest double.
const mpz_class& double_overflow_limit() {
  static const mpz_class limit = (mpz_class(1) << 1024) - (mpz_class(1) << 970);
  return limit;
}

const char* const kTooLarge = "integer too large to convert to a floating-point number";

bool integer_fits_double(const mpz_class& z) {
  // Below 2^1023 every integer fits; only the top bit length needs the
  // compare. Fewer than 16 limbs is fewer than 1024 bits, read without a call.
  if (mpz_size(z.get_mpz_t()) < 1024 / GMP_NUMB_BITS) return true;
  if (mpz_sizeinbase(z.get_mpz_t(), 2) < 1024) return true;
  return mpz_cmpabs(z.get_mpz_t(), double_overflow_limit().get_mpz_t()) < 0;
}

// Values and evaluation results alike: both variants start with the
// integer and the double.
template <class V>
bool number_check(const V& n, Name fname, int line_nr) {
  if (const mpz_class* i = std::get_if<mpz_class>(&n)) {
    if (!integer_fits_double(*i)) error(kTooLarge, fname, line_nr);
    return true;
  }
  return n.index() == 1;
}

}  // namespace

bool isnumber(const Value& n) { return number_check(n, nullptr, 0); }

bool isnumber(const Value& n, Name fname, int line_nr) { return number_check(n, fname, line_nr); }

double round_scaled(mpz_class mag, bool sticky, long exp2) {
  long n = static_cast<long>(mpz_sizeinbase(mag.get_mpz_t(), 2));
  if (n <= 53 && !sticky) return std::ldexp(mag.get_d(), static_cast<int>(exp2));
  if (n < 55) {
    // Room for a round bit below the kept bits, so that `sticky` counts.
    mag <<= 55 - n;
    exp2 -= 55 - n;
    n = 55;
  }
  const long lead = n - 1 + exp2;  // exponent of the leading bit
  const long keep = lead >= -1022 ? 53 : 53 - (-1022 - lead);
  const long drop = n - keep;  // at least 2
  mpz_class m;
  mpz_fdiv_q_2exp(m.get_mpz_t(), mag.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
  const bool round = mpz_tstbit(mag.get_mpz_t(), static_cast<mp_bitcnt_t>(drop - 1));
  const bool rest = sticky || static_cast<long>(mpz_scan1(mag.get_mpz_t(), 0)) < drop - 1;
  if (round && (rest || mpz_odd_p(m.get_mpz_t()))) ++m;
  const long scale = exp2 + drop;
  if (scale > 4096) return m == 0 ? 0.0 : HUGE_VAL;
  return std::ldexp(m.get_d(), static_cast<int>(scale));
}

double integer_to_double(const mpz_class& z) {
  if (mpz_sizeinbase(z.get_mpz_t(), 2) <= 53) return mpz_get_d(z.get_mpz_t());  // exact
  const double d = round_scaled(abs(z), false, 0);
  return sgn(z) < 0 ? -d : d;
}

std::optional<mpz_class> finite_integer_part(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  return mpz_class(d);  // mpz_set_d truncates toward zero, exactly
}

// ---------------------------------------------------------------------------
// Reading the number at the start of a text.

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Integer form: blanks, an optional sign, digits with single "_" between
// two digits, blanks. Returns the length of the longest prefix that matches.
size_t longest_integer_prefix(std::string_view s) {
  enum { LEAD, SIGN, DIGITS, SEP, TRAIL } st = LEAD;
  size_t best = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    switch (st) {
      case LEAD:
        if (is_blank(c)) continue;
        if (c == '+' || c == '-') {
          st = SIGN;
          continue;
        }
        if (!is_digit(c)) return best;
        st = DIGITS;
        break;
      case SIGN:
      case SEP:
        if (!is_digit(c)) return best;
        st = DIGITS;
        break;
      case DIGITS:
        if (c == '_') {
          st = SEP;
          continue;
        }
        if (is_blank(c))
          st = TRAIL;
        else if (!is_digit(c))
          return best;
        break;
      case TRAIL:
        if (!is_blank(c)) return best;
        break;
    }
    best = i + 1;  // DIGITS and TRAIL accept
  }
  return best;
}

// Floating-point form: blanks, an optional sign, a mantissa (digits with an
// optional "." and more digits, or "." and digits), an optional exponent,
// blanks; single "_" between two digits. Only prefixes holding the "." count:
// a prefix without one is read in the integer form. Returns 0 for none.
size_t longest_float_prefix(std::string_view s) {
  enum { LEAD, SIGN, INT, INT_SEP, DOT_FIRST, DOT, FRAC, FRAC_SEP, E, E_SIGN, EXP, EXP_SEP, TRAIL };
  int st = LEAD;
  bool seen_dot = false;
  size_t best = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool digit = is_digit(c);
    const bool e = c == 'e' || c == 'E';
    switch (st) {
      case LEAD:
        if (is_blank(c))
          st = LEAD;
        else if (c == '+' || c == '-')
          st = SIGN;
        else if (digit)
          st = INT;
        else if (c == '.')
          st = DOT_FIRST;
        else
          return best;
        break;
      case SIGN:
        if (digit)
          st = INT;
        else if (c == '.')
          st = DOT_FIRST;
        else
          return best;
        break;
      case INT:
        if (digit)
          st = INT;
        else if (c == '_')
          st = INT_SEP;
        else if (c == '.')
          st = DOT;
        else if (e)
          st = E;
        else if (is_blank(c))
          st = TRAIL;
        else
          return best;
        break;
      case DOT_FIRST:
        if (!digit) return best;
        st = FRAC;
        break;
      case DOT:
      case FRAC:
        if (digit)
          st = FRAC;
        else if (c == '_' && st == FRAC)
          st = FRAC_SEP;
        else if (e)
          st = E;
        else if (is_blank(c))
          st = TRAIL;
        else
          return best;
        break;
      case INT_SEP:
      case FRAC_SEP:
      case EXP_SEP:
        if (!digit) return best;
        st = st == INT_SEP ? INT : st == FRAC_SEP ? FRAC : EXP;
        break;
      case E:
        if (c == '+' || c == '-')
          st = E_SIGN;
        else if (digit)
          st = EXP;
        else
          return best;
        break;
      case E_SIGN:
        if (!digit) return best;
        st = EXP;
        break;
      case EXP:
        if (digit)
          st = EXP;
        else if (c == '_')
          st = EXP_SEP;
        else if (is_blank(c))
          st = TRAIL;
        else
          return best;
        break;
      case TRAIL:
        if (!is_blank(c)) return best;
        break;
    }
    if (c == '.') seen_dot = true;
    const bool accepting = st == INT || st == DOT || st == FRAC || st == EXP || st == TRAIL;
    if (accepting && seen_dot) best = i + 1;
  }
  return best;
}

// The integer of a text that matches the integer form.
mpz_class read_integer(std::string_view s) {
  std::string digits;
  bool negative = false;
  for (char c : s) {
    if (c == '-') negative = true;
    if (is_digit(c)) digits += c;
  }
  mpz_class z(digits, 10);
  return negative ? mpz_class(-z) : z;
}

// The nearest double of a text that matches the floating-point form: beyond
// the largest double the infinity of its sign, below the smallest a zero.
double read_double(std::string_view s) {
  std::string text;  // sign, mantissa, exponent without blanks, "+" or "_"
  bool negative = false;
  bool in_exponent = false;
  bool exp_negative = false;
  long long exp_value = 0;          // saturated
  long long int_digits = 0;         // significant digits before the point
  long long zeros_after_point = 0;  // zeros after the point before the first significant digit
  bool significant = false;
  bool after_point = false;
  for (char c : s) {
    if (is_blank(c) || c == '_') continue;
    if (!in_exponent && (c == '+' || c == '-')) {
      negative = c == '-';
      if (negative) text += c;
      continue;
    }
    if (c == 'e' || c == 'E') {
      in_exponent = true;
      text += 'e';
      continue;
    }
    if (in_exponent) {
      if (c == '-') exp_negative = true;
      if (is_digit(c) && exp_value < 1000000000LL) exp_value = exp_value * 10 + (c - '0');
      text += c;
      continue;
    }
    if (c == '.') {
      after_point = true;
    } else if (c != '0' || significant) {
      significant = true;
      if (!after_point) ++int_digits;
    } else if (after_point) {
      ++zeros_after_point;
    }
    text += c;
  }
  double d = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // The decimal magnitude of the first significant digit decides the side.
    const long long magnitude = (exp_negative ? -exp_value : exp_value) +
                                (int_digits > 0 ? int_digits : -zeros_after_point);
    d = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) d = -d;
  }
  return d;
}

}  // namespace

// The longest leading part that reads in the form its own characters select
// (one with "." as a floating-point number, one without as an integer), found
// in one scan per form rather than by trying every shorter prefix.
Value string_to_number(const Value& s) {
  const std::string* text = std::get_if<std::string>(&s);
  if (text == nullptr || text->empty()) return mpz_class(0);
  std::string_view v = *text;
  if (size_t n = longest_float_prefix(v)) return read_double(v.substr(0, n));
  if (size_t n = longest_integer_prefix(v)) return read_integer(v.substr(0, n));
  return mpz_class(0);
}

// ---------------------------------------------------------------------------
// Evaluation results.

bool isnumber(const EvalResult& n) { return number_check(n, nullptr, 0); }

bool isnumber(const EvalResult& n, Name fname, int line_nr) {
  return number_check(n, fname, line_nr);
}

std::optional<Value> accepted_value(EvalResult&& r, Name fname, int line_nr, bool string_allowed) {
  if (isnumber(r, fname, line_nr) || (string_allowed && is_text(r))) return to_value(std::move(r));
  return std::nullopt;
}

Value to_value(const EvalResult& r) {
  switch (r.index()) {
    case 0:
      return std::get<0>(r);
    case 1:
      return std::get<1>(r);
    case 2:
      return std::get<2>(r);
    default:
      return mpz_class(0);
  }
}

Value to_value(EvalResult&& r) {
  switch (r.index()) {
    case 0:
      return std::move(std::get<0>(r));
    case 1:
      return std::get<1>(r);
    case 2:
      return std::move(std::get<2>(r));
    default:
      return mpz_class(0);
  }
}

EvalResult to_result(Value v) {
  switch (v.index()) {
    case 0:
      return std::move(std::get<0>(v));
    case 1:
      return std::get<1>(v);
    default:
      return std::move(std::get<2>(v));
  }
}

}  // namespace vorel
