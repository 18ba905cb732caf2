// The calculator loop and the operand checks: literals, operator lookup by
// lower-case display text, operand counts, kinds, truncation to integers,
// and which message a faulty expression gets.
#include <gtest/gtest.h>

#include "calc_support.h"
#include "expr/calc_internal.h"
#include "frame/state.h"

namespace vorel {
namespace {

using test::calc;
using test::check_cases;
using test::report;

// 2^1024: no double is near enough, so the kind test refuses it.
const std::string TOO_BIG =
    "17976931348623159077293051907890247336179769789423065727343008115773267580550096313270847732"
    "24075360211201138798713933576587897688144166224928474306394741243777678934248654852763022196"
    "01246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245"
    "938479716304835356329624224137216";

class Calc : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

// Every key of the operator table reaches its own operation: one case per
// row, in the table's order, each with a result that no neighbouring
// operation gives.
TEST_F(Calc, EveryOperatorKeyReachesItsOwnOperation) {
  const std::vector<test::CalcCase> cases = {
      {"4660 lob", "int:52"},
      {"4660 hib", "int:18"},
      {"0 5 or", "int:-1"},
      {"0 5 and", "int:0"},
      {"12 10 |", "int:14"},
      {"12 10 ^", "int:6"},
      {"12 10 &", "int:8"},
      {"3 3 ==", "int:-1"},
      {"3 4 =", "int:0"},
      {"3 4 !=", "int:-1"},
      {"3 4 <", "int:-1"},
      {"4 4 <=", "int:-1"},
      {"3 4 >", "int:0"},
      {"3 3 >=", "int:-1"},
      {"7 2 +", "int:9"},
      {"7 2 -", "int:5"},
      {"7 2 *", "int:14"},
      {"7 2 /", "float:3.5"},
      {"-7 2 div", "int:-4"},
      {"-7 2 mod", "int:1"},
      {"3 2 <<", "int:12"},
      {"-12 2 >>", "int:-3"},
      {"0 not", "int:-1"},
      {"5 ~", "int:-6"},
      {"5 neg", "int:-5"},
      {"4660 lo(", "int:52"},
      {"4660 hi(", "int:18"},
      {"0 sin(", "float:0.0"},
      {"0 cos(", "float:1.0"},
      {"0.0 tan(", "float:0.0"},
      {"1 asn(", "float:1.5707963267948966"},
      {"1 acs(", "float:0.0"},
      {"1 atn(", "float:0.7853981633974483"},
      {"1 deg(", "float:57.29577951308232"},
      {"180 rad(", "float:3.141592653589793"},
      {"-2.5 int(", "int:-2"},
      {"-2.5 abs(", "float:2.5"},
      {"16 sqr(", "float:4.0"},
      {"-3 sgn(", "int:-1"},
      {"100 log(", "float:2.0"},
      {"1 ln(", "float:0.0"},
      {"0 exp(", "float:1.0"},
      {"0 rnd(", "!rnd() not defined for negative values or 0"},
      {"\"12abc\" val(", "int:12"},
      {"\"abc\" len(", "int:3"},
      {"\"A\" asc(", "int:65"},
      {"255 str$(", "text:255"},
      {"255 str$~(", "text:FF"},
      {"65 chr$(", "text:A"},
      {"\"AbC\" lower$(", "text:abc"},
      {"\"AbC\" upper$(", "text:ABC"},
      {"\"x\" time$(", "text:x"},
      {"\"nosuch\" defined(", "int:0"},
  };
  EXPECT_EQ(cases.size(), static_cast<size_t>(OPERATOR_COUNT));
  check_cases(cases);
}

TEST_F(Calc, ShownNameDropsOneLeadingBackquote) {
  EXPECT_EQ(shown_name("`-"), "-");
  EXPECT_EQ(shown_name("`<"), "<");
  EXPECT_EQ(shown_name("`"), "`");
  EXPECT_EQ(shown_name("len("), "len(");
}

// Integers that fit 64 bits take a path of their own through the calculator:
// for every operator it must give what the general operations give, the
// errors included, at and around the edges of the 64-bit range.
TEST_F(Calc, SixtyFourBitIntegersGiveWhatTheGeneralOperationsGive) {
  const std::vector<std::string>& values = test::int64_edges();
  const Name file = intern("calc.asm");
  for (const char* key : {"or", "and", "==",  "=",   "!=", "<", "<=", ">",  ">=", "+",
                          "-",  "*",   "div", "mod", "&",  "|", "^",  "<<", ">>", "/"}) {
    const Operator& row = operators[operator_index(key)];
    const CalcSite site{row.key, file, 7, ROOT_SCOPE};
    for (const std::string& a : values)
      for (const std::string& b : values) {
        SCOPED_TRACE(a + " " + b + " " + key);
        const test::CalcRun fast = calc(a + " " + b + " " + key);
        const test::CalcRun slow = test::calc_run(
            [&] { return calc_binary(row.op, Value(mpz_class(a)), Value(mpz_class(b)), site); });
        EXPECT_EQ(fast.status, slow.status);
        EXPECT_EQ(fast.result, slow.result);
        EXPECT_EQ(fast.err, slow.err);
      }
  }
  const std::pair<const char*, const char*> unary[] = {
      {"neg", "`-"},  {"lob", "`<"}, {"hib", "`>"},    {"lo(", "lo("},   {"hi(", "hi("},
      {"not", "not"}, {"~", "~"},    {"int(", "int("}, {"abs(", "abs("}, {"sgn(", "sgn("}};
  for (const auto& [word, key] : unary) {
    const CALC_OP op = operators[operator_index(key)].op;
    const CalcSite site{key, file, 7, ROOT_SCOPE};
    for (const std::string& a : values) {
      SCOPED_TRACE(a + " " + word);
      const test::CalcRun fast = calc(a + " " + word);
      const test::CalcRun slow =
          test::calc_run([&] { return calc_numeric(op, Value(mpz_class(a)), site); });
      EXPECT_EQ(fast.status, slow.status);
      EXPECT_EQ(fast.result, slow.result);
      EXPECT_EQ(fast.err, slow.err);
    }
  }
}

TEST_F(Calc, LiteralsAndStackShape) {
  check_cases({
      {"5", "int:5"},
      {"-123456789012345678901234567890", "int:-123456789012345678901234567890"},
      {"2.5", "float:2.5"},
      {"-0.0", "float:-0.0"},
      {"\"a b\"", "text:a b"},
      {"\"\"", "text:"},
      {"", "!bad expression"},
      {"1 2", "!bad expression"},
      {"\"a\" \"b\" \"c\" +", "!bad expression"},
      // Operands in order: the left one was pushed first.
      {"10 3 -", "int:7"},
      {"10 3 <<", "int:80"},
      {"1 2 3 + *", "int:5"},
      // A prefix operator takes only the top value.
      {"1 2 neg -", "int:3"},
  });
}

TEST_F(Calc, OperatorsAreFoundByLowerCaseText) {
  check_cases({
      {"7 2 MOD", "int:1"},
      {"7 2 Div", "int:3"},
      {"3 0 OR", "int:-1"},
      {"0 NOT", "int:-1"},
      {"4 SQR(", "float:2.0"},
      {"\"abc\" LEN(", "int:3"},
      // The assignment of the current scope is the comparison "=".
      {"5 5.0 =", "int:-1"},
      {"5 6 =", "int:0"},
  });
}

TEST_F(Calc, OperandCountMessages) {
  check_cases({
      {"+", "!operator '+' needs 2 operands"},
      {"1 +", "!operator '+' needs 2 operands"},
      {"1 MOD", "!operator 'mod' needs 2 operands"},
      {"AND", "!operator 'and' needs 2 operands"},
      {"1 <<", "!operator '<<' needs 2 operands"},
      {"sin(", "!operator 'sin(' needs 1 operand"},
      {"SIN(", "!operator 'sin(' needs 1 operand"},
      {"neg", "!operator '-' needs 1 operand"},
      {"lob", "!operator '<' needs 1 operand"},
      {"hib", "!operator '>' needs 1 operand"},
      {"not", "!operator 'not' needs 1 operand"},
      {"~", "!operator '~' needs 1 operand"},
  });
}

TEST_F(Calc, TokensThatAreNoOperator) {
  check_cases({
      {"1 1 ^=", "!bad expression, found '^='"},
      {"1 1 *=", "!bad expression, found '*='"},
      {"1 2 ,", "!bad expression, found ','"},
      {"1 Foo", "!bad expression, found 'Foo'"},
      {"Foo 1 0 /", "!bad expression, found 'Foo'"},
      // The first fault ends the run: later tokens are not looked at.
      {"1 0 / Foo", "!divison by zero"},
  });
  const std::pair<Token, std::string> cases[] = {
      {make_labeldef(intern("Loop"), SCOPE::CURRENT), ".Loop"},
      {make_labeldef(intern("Top"), SCOPE::ROOT), ".*Top"},
      {make_unsupported(U'`'), "`"},
      {make_unsupported(U'\u00e9'), "\u00e9"},
      {make_token(TOKEN::LEFT_PAREN), "("},
  };
  for (const auto& [token, shown] : cases) {
    SCOPED_TRACE(shown);
    auto r = calc(RpnList{make_integer(1LL), token});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, report("bad expression, found '" + shown + "'"));
  }
}

TEST_F(Calc, BinaryOperandKinds) {
  check_cases({
      {"3 2.5 +", "float:5.5"},
      {"1 \"a\" +",
       "!operands for operator '+' must be numbers or strings, and have the same type"},
      {"\"a\" 1 +",
       "!operands for operator '+' must be numbers or strings, and have the same type"},
      {"\"a\" 1 ==",
       "!operands for operator '==' must be numbers or strings, and have the same type"},
      {"1.5 \"a\" <",
       "!operands for operator '<' must be numbers or strings, and have the same type"},
      {"\"a\" \"b\" +", "text:ab"},
      {"\"a\" \"b\" <=", "int:-1"},
      // Only the left operand is given to the kind test when it is a text.
      {"\"a\" " + TOO_BIG + " +",
       "!operands for operator '+' must be numbers or strings, and have the same type"},
      // "*", "<<" and ">>" decide about their operands themselves.
      {"\"ab\" 2 *", "text:abab"},
      {"2 \"ab\" *", "text:abab"},
      {"\"ab\" 1 <<", "text:b"},
      {"1.9 1 <<", "int:2"},
  });
  for (const char* op : {"-", "or", "and", "/", "div", "mod", "|", "^", "&"}) {
    SCOPED_TRACE(op);
    auto r = calc(std::string("\"a\" \"b\" ") + op);
    EXPECT_EQ(r.err, report(std::string("operator '") + op + "' doesn't work on strings"));
  }
}

TEST_F(Calc, IntegerOnlyBinaryOperatorsTruncateTowardZero) {
  check_cases({
      {"7.9 2 div", "int:3"},
      {"7 2.9 div", "int:3"},
      {"1.5 3 &", "int:1"},
      {"-2.9 0 |", "int:-2"},
      {"-7.5 2 mod", "int:1"},
      {"1e20 1 ^", "int:100000000000000000001"},
      // A divisor between -1 and 1 becomes 0 before the zero test.
      {"7 0.5 mod", "!divison by zero"},
      {"7 -0.9 div", "!divison by zero"},
      {"7 0.5 /", "float:14.0"},
      // "or" and "and" take numbers but keep fractions.
      {"1.5 0 or", "int:-1"},
      {"0.5 1 and", "int:-1"},
      {"inf 1 div", "!operand of operator 'div' is not a finite number"},
      {"1 nan &", "!operand of operator '&' is not a finite number"},
  });
}

TEST_F(Calc, UnaryOperandKinds) {
  check_cases({
      {"\"a\" neg", "!operator '-' doesn't work on strings"},
      {"\"a\" lob", "!operator '<' doesn't work on strings"},
      {"\"a\" hib", "!operator '>' doesn't work on strings"},
      {"\"a\" not", "!operator 'not' doesn't work on strings"},
      {"\"a\" ~", "!operator '~' doesn't work on strings"},
      {"\"a\" str$(", "!operator 'str$(' doesn't work on strings"},
      {"\"a\" chr$(", "!operator 'chr$(' doesn't work on strings"},
      {"\"a\" LO(", "!operator 'lo(' doesn't work on strings"},
      {"5.0 len(", "!operator 'len(' doesn't work on numbers"},
      {"\"\" len(", "int:0"},
  });
  for (const char* f : {"val(", "len(", "asc(", "lower$(", "upper$(", "time$(", "defined("}) {
    SCOPED_TRACE(f);
    auto r = calc(std::string("5 ") + f);
    EXPECT_EQ(r.err, report(std::string("operator '") + f + "' doesn't work on numbers"));
  }
}

TEST_F(Calc, IntegerOnlyUnaryOperatorsTruncateTowardZero) {
  check_cases({
      {"-1.5 lo(", "int:255"},
      {"-0.5 lo(", "int:0"},
      {"-2.5 lob", "int:254"},
      {"65.9 chr$(", "text:A"},
      {"2.5 ~", "int:-3"},
      {"255.0 str$~(", "text:FF"},
      {"0.5 rnd(", "!rnd() not defined for negative values or 0"},
      // Operators that are not integer-only see the double itself.
      {"2.7 int(", "int:2"},
      {"0.5 not", "int:0"},
      {"2.5 neg", "float:-2.5"},
      {"1.5 str$(", "text:1.5"},
      {"123456789012345678901234567890 neg", "int:-123456789012345678901234567890"},
      {"inf lo(", "!operand of operator 'lo(' is not a finite number"},
      {"-inf lob", "!operand of operator '<' is not a finite number"},
      {"nan ~", "!operand of operator '~' is not a finite number"},
      {"inf neg", "float:-inf"},
  });
  auto r = calc("1.9 rnd(");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.result.rfind("float:", 0), 0u);
}

TEST_F(Calc, IntegersTooLargeForADoubleEndTheRunAtTheKindTest) {
  // 2^1024 - 2^970 - 1 still rounds to the largest double.
  mpz_class below = 1;
  below <<= 1024;
  below -= mpz_class(1) << 970;
  below -= 1;
  check_cases({{below.get_str() + " 0.0 +", "float:1.7976931348623157e+308"}});
  // The kind test comes before "doesn't work on numbers" and before any
  // operation, for unary and binary operators alike.
  for (const std::string& e : {TOO_BIG + " len(", TOO_BIG + " not", TOO_BIG + " 1 +",
                               "1 " + TOO_BIG + " ==", TOO_BIG + " 2 *", TOO_BIG + " 1 >>"}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(calc(e).err, report("integer too large to convert to a floating-point number"));
  }
}

TEST_F(Calc, FileAndLineReachTheMessage) {
  auto o = test::capture([] { rpn_calculate(test::rpn("1 0 /"), ROOT_SCOPE, nullptr, 0); });
  EXPECT_EQ(o.err, "*** error in pass 1: divison by zero\n");
  frame_state.current_pass = 2;
  o = test::capture([] { rpn_calculate(test::rpn("+"), ROOT_SCOPE, intern("x.asm"), 3); });
  EXPECT_EQ(o.err, "*** error in pass 2: file x.asm, line 3: operator '+' needs 2 operands\n");
}

// The Values on the operand stack count, with what the list's substituted
// values hold (`list_bytes`), toward the bound on one evaluation's values:
// a text by its bytes, an integer of more than one limb by its limbs, as they
// are pushed; an operand taken gives its bytes back, so what counts is what
// the stack holds at once. Each case passes with `budget` bytes left below
// the bound and ends the run with one byte less.
TEST_F(Calc, ValuesOnTheStackCountTowardTheBoundOnOneEvaluation) {
  const std::string four_limbs = mpz_class(mpz_class(1) << 255).get_str();  // 32 bytes
  struct Case {
    std::string expr;
    int64_t budget;
  };
  const Case cases[] = {
      {"\"abcd\" \"efgh\" +", 8},            // both operands, then the result
      {"\"abcd\" \"efgh\" + \"ij\" +", 10},  // the result and the next operand
      {"\"abcd\" len( \"abcd\" len( +", 4},  // each text taken before the next
      {four_limbs + " 1 + " + four_limbs + " -", 64},
      {"1.5 2.5 + 7 *", 0},  // doubles and one-limb integers hold nothing
  };
  const Name file = intern("calc.asm");
  const std::string exceeded =
      report("expression values exceed " + std::to_string(MAX_EXPRESSION_BYTES) + " bytes");
  for (const Case& c : cases) {
    const RpnList tokens = test::rpn(c.expr);
    const auto run = [&](int64_t left) {
      return test::calc_run(
          [&] { return rpn_calculate(tokens, ROOT_SCOPE, file, 7, MAX_EXPRESSION_BYTES - left); });
    };
    EXPECT_EQ(run(c.budget).status, 0) << c.expr << ": " << run(c.budget).err;
    if (c.budget > 0) {
      EXPECT_EQ(run(c.budget - 1).err, exceeded) << c.expr;
    }
  }
}

}  // namespace
}  // namespace vorel
