// The binary operators: logic, comparisons, arithmetic with exact integers
// and correctly rounded doubles, bitwise operations, shifts, repetition and
// concatenation, with their errors and size limits.
#include <gtest/gtest.h>

#include <cmath>

#include "calc_support.h"
#include "expr/calc_internal.h"

namespace vorel {
namespace {

using test::calc;
using test::check_cases;

// Runs postfix expressions through the calculator and compares each outcome with a tagged text:
// int:, float: or text: for a value, a leading ! for an error message. The tables go through
// check_cases, while tests that need the raw number call calc_binary, integer_quotient or the
// number helpers directly. Many operands sit where a shortcut would show: around 2^53 for doubles,
// 2^64 for machine integers and 2^24 for result sizes. The shared state is reset before each test,
// so no test relies on an earlier one.
class CalcOps : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

// True is -1, which has all bits set, so a comparison can serve as a mask: "2 1 >" leaves -1, and
// -1 & 255 is 255. NaN counts as true, -0.0 as false.
TEST_F(CalcOps, LogicalOperatorsGiveTruthValues) {
  check_cases({
      {"3 0 or", "int:-1"},
      {"0 3 or", "int:-1"},
      {"0 0.0 or", "int:0"},
      {"3 7 and", "int:-1"},
      {"3 0 and", "int:0"},
      {"-0.0 1 and", "int:0"},
      {"0.5 2 and", "int:-1"},
      {"nan 0 or", "int:-1"},
      {"inf 1 and", "int:-1"},
      // Both operands are calculated before "and" sees them.
      {"0 1 0 / and", "!divison by zero"},
      {"2 1 > 255 &", "int:255"},
  });
}

// Mixed comparisons must not turn the integer into a double first: 2^53 + 1 would round to 2^53
// and the unequal pair would look equal.
TEST_F(CalcOps, NumberComparisonsAreExact) {
  check_cases({
      {"1 1.0 ==", "int:-1"},
      {"1 1.0 =", "int:-1"},
      {"1 1.0 !=", "int:0"},
      {"2 1.5 >", "int:-1"},
      {"-1 0 <", "int:-1"},
      {"0.0 -0.0 ==", "int:-1"},
      {"5 5 <=", "int:-1"},
      {"5 5 >=", "int:-1"},
      {"5 6 >=", "int:0"},
      // 2^53 + 1 is not rounded to 2^53 before the comparison.
      {"9007199254740993 9007199254740992.0 ==", "int:0"},
      {"9007199254740993 9007199254740992.0 >", "int:-1"},
      {"9007199254740992.0 9007199254740993 <", "int:-1"},
      {"9007199254740993 9007199254740993 ==", "int:-1"},
      {"123456789012345678901234567890 inf <", "int:-1"},
      {"-123456789012345678901234567890 -inf >", "int:-1"},
      // A NaN is unordered: only "!=" holds.
      {"nan nan ==", "int:0"},
      {"nan nan !=", "int:-1"},
      {"1 nan <", "int:0"},
      {"1 nan >=", "int:0"},
      {"nan 1 !=", "int:-1"},
  });
}

// By UTF-16 units U+1F600 would start with the surrogate D83D and sort below U+FFFF. A backslash
// inside a text is a plain character, so the quote after it ends the text.
TEST_F(CalcOps, TextComparisonsByCodePoint) {
  check_cases({
      {"\"abc\" \"abd\" <", "int:-1"},
      {"\"abc\" \"abd\" >=", "int:0"},
      {"\"\" \"a\" <", "int:-1"},
      {"\"\" \"\" ==", "int:-1"},
      {"\"\" \"\" =", "int:-1"},
      {"\"ab\" \"abc\" <", "int:-1"},
      {"\"B\" \"a\" <", "int:-1"},
      {"\"abc\" \"ABC\" !=", "int:-1"},
      {"\"a b\" \"a b\" ==", "int:-1"},
      {"\"a\\\" \"a\\\" ==", "int:-1"},
      // Code points, not bytes of another encoding nor UTF-16 units.
      {"\"z\" \"\u00e9\" <", "int:-1"},
      {"\"\uffff\" \"\U0001F600\" <", "int:-1"},
  });
}

// Doubles between 2^53 and 2^54 are 2 apart, so odd integers there are ties: 2^53 + 1 goes down to
// 2^53, 2^53 + 3 up to 2^53 + 4, and 2^53 + 5 down to 2^53 + 4.
TEST_F(CalcOps, AddSubtractMultiply) {
  check_cases({
      {"\"ab\" \"cd\" +", "text:abcd"},
      {"1 2.5 +", "float:3.5"},
      {"2 5 -", "int:-3"},
      {"3 4 *", "int:12"},
      {"2.5 2 *", "float:5.0"},
      {"123456789012345678901234567890 2 *", "int:246913578024691357802469135780"},
      {"18446744073709551616 1 -", "int:18446744073709551615"},
      // An integer meeting a double becomes the nearest double, ties to even.
      {"9007199254740993 0.0 +", "float:9007199254740992.0"},
      {"9007199254740995 0.0 +", "float:9007199254740996.0"},
      {"9007199254740997 1.0 *", "float:9007199254740996.0"},
      // Beyond the double range a double result is an infinity, no error.
      {"1e308 10.0 *", "float:inf"},
      {"-1e308 1e308 -", "float:-inf"},
      {"1e308 1e308 +", "float:inf"},
  });
}

// Rounding the operands before dividing would give wrong results: 18014398509481987 is 2^54 + 3
// and would become 2^54 + 4, a third of which rounds to 6004799503160663. The exact quotient is
// 6004799503160662.33 and rounds down.
TEST_F(CalcOps, Division) {
  check_cases({
      {"4 2 /", "float:2.0"},
      {"7 2 /", "float:3.5"},
      {"-7 2 /", "float:-3.5"},
      {"0 5 /", "float:0.0"},
      {"5 0.5 /", "float:10.0"},
      {"1 3 /", "float:0.3333333333333333"},
      // The exact quotient of two integers, correctly rounded.
      {"18014398509481987 3 /", "float:6004799503160662.0"},
      {"-18014398509481987 3 /", "float:-6004799503160662.0"},
      {"36028797018963971 2 /", "float:1.8014398509481984e+16"},
      {"1e308 0.1 /", "float:inf"},
      {"5 0 /", "!divison by zero"},
      {"5 0.0 /", "!divison by zero"},
      {"5 -0.0 /", "!divison by zero"},
      {"5.5 0 /", "!divison by zero"},
  });
}

TEST_F(CalcOps, FloorDivisionAndModulo) {
  check_cases({
      {"7 2 div", "int:3"},
      {"-7 2 div", "int:-4"},
      {"7 -2 div", "int:-4"},
      {"-7 -2 div", "int:3"},
      {"7 2 mod", "int:1"},
      {"-7 2 mod", "int:1"},
      {"7 -2 mod", "int:-1"},
      {"-7 -2 mod", "int:-1"},
      {"6 -3 mod", "int:0"},
      {"-100000000000000000000 3 div", "int:-33333333333333333334"},
      {"-100000000000000000000 3 mod", "int:2"},
      {"5 0 div", "!divison by zero"},
      {"5 0.5 div", "!divison by zero"},
      {"5 0.9 mod", "!divison by zero"},
      {"5.5 0 mod", "!divison by zero"},
  });
}

// A negative integer acts as if its sign bit ran on forever. -2^64 has bits 0 to 63 clear and the
// higher ones set, so it masks 2^64 + 1 down to 2^64.
TEST_F(CalcOps, BitwiseInTwosComplement) {
  check_cases({
      {"-1 255 &", "int:255"},
      {"12 3 |", "int:15"},
      {"12 10 ^", "int:6"},
      {"-1 255 ^", "int:-256"},
      {"-256 -1 |", "int:-1"},
      {"5.7 3 &", "int:1"},
      {"-18446744073709551616 18446744073709551617 &", "int:18446744073709551616"},
  });
}

// Value and count are truncated toward zero first: a count of -0.5 becomes 0 and passes, while
// -1.5 becomes -1 and is refused. The right shift itself rounds down, so -5.9 becomes -5 and then
// -3.
TEST_F(CalcOps, ShiftsOfNumbers) {
  check_cases({
      {"1 8 <<", "int:256"},
      {"1.9 1 <<", "int:2"},
      {"1 2.9 <<", "int:4"},
      {"1 -0.5 <<", "int:1"},
      {"-1 4 <<", "int:-16"},
      {"1 64 <<", "int:18446744073709551616"},
      {"-16 2 >>", "int:-4"},
      {"-17 2 >>", "int:-5"},
      {"-5.9 1 >>", "int:-3"},
      {"-1 100 >>", "int:-1"},
      {"255 100 >>", "int:0"},
      {"255 8 >>", "int:0"},
      {"256 8 >>", "int:1"},
      // Counts of any size: no wrap to a small count.
      {"-1 1000000000000000000000000000000 >>", "int:-1"},
      {"5 1000000000000000000000000000000 >>", "int:0"},
      {"0 1000000000000000000000000000000 <<", "int:0"},
      {"1 -1 <<", "!negative shift count not allowed"},
      {"1 -1.5 >>", "!negative shift count not allowed"},
      {"1 inf <<", "!operand of operator '<<' is not a finite number"},
      {"1 nan >>", "!operand of operator '>>' is not a finite number"},
      {"inf 1 <<", "!operand of operator '<<' is not a finite number"},
      {"1 \"a\" <<", "!second operand cannot be a string for operator '<<'"},
      {"\"x\" \"a\" >>", "!second operand cannot be a string for operator '>>'"},
      // A text shifted by a negative count.
      {"\"x\" -1 >>", "!negative shift count not allowed"},
  });
}

TEST_F(CalcOps, LeftShiftResultSizeLimit) {
  // The largest result allowed has exactly 2^24 bits.
  const CalcSite site{"<<", nullptr, 0, ROOT_SCOPE};
  const Value v = calc_binary(CALC_OP::SHIFT_LEFT, mpz_class(1), mpz_class(16777215), site);
  EXPECT_EQ(mpz_sizeinbase(std::get<mpz_class>(v).get_mpz_t(), 2), 16777216u);
  // The lowest set bit is also the highest, which proves that the value is exactly 2^16777215.
  EXPECT_EQ(mpz_scan1(std::get<mpz_class>(v).get_mpz_t(), 0), 16777215u);
  // The limit concerns the bits of the result, not the count: 3 << 16777215 has an allowed count
  // but needs 16777217 bits.
  check_cases({
      {"1 16777216 <<", "!result of '<<' too large"},
      {"-1 16777216 <<", "!result of '<<' too large"},
      {"3 16777215 <<", "!result of '<<' too large"},
      {"1 1000000000000000000000000000000 <<", "!result of '<<' too large"},
      // 2^64 + 1 must not wrap to a count of 1.
      {"1 18446744073709551617 <<", "!result of '<<' too large"},
  });
}

// "<<" drops characters from the front and ">>" from the end. A count of 2^64 + 1 that wrapped to
// 1 would give "ello".
TEST_F(CalcOps, ShiftsOfTexts) {
  check_cases({
      {"\"hello\" 2 <<", "text:llo"},
      {"\"hello\" 2 >>", "text:hel"},
      {"\"hello\" 0 <<", "text:hello"},
      {"\"hello\" 0 >>", "text:hello"},
      {"\"hello\" 5 <<", "text:"},
      {"\"hello\" 9 >>", "text:"},
      {"\"hello\" -1 <<", "!negative shift count not allowed"},
      {"\"hello\" 18446744073709551617 <<", "text:"},
      {"\"\" 3 >>", "text:"},
      // Characters, not bytes.
      {"\"\u00e4\u00f6\u00fc\" 1 <<", "text:\u00f6\u00fc"},
      {"\"\u00e4\u00f6\U0001F600\" 1 >>", "text:\u00e4\u00f6"},
  });
}

// The count is truncated, and zero or less gives an empty text. 2 * 8388608 characters just reach
// the limit of 2^24. An empty text stays empty even for 10^30 repetitions, so a large count alone
// must not be refused.
TEST_F(CalcOps, RepetitionOfTexts) {
  check_cases({
      {"\"ab\" 3 *", "text:ababab"},
      {"3 \"ab\" *", "text:ababab"},
      {"\"ab\" 2.9 *", "text:abab"},
      {"\"ab\" 0 *", "text:"},
      {"\"ab\" -2 *", "text:"},
      {"\"\u00e9\" 3 *", "text:\u00e9\u00e9\u00e9"},
      {"\"ab\" \"cd\" *", "!operator '*' doesn't work on two strings"},
      {"\"ab\" inf *", "!operand of operator '*' is not a finite number"},
      // Size limits count characters.
      {"\"ab\" 8388608 * len(", "int:16777216"},
      {"\"\u00e9\" 16777216 * len(", "int:16777216"},
      {"\"ab\" 8388609 *", "!result of '*' too large"},
      {"\"a\" 18446744073709551617 *", "!result of '*' too large"},
      {"\"\" 1000000000000000000000000000000 *", "text:"},
      {"\"ab\" 8388608 * \"x\" +", "!result of '+' too large"},
  });
}

TEST_F(CalcOps, IntegerQuotientRoundsOnceToNearest) {
  const mpz_class two = 2;
  auto pow2 = [](unsigned long e) {
    mpz_class r = 1;
    mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), e);
    return r;
  };
  // Subnormal quotients keep only the bits the format holds.
  EXPECT_EQ(integer_quotient(1, pow2(1074)), std::ldexp(1.0, -1074));
  EXPECT_EQ(integer_quotient(1, pow2(1075)), 0.0);                     // tie to even: 0
  EXPECT_EQ(integer_quotient(3, pow2(1076)), std::ldexp(1.0, -1074));  // 0.75 ulp
  // The quotient lies just above half of the smallest subnormal. Rounding it to 53 bits first
  // would give exactly 2^-1075, and a second rounding would then take that tie to 0.
  EXPECT_EQ(integer_quotient(1, pow2(1075) - 1), std::ldexp(1.0, -1074));
  EXPECT_EQ(integer_quotient(3, pow2(1075)), std::ldexp(2.0, -1074));  // 1.5 ulp: even
  // Ties to even among normal numbers: (2^54 + 2) / 2 = 2^53 + 1 lies
  // between 2^53 and 2^53 + 2.
  EXPECT_EQ(integer_quotient(pow2(54) + 2, two), std::ldexp(1.0, 53));
  EXPECT_EQ(integer_quotient(pow2(54) + 6, two), std::ldexp(1.0, 53) + 4);
  // A remainder just above the tie rounds up.
  EXPECT_EQ(integer_quotient(pow2(55) + 4 * 3 + 1, mpz_class(4)), std::ldexp(1.0, 53) + 4);
  EXPECT_EQ(integer_quotient(-pow2(200), pow2(100)), -std::ldexp(1.0, 100));
  EXPECT_EQ(integer_quotient(pow2(1100), 3), HUGE_VAL);
  // The result is -0.0, which compares equal to 0.0, so the sign bit has to be tested.
  EXPECT_TRUE(std::signbit(integer_quotient(0, -5)));
}

TEST_F(CalcOps, NumberHelpers) {
  EXPECT_EQ(number_to_double(mpz_class("9007199254740993")), 9007199254740992.0);
  EXPECT_EQ(number_to_double(2.5), 2.5);
  const CalcSite site{"int(", nullptr, 0, ROOT_SCOPE};
  EXPECT_EQ(integer_value(-2.9, site), -2);
  EXPECT_EQ(integer_value(1e30, site), mpz_class("1000000000000000019884624838656"));
  EXPECT_EQ(integer_value(mpz_class(7), site), 7);
  EXPECT_TRUE(number_is_true(std::nan("")));
  EXPECT_FALSE(number_is_true(-0.0));
  EXPECT_FALSE(number_is_true(mpz_class(0)));
}

}  // namespace
}  // namespace vorel
