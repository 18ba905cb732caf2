// The unary operators and the numeric functions: exact integer results,
// doubles for the floating-point functions, domain errors, the corners of
// infinities and NaN, and random numbers.
#include <gtest/gtest.h>

#include <set>

#include "calc_support.h"
#include "expr/calc_internal.h"
#include "expr/expr.h"

namespace vorel {
namespace {

using test::calc;
using test::check_cases;

class CalcMath : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(CalcMath, ByteSelectors) {
  check_cases({
      {"-1 lo(", "int:255"},
      {"-1 hi(", "int:255"},
      {"-1 lob", "int:255"},
      {"-1 hib", "int:255"},
      {"4660 lo(", "int:52"},
      {"4660 hi(", "int:18"},
      {"4660 lob", "int:52"},
      {"4660 hib", "int:18"},
      {"70000 hi(", "int:17"},
      {"70000 lo(", "int:112"},
      {"-256 lo(", "int:0"},
      {"-256 hi(", "int:255"},
      {"-257 hi(", "int:254"},
      {"2.9 lo(", "int:2"},
      {"-2.5 lob", "int:254"},
      {"123456789012345678901234567890 lo(", "int:210"},
      {"4660 1 + hib", "int:18"},
  });
}

TEST_F(CalcMath, NotNegateComplement) {
  check_cases({
      {"0 not", "int:-1"},
      {"0.0 not", "int:-1"},
      {"-0.0 not", "int:-1"},
      {"0.5 not", "int:0"},
      {"-1 not", "int:0"},
      {"nan not", "int:0"},
      {"5 neg", "int:-5"},
      {"-5 neg", "int:5"},
      {"0 neg", "int:0"},
      {"2.5 neg", "float:-2.5"},
      {"0.0 neg", "float:-0.0"},
      {"-0.0 neg", "float:0.0"},
      {"-18446744073709551616 neg", "int:18446744073709551616"},
      {"0 ~", "int:-1"},
      {"-1 ~", "int:0"},
      {"2.7 ~", "int:-3"},
      {"-2.7 ~", "int:1"},
      {"18446744073709551615 ~", "int:-18446744073709551616"},
  });
}

TEST_F(CalcMath, IntAbsSgn) {
  check_cases({
      {"-2.7 int(", "int:-2"},
      {"2.7 int(", "int:2"},
      {"5 int(", "int:5"},
      {"1e20 int(", "int:100000000000000000000"},
      {"inf int(", "!int() not defined for infinite values or nan"},
      {"nan int(", "!int() not defined for infinite values or nan"},
      {"-3 abs(", "int:3"},
      {"-2.5 abs(", "float:2.5"},
      {"-0.0 abs(", "float:0.0"},
      {"-inf abs(", "float:inf"},
      {"-123456789012345678901234567890 abs(", "int:123456789012345678901234567890"},
      {"-0.5 sgn(", "int:-1"},
      {"0.0 sgn(", "int:0"},
      {"-0.0 sgn(", "int:0"},
      {"3.5 sgn(", "int:1"},
      {"-7 sgn(", "int:-1"},
      {"0 sgn(", "int:0"},
      {"inf sgn(", "int:1"},
      {"-inf sgn(", "int:-1"},
      {"nan sgn(", "int:1"},
  });
}

TEST_F(CalcMath, FloatingPointFunctions) {
  check_cases({
      {"0 sin(", "float:0.0"},
      {"0 cos(", "float:1.0"},
      {"0 tan(", "float:0.0"},
      {"1 atn(", "float:0.7853981633974483"},
      {"inf atn(", "float:1.5707963267948966"},
      {"1 asn(", "float:1.5707963267948966"},
      {"-1 acs(", "float:3.141592653589793"},
      {"0 deg(", "float:0.0"},
      {"180 rad(", "float:3.141592653589793"},
      {"180 rad( deg(", "float:180.0"},
      {"1e308 deg(", "float:inf"},
      {"4 sqr(", "float:2.0"},
      {"-0.0 sqr(", "float:-0.0"},
      {"inf sqr(", "float:inf"},
      {"1000 log(", "float:3.0"},
      {"1 ln(", "float:0.0"},
      {"inf ln(", "float:inf"},
      {"0 exp(", "float:1.0"},
      {"-inf exp(", "float:0.0"},
      {"-1000 exp(", "float:0.0"},
      {"inf exp(", "float:inf"},
      {"nan asn(", "float:nan"},
      {"nan sqr(", "float:nan"},
      {"nan sin(", "float:nan"},
      // An integer enters as its nearest double.
      {"9007199254740995 deg(", "float:5.1607450253003955e+17"},
  });
}

TEST_F(CalcMath, DomainErrors) {
  check_cases({
      {"1.0000001 asn(", "!asn() only defined for [-1,1]"},
      {"-2 asn(", "!asn() only defined for [-1,1]"},
      {"inf asn(", "!asn() only defined for [-1,1]"},
      {"2 acs(", "!acs() only defined for [-1,1]"},
      {"-inf acs(", "!acs() only defined for [-1,1]"},
      {"-1 sqr(", "!sqr() not defined for negative values"},
      {"-inf sqr(", "!sqr() not defined for negative values"},
      {"-0.5 sqr(", "!sqr() not defined for negative values"},
      {"0 log(", "!log() not defined for negative values or 0"},
      {"-0.0 log(", "!log() not defined for negative values or 0"},
      {"-1 ln(", "!ln() not defined for negative values or 0"},
      {"0.0 ln(", "!ln() not defined for negative values or 0"},
      {"inf sin(", "!sin() not defined for infinite values"},
      {"-inf cos(", "!cos() not defined for infinite values"},
      {"inf tan(", "!tan() not defined for infinite values"},
      {"710 exp(", "!exp() result too large"},
      // A huge integer is compared exactly, not after rounding.
      {"123456789012345678901234567890 neg sqr(", "!sqr() not defined for negative values"},
  });
}

TEST_F(CalcMath, RandomNumbersStayInTheirRanges) {
  expr_state.random.seed_from_value(mpz_class(42));
  std::set<std::string> small;
  for (int i = 0; i < 400; ++i) {
    const auto f = calc("1 rnd(");
    ASSERT_EQ(f.result.rfind("float:", 0), 0u) << f.result << f.err;
    const double d = std::stod(f.result.substr(6));
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
    const auto n = calc("3 rnd(");
    small.insert(n.result);
    const auto big = calc("1000000000000000000000000000000 rnd(");
    const mpz_class v(big.result.substr(4));
    EXPECT_GE(v, 1);
    EXPECT_LE(v, mpz_class("1000000000000000000000000000000"));
  }
  EXPECT_EQ(small, (std::set<std::string>{"int:1", "int:2", "int:3"}));
  check_cases({
      {"0 rnd(", "!rnd() not defined for negative values or 0"},
      {"-3 rnd(", "!rnd() not defined for negative values or 0"},
      {"0.5 rnd(", "!rnd() not defined for negative values or 0"},
  });
}

TEST_F(CalcMath, RandomNumbersFollowTheSeed) {
  expr_state.random.seed_from_value(mpz_class(7));
  const std::string a = calc("1 rnd(").result + calc("1000 rnd(").result;
  expr_state.random.seed_from_value(mpz_class(7));
  const std::string b = calc("1 rnd(").result + calc("1000 rnd(").result;
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace vorel
