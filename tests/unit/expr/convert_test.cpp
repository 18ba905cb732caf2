// Literal lists, the number test, the number at the start of a text, integer
// to double rounding and the kind tests of evaluation results.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "expr/expr.h"
#include "frame/state.h"
#include "support.h"

namespace vorel {
namespace {

class Convert : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

const double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// literal_to_rpn

TEST_F(Convert, LiteralToRpnWritesIntegersInDecimal) {
  struct Case {
    Value val;
    TOKEN kind;
    const char* text;
  };
  const mpz_class hundred_digits("1" + std::string(99, '7'), 10);
  const Case cases[] = {
      {mpz_class(255), TOKEN::INTEGER, "255"},
      {mpz_class(-1), TOKEN::INTEGER, "-1"},
      {mpz_class(0), TOKEN::INTEGER, "0"},
      {hundred_digits, TOKEN::INTEGER, nullptr},
      {2.5, TOKEN::FLOAT, "2.5"},
      {-0.5, TOKEN::FLOAT, "-0.5"},
      {2.0, TOKEN::FLOAT, "2.0"},
      {std::string("AB"), TOKEN::STRING, "\"AB\""},
      {std::string(), TOKEN::STRING, "\"\""},
  };
  for (const Case& c : cases) {
    RpnList l = literal_to_rpn(c.val);
    ASSERT_EQ(l.size(), 1u);
    const Token& t = l[0];
    EXPECT_EQ(t.kind, c.kind);
    if (c.text) {
      EXPECT_EQ(token_to_string(t), c.text);
    }
    if (c.kind == TOKEN::INTEGER) {
      EXPECT_EQ(token_int_type(t), INT_TYPE::DECIMAL);
      EXPECT_EQ(token_integer(t), std::get<mpz_class>(c.val));
    }
    if (c.kind == TOKEN::FLOAT) {
      EXPECT_EQ(t.v.f, std::get<double>(c.val));
    }
    if (c.kind == TOKEN::STRING) {
      EXPECT_EQ(token_text(t), std::get<std::string>(c.val));
    }
  }
  EXPECT_EQ(token_to_string(literal_to_rpn(hundred_digits)[0]), hundred_digits.get_str());
}

TEST_F(Convert, LiteralToRpnMakesANewListEachTime) {
  RpnList a = literal_to_rpn(Value(mpz_class(7)));
  RpnList b = literal_to_rpn(Value(mpz_class(7)));
  a.push_back(make_integer(1LL));
  EXPECT_EQ(b.size(), 1u);
  EXPECT_TRUE(b[0] == literal_token(Value(mpz_class(7))));
}

// ---------------------------------------------------------------------------
// isnumber

TEST_F(Convert, IsNumberTellsNumbersFromTexts) {
  const Value numbers[] = {mpz_class(0),
                           mpz_class(-1),
                           mpz_class(12),
                           2.5,
                           kInf,
                           -kInf,
                           std::numeric_limits<double>::quiet_NaN(),
                           0.0};
  for (const Value& v : numbers) EXPECT_TRUE(isnumber(v));
  EXPECT_FALSE(isnumber(Value(std::string("12"))));
  EXPECT_FALSE(isnumber(Value(std::string())));
}

// The limit is where rounding to a double would overflow: 2^1024 - 2^970.
TEST_F(Convert, IsNumberEndsTheRunForIntegersBeyondTheDoubleRange) {
  const mpz_class limit = (mpz_class(1) << 1024) - (mpz_class(1) << 970);
  const mpz_class below[] = {limit - 1, -(limit - 1), mpz_class(1) << 1023,
                             (mpz_class(1) << 1024) - (mpz_class(1) << 971)};
  for (const mpz_class& z : below) {
    auto o = test::capture([&] { EXPECT_TRUE(isnumber(Value(z))); });
    EXPECT_EQ(o.status, 0);
  }
  const mpz_class beyond[] = {limit, -limit, mpz_class(1) << 1024, mpz_class(1) << 5000};
  for (const mpz_class& z : beyond) {
    auto o = test::capture([&] { isnumber(Value(z)); });
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("*** error in pass 1: "), std::string::npos);
    auto r = test::capture([&] { isnumber(EvalResult(z)); });
    EXPECT_EQ(r.status, 1);
    // Callers that know the statement's location have it reported.
    auto at = test::capture([&] { isnumber(Value(z), intern("n.asm"), 4); });
    EXPECT_EQ(at.err.rfind("*** error in pass 1: file n.asm, line 4: ", 0), 0u) << at.err;
    auto at2 = test::capture([&] { isnumber(EvalResult(z), intern("n.asm"), 4); });
    EXPECT_EQ(at2.err, at.err);
  }
}

// ---------------------------------------------------------------------------
// integer_to_double

TEST_F(Convert, IntegerToDoubleRoundsToNearestEven) {
  const mpz_class p53 = mpz_class(1) << 53;
  struct Case {
    mpz_class z;
    double d;
  };
  const Case cases[] = {
      {mpz_class(0), 0.0},
      {mpz_class(-5), -5.0},
      {p53, 9007199254740992.0},
      {p53 + 1, 9007199254740992.0},  // tie: to even
      {p53 + 2, 9007199254740994.0},
      {p53 + 3, 9007199254740996.0},  // tie: to even, upward
      {-(p53 + 3), -9007199254740996.0},
      {(mpz_class(1) << 63) + (mpz_class(1) << 10), std::ldexp(1.0, 63)},  // tie: to even
      {(mpz_class(1) << 63) + (mpz_class(1) << 10) + 1,
       std::ldexp(4503599627370497.0, 11)},             // just above half: up
      {(mpz_class(1) << 54) - 1, 18014398509481984.0},  // carries into the next power
      {(mpz_class(1) << 1024) - (mpz_class(1) << 971), std::numeric_limits<double>::max()},
      {(mpz_class(1) << 1024) - (mpz_class(1) << 970) - 1, std::numeric_limits<double>::max()},
      {(mpz_class(1) << 1024) - (mpz_class(1) << 970), kInf},
      {-(mpz_class(1) << 2000), -kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z.get_str());
    EXPECT_EQ(integer_to_double(c.z), c.d);
  }
}

// The correctly rounded decimal reading of the integer's digits is the oracle.
TEST_F(Convert, IntegerToDoubleAgreesWithCorrectRounding) {
  gmp_randclass rng(gmp_randinit_default);
  rng.seed(12345);
  for (int i = 0; i < 3000; ++i) {
    mpz_class z = rng.get_z_bits(1 + i % 1023);
    // Make ties and near-ties frequent: keep a few low bits only.
    if (i % 3 == 0 && mpz_sizeinbase(z.get_mpz_t(), 2) > 60) {
      size_t bits = mpz_sizeinbase(z.get_mpz_t(), 2);
      z = (z >> (bits - 54)) << (bits - 54);
      if (i % 2) z += 1;
    }
    if (i % 5 == 0) z = -z;
    const double expected = std::strtod(z.get_str().c_str(), nullptr);
    ASSERT_EQ(integer_to_double(z), expected) << z.get_str();
  }
}

// ---------------------------------------------------------------------------
// string_to_number

struct Reading {
  const char* text;
  Value expected;
};

TEST_F(Convert, StringToNumberReadsTheLongestLeadingNumber) {
  const Reading cases[] = {
      {"12ab", mpz_class(12)},
      {"1e5", mpz_class(1)},
      {"1.5e3", 1500.0},
      {"", mpz_class(0)},
      {" 42 ", mpz_class(42)},
      {"42 x", mpz_class(42)},
      {"4 2", mpz_class(4)},
      {"\t12\t", mpz_class(12)},
      {"\n\v\f\r 9 \r\n", mpz_class(9)},
      {"+7", mpz_class(7)},
      {"-7", mpz_class(-7)},
      {"-0", mpz_class(0)},
      {"--7", mpz_class(0)},
      {"- 7", mpz_class(0)},
      {"+-7", mpz_class(0)},
      {"007", mpz_class(7)},
      {"1_000", mpz_class(1000)},
      {"1__0", mpz_class(1)},
      {"1_", mpz_class(1)},
      {"_1", mpz_class(0)},
      {"0x1F", mpz_class(0)},
      {"&FF", mpz_class(0)},
      {"$FF", mpz_class(0)},
      {"%101", mpz_class(0)},
      {"1.", 1.0},
      {".", mpz_class(0)},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+.5e1", 5.0},
      {"3.x", 3.0},
      {"3x", mpz_class(3)},
      {"1.2.3", 1.2},
      {"1.5e", 1.5},
      {"1.5e+", 1.5},
      {"1.5E-1", 0.15},
      {"1e5.", mpz_class(1)},
      {"1_2.5e0_1", 125.0},
      {"1_.5", mpz_class(1)},
      {"1._5", 1.0},
      {"1.5_", 1.5},
      {"2.5 e1", 2.5},
      {" -2.5e1 x", -25.0},
      {"1.0e400", kInf},
      {"-1.0e400", -kInf},
      {"1.0e-400", 0.0},
      {"1.0e99999999999999999999", kInf},
      {"0.0e99999999999999999999", 0.0},
      {"123456789012345678901234567890", mpz_class("123456789012345678901234567890", 10)},
      {"0.1", 0.1},
      {"9007199254740993.0", 9007199254740992.0},
      {"inf.", mpz_class(0)},
      {"nan.0", mpz_class(0)},
      {"inf", mpz_class(0)},
      {"\xc2\xb2", mpz_class(0)},   // a superscript digit is no decimal digit here
      {"5\xc2\xa0", mpz_class(5)},  // nor is a no-break space white space
  };
  for (const Reading& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    Value got = string_to_number(Value(std::string(c.text)));
    ASSERT_EQ(got.index(), c.expected.index());
    if (is_int(got))
      EXPECT_EQ(std::get<mpz_class>(got), std::get<mpz_class>(c.expected));
    else
      EXPECT_EQ(std::get<double>(got), std::get<double>(c.expected));
  }
}

TEST_F(Convert, StringToNumberKeepsTheSignOfZeroAndOfInfinity) {
  Value neg_zero = string_to_number(Value(std::string("-1.0e-400")));
  ASSERT_TRUE(is_float(neg_zero));
  EXPECT_TRUE(std::signbit(std::get<double>(neg_zero)));
  Value neg_zero2 = string_to_number(Value(std::string("-0.0")));
  EXPECT_TRUE(std::signbit(std::get<double>(neg_zero2)));
  Value denormal = string_to_number(Value(std::string("4.9e-324")));
  EXPECT_EQ(std::get<double>(denormal), std::numeric_limits<double>::denorm_min());
}

TEST_F(Convert, StringToNumberOfANonTextIsZero) {
  const Value others[] = {mpz_class(5), 2.5};
  for (const Value& v : others) {
    Value got = string_to_number(v);
    ASSERT_TRUE(is_int(got));
    EXPECT_EQ(std::get<mpz_class>(got), 0);
  }
}

// One scan per form: a long text whose number stops early, or never reads,
// must not cost a trial per shorter prefix.
TEST_F(Convert, StringToNumberIsLinearInTheTextLength) {
  const auto start = std::chrono::steady_clock::now();
  std::string digits(200000, '7');
  Value big = string_to_number(Value(digits + "x" + std::string(200000, 'y')));
  ASSERT_TRUE(is_int(big));
  EXPECT_EQ(std::get<mpz_class>(big).get_str(), digits);
  Value none = string_to_number(Value("x" + std::string(400000, '1')));
  EXPECT_EQ(std::get<mpz_class>(none), 0);
  Value fl = string_to_number(Value("1." + std::string(400000, '0') + "1.x"));
  EXPECT_EQ(std::get<double>(fl), 1.0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// ---------------------------------------------------------------------------
// Evaluation results

TEST_F(Convert, ResultKindsAreToldApartByTagOnly) {
  const EvalResult results[] = {EvalResult(mpz_class(0)), EvalResult(0.0),
                                EvalResult(std::string()),
                                EvalResult(std::in_place_index<3>, RpnList{})};
  const bool number[] = {true, true, false, false};
  const bool text[] = {false, false, true, false};
  const bool unresolved[] = {false, false, false, true};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(isnumber(results[i]), number[i]);
    EXPECT_EQ(is_text(results[i]), text[i]);
    EXPECT_EQ(is_unresolved(results[i]), unresolved[i]);
    // Exactly one of the three tests holds.
    EXPECT_EQ(int(isnumber(results[i])) + is_text(results[i]) + is_unresolved(results[i]), 1);
  }
}

TEST_F(Convert, ValuesKeepTheirKindThroughResults) {
  const Value values[] = {mpz_class(2), 2.0, std::string("2")};
  for (const Value& v : values) {
    EvalResult r = to_result(v);
    EXPECT_EQ(r.index(), v.index());
    EXPECT_EQ(to_value(r), v);
    EXPECT_EQ(to_value(std::move(r)), v);
  }
}

}  // namespace
}  // namespace vorel
