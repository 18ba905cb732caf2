// Conversion of token expressions into reverse Polish order and the syntax
// state checks that run alongside it.
#include <gtest/gtest.h>

#include "expr/expr.h"
#include "expr_tokens.h"
#include "frame/state.h"
#include "support.h"

namespace vorel {
namespace {

using test::show;
using test::toks;

class ShuntingYard : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

// The report of an error at line 7 without a file name.
std::string at7(const std::string& message) {
  return "*** error in pass 1: line 7: " + message + "\n";
}

struct Conversion {
  const char* tokens;
  const char* rpn;
  int step;
};

// Precedence, association, prefixes, functions and brackets.
const Conversion kConversions[] = {
    {"1", "1", 1},
    {"1 + 2 * 3", "1 2 3 * +", 5},
    {"( 1 + 2 ) * 3", "1 2 + 3 *", 7},
    {"2 - 3 - 4", "2 3 - 4 -", 5},
    {"8 - 2 - 1", "8 2 - 1 -", 5},
    {"1 << 2 + 3", "1 2 << 3 +", 5},
    {"1 << 2 * 3", "1 2 << 3 *", 5},
    {"a + b << 1", "a b 1 << +", 5},
    {"a & 1 == 1", "a 1 1 == &", 5},
    {"a or b and c", "a b c and or", 5},
    {"a | b ^ c & d", "a b c d & ^ |", 7},
    {"6 / 3 div 2 mod 5 * 4", "6 3 / 2 div 5 mod 4 *", 9},
    {"a < b <= c", "a b < c <=", 5},
    {"a >= b != c", "a b >= c !=", 5},
    {"a >> b", "a b >>", 3},
    // A single "=" compares; "==" too.
    {"a = 1", "a 1 =", 3},
    {"a == 1", "a 1 ==", 3},
    // Prefix operators where an operand is due.
    {"- 2", "2 NEG", 2},
    {"- - 2", "2 NEG NEG", 3},
    {"1 - - 2", "1 2 NEG -", 4},
    {"2 * - 3", "2 3 NEG *", 4},
    {"- 2 ^ 3", "2 NEG 3 ^", 4},
    {"( - 2 )", "2 NEG", 4},
    {"( 1 ) - 2", "1 2 -", 5},
    {"a = - 1", "a 1 NEG =", 4},
    {"< a + 1", "a 1 + LOBYTE", 4},
    {"> a", "a HIBYTE", 2},
    {"a + < b", "a b LOBYTE +", 4},
    {"a < b", "a b <", 3},
    {"< a < b", "a b < LOBYTE", 4},
    {"a = < b", "a b LOBYTE =", 4},
    {"- < a + 1", "a 1 + LOBYTE NEG", 5},
    {"( < a ) + 1", "a LOBYTE 1 +", 6},
    {"[ > a ] * 2", "a HIBYTE 2 *", 6},
    // Unary operators and word operators keep their letter case.
    {"not a and b", "a not b and", 4},
    {"not a == b", "a not b ==", 4},
    {"NOT a", "a NOT", 2},
    {"not not a", "a not not", 3},
    {"~ - 1", "1 NEG ~", 3},
    {"NOT - 1", "1 NEG NOT", 3},
    {"a AND - 1", "a 1 NEG AND", 4},
    {"a = > b", "a b HIBYTE =", 4},
    {"a AND b Or c", "a b AND c Or", 5},
    {"7 MOD 2", "7 2 MOD", 3},
    // Words that only begin like a key, or spell one in other letters, are
    // operands.
    {"ANDY Or MODULO", "ANDY MODULO Or", 3},
    {"abcdefghijk and Mod1", "abcdefghijk Mod1 and", 3},
    {"\u00c4ND + \u00f6r", "\u00c4ND \u00f6r +", 3},
    // Functions apply to their parenthesised argument only.
    {"SIN( ( 0 ) * 2", "0 SIN( 2 *", 6},
    {"- SIN( ( 0 ) * 2", "0 SIN( NEG 2 *", 7},
    {"lo( ( a ) + 1", "a lo( 1 +", 6},
    {"str$~( ( 1 + 2 )", "1 2 + str$~(", 6},
    {"defined( ( \"x\" )", "\"x\" defined(", 4},
    // Any closing bracket closes any opening one.
    {"[ 1 + 2 ) * 3", "1 2 + 3 *", 7},
    {"( 1 + 2 ] * 3", "1 2 + 3 *", 7},
    // Literals of every kind, and the pseudo-symbols as operands.
    {"\"ab\" + $ff + 2.5", "\"ab\" $ff + 2.5 +", 5},
    {"$PC - $LPC", "$PC $LPC -", 3},
};

TEST_F(ShuntingYard, ConvertsToReversePolishOrder) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.tokens);
    std::vector<Token> in = test::toks(c.tokens);
    RpnStep r = shunting_yard(in, nullptr, 7);
    ASSERT_TRUE(r.rpn.has_value());
    EXPECT_EQ(show(*r.rpn), c.rpn);
    EXPECT_EQ(r.step, c.step);
  }
}

// Hex literals show as "$" and lower-case digits; the tokens go into the
// list unchanged, with all their fields.
TEST_F(ShuntingYard, KeepsTheInputTokensThemselves) {
  std::vector<Token> in = toks("( Foo + $ff ) * 2.5");
  in[1].column = 17;
  RpnStep r = shunting_yard(in, nullptr, 7);
  ASSERT_TRUE(r.rpn);
  ASSERT_EQ(r.rpn->size(), 5u);
  EXPECT_TRUE((*r.rpn)[0] == in[1]);
  EXPECT_EQ((*r.rpn)[0].column, 17);
  EXPECT_TRUE((*r.rpn)[1] == in[3]);
  EXPECT_EQ(token_int_type((*r.rpn)[1]), INT_TYPE::HEXADECIMAL);
  EXPECT_TRUE((*r.rpn)[2] == in[2]);
  EXPECT_TRUE((*r.rpn)[4] == in[5]);
}

struct Stop {
  const char* tokens;
  const char* rpn;
  int step;
};

// The expression ends at the first COMMA or statement end, at any depth, and
// leaves it for the caller.
TEST_F(ShuntingYard, StopsAtTheFirstTerminator) {
  const Stop cases[] = {
      {"1 , 2", "1", 1}, {"1 + 2 , 5", "1 2 +", 3}, {"a : b", "a", 1},     {"a { b", "a", 1},
      {"a } b", "a", 1}, {"a EOL b", "a", 1},       {"( 1 ) , x", "1", 3}, {"- 1 : 2", "1 NEG", 2},
  };
  for (const Stop& c : cases) {
    SCOPED_TRACE(c.tokens);
    std::vector<Token> in = toks(c.tokens);
    RpnStep r = shunting_yard(in, nullptr, 7);
    ASSERT_TRUE(r.rpn);
    EXPECT_EQ(show(*r.rpn), c.rpn);
    EXPECT_EQ(r.step, c.step);
  }
}

// A view is a tail of a line: the expression begins at its first token and
// the step counts from there; the line never changes.
TEST_F(ShuntingYard, ReadsATailOfALineThroughAView) {
  const std::vector<Token> line = toks("org 1 + 2 , 3");
  RpnStep first = shunting_yard(TokenView(line, 1), nullptr, 7);
  ASSERT_TRUE(first.rpn);
  EXPECT_EQ(show(*first.rpn), "1 2 +");
  EXPECT_EQ(first.step, 3);
  RpnStep second = shunting_yard(TokenView(line, 1 + first.step + 1), nullptr, 7);
  EXPECT_EQ(show(*second.rpn), "3");
  EXPECT_EQ(second.step, 1);
  EXPECT_EQ(line.size(), 6u);
  // Converting the same sequence again gives the same pair.
  RpnStep again = shunting_yard(TokenView(line, 1), nullptr, 7);
  EXPECT_EQ(show(*again.rpn), "1 2 +");
  EXPECT_EQ(again.step, 3);
  EXPECT_EQ(line.size(), 6u);
}

// An empty sequence is no expression; an empty view is a line that ends
// where the expression should begin.
TEST_F(ShuntingYard, EmptySequenceAndEmptyTail) {
  std::vector<Token> none;
  RpnStep r = shunting_yard(none, nullptr, 7);
  ASSERT_TRUE(r.rpn.has_value());
  EXPECT_TRUE(r.rpn->empty());
  EXPECT_EQ(r.step, 0);
  EXPECT_TRUE(none.empty());

  const std::vector<Token> line = toks("org");
  auto o = test::capture([&] { shunting_yard(TokenView(line, 1), nullptr, 7); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, at7("bad expression"));
}

// With matching not required a closer that finds nothing to close gives the
// absent result, distinct from an empty list.
TEST_F(ShuntingYard, UnmatchedCloserWithoutMatchingRequired) {
  std::vector<Token> zp_y = toks("zp ) , y");
  RpnStep r = shunting_yard(zp_y, nullptr, 7, false);
  EXPECT_FALSE(r.rpn.has_value());
  EXPECT_EQ(r.step, 0);

  std::vector<Token> closer = toks("1 )");
  RpnStep r2 = shunting_yard(closer, nullptr, 7, false);
  EXPECT_FALSE(r2.rpn.has_value());
  EXPECT_EQ(r2.step, 0);

  // (zp,x): the expression stops at the comma while the "(" of the operand
  // is still open outside the tokens given.
  std::vector<Token> zp_x = toks("zp , x )");
  RpnStep r3 = shunting_yard(zp_x, nullptr, 7, false);
  ASSERT_TRUE(r3.rpn.has_value());
  EXPECT_EQ(show(*r3.rpn), "zp");
  EXPECT_EQ(r3.step, 1);

  // Inner brackets still match normally.
  std::vector<Token> inner = toks("( a + 1 ) * 2 ) , y");
  RpnStep r4 = shunting_yard(inner, nullptr, 7, false);
  EXPECT_FALSE(r4.rpn.has_value());
  std::vector<Token> closed = toks("( a + 1 ) * 2 , x )");
  RpnStep r5 = shunting_yard(closed, nullptr, 7, false);
  ASSERT_TRUE(r5.rpn);
  EXPECT_EQ(show(*r5.rpn), "a 1 + 2 *");
  EXPECT_EQ(r5.step, 7);
}

struct Failure {
  const char* tokens;
  bool must_match;
  const char* message;
};

const Failure kFailures[] = {
    // Nothing but a terminator, or an expression that ends on an operator.
    {"EOL", true, "bad expression"},
    {":", true, "bad expression"},
    {",", true, "bad expression"},
    {"1 +", true, "bad expression"},
    {"-", true, "bad expression"},
    {"not", true, "bad expression"},
    {"(", true, "bad expression"},
    {"( 1", true, "bad expression"},
    {"[ 1 + ( 2 )", true, "bad expression"},
    // A comma inside parentheses ends the expression with the bracket open.
    {"sin( ( 1 , 2 )", true, "bad expression"},
    {"1 )", true, "mismatched parentheses"},
    {"( 1 ) ]", true, "mismatched parentheses"},
    // Operands, brackets and operators where the state does not allow them.
    {"( )", true, "syntax error near ')'"},
    {"( )", false, "syntax error near ')'"},
    {")", false, "syntax error near ')'"},
    {"1 2", true, "syntax error near '2'"},
    {"1 \"ab\"", true, "syntax error near '\"ab\"'"},
    {"1 $ff", true, "syntax error near '$ff'"},
    {"+ 1", true, "syntax error near '+'"},
    {"1 + * 2", true, "syntax error near '*'"},
    {"a + mod", true, "syntax error near 'mod'"},
    {"a + MOD b", true, "syntax error near 'MOD'"},
    {"1 SIN( ( 2 )", true, "syntax error near 'SIN('"},
    {"5 not", true, "syntax error near 'not'"},
    {"5 NOT 1", true, "syntax error near 'NOT'"},
    {"1 ( 2 )", true, "syntax error near '('"},
    {"a [ 2 ]", true, "syntax error near '['"},
    {"1 + )", true, "syntax error near ')'"},
    {"( + 1 )", true, "syntax error near '+'"},
    {"and 1", true, "syntax error near 'and'"},
    // After a function name an operand is due, but a "-" there is no prefix.
    {"SIN( - 1", true, "syntax error near '-'"},
    // Tokens that cannot stand in an expression, before any state test.
    {".x", true, "unexpected token '.x'"},
    {"1 .x", true, "unexpected token '.x'"},
    {"*=", true, "unexpected token '*='"},
    {"^=", true, "unexpected token '^='"},
    {"#", true, "unexpected token '#'"},
    {"1 + .", true, "unexpected token '.'"},
    {"!", true, "unexpected token '!'"},
    // The first failing token decides.
    {"1 2 )", true, "syntax error near '2'"},
    {"1 ) 2", true, "mismatched parentheses"},
};

TEST_F(ShuntingYard, ReportsEachFaultWithItsMessage) {
  for (const Failure& c : kFailures) {
    SCOPED_TRACE(c.tokens);
    std::vector<Token> in = toks(c.tokens);
    auto o = test::capture([&] { shunting_yard(in, nullptr, 7, c.must_match); });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, at7(c.message));
  }
}

TEST_F(ShuntingYard, ReportsWithTheCallersLocation) {
  std::vector<Token> in = toks("1 2");
  auto file = test::capture([&] { shunting_yard(in, intern("a.asm"), 12); });
  EXPECT_EQ(file.err, "*** error in pass 1: file a.asm, line 12: syntax error near '2'\n");
  // A -D predefinition: no file name and line -1.
  auto cmd = test::capture([&] { shunting_yard(in, nullptr, -1); });
  EXPECT_EQ(cmd.err, "*** error in command line: syntax error near '2'\n");
  std::vector<Token> bad = toks("#");
  auto cmd2 = test::capture([&] { shunting_yard(bad, nullptr, -1); });
  EXPECT_EQ(cmd2.err, "*** error in command line: unexpected token '#'\n");
}

TEST_F(ShuntingYard, UnsupportedCharacterIsUnexpected) {
  std::vector<Token> in{make_integer(1LL), make_unsupported(U'@')};
  auto o = test::capture([&] { shunting_yard(in, nullptr, 7); });
  EXPECT_EQ(o.err, at7("unexpected token '@'"));
}

// A long expression converts without recursion or copies of the line.
TEST_F(ShuntingYard, DeepNestingAndLongExpressions) {
  std::vector<Token> in;
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) in.push_back(make_token(TOKEN::LEFT_PAREN));
  in.push_back(make_integer(1LL));
  for (int i = 0; i < depth; ++i) in.push_back(make_token(TOKEN::RIGHT_PAREN));
  RpnStep r = shunting_yard(in, nullptr, 7);
  ASSERT_TRUE(r.rpn);
  EXPECT_EQ(r.rpn->size(), 1u);
  EXPECT_EQ(r.step, 2 * depth + 1);

  std::vector<Token> sum = toks("1");
  for (int i = 0; i < depth; ++i) {
    sum.push_back(make_token(TOKEN::PLUS));
    sum.push_back(make_integer(1LL));
  }
  RpnStep s = shunting_yard(sum, nullptr, 7);
  ASSERT_TRUE(s.rpn);
  EXPECT_EQ(s.rpn->size(), static_cast<size_t>(2 * depth + 1));
}

// ---------------------------------------------------------------------------
// The syntax state step on its own.

TEST_F(ShuntingYard, CheckSyntaxErrorReturnsTheNewStateWhenExpected) {
  Token t = make_integer(5LL);
  EXPECT_EQ(check_syntax_error(STATE::EXPECT_OPERAND, STATE::EXPECT_OPERAND, STATE::EXPECT_OPERATOR,
                               t, nullptr, 7),
            STATE::EXPECT_OPERATOR);
  EXPECT_EQ(check_syntax_error(STATE::EXPECT_OPERATOR, STATE::EXPECT_OPERATOR,
                               STATE::EXPECT_OPERAND, t, nullptr, 7),
            STATE::EXPECT_OPERAND);
}

struct Named {
  Token token;
  const char* shown;
};

// Only one leading backquote is dropped, and only from texts of two or more
// characters; nothing is lower-cased.
TEST_F(ShuntingYard, CheckSyntaxErrorNamesTheToken) {
  const Named cases[] = {
      {make_token(TOKEN::NEG), "-"},
      {make_token(TOKEN::LOBYTE), "<"},
      {make_token(TOKEN::HIBYTE), ">"},
      {make_unsupported(U'`'), "`"},
      {make_string("a\"b"), "\"a\\\"b\""},
      {make_integer(mpz_class(255), INT_TYPE::HEXADECIMAL), "$ff"},
      {make_identifier(intern("`Ab"), 1), "Ab"},
      {make_identifier(intern("``x"), 1), "`x"},
      {make_identifier(intern("SIN("), 1), "SIN("},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.shown);
    auto o = test::capture([&] {
      check_syntax_error(STATE::EXPECT_OPERATOR, STATE::EXPECT_OPERAND, STATE::EXPECT_OPERAND,
                         c.token, nullptr, 7);
    });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, at7(std::string("syntax error near '") + c.shown + "'"));
  }
}

struct OperatorStep {
  const char* word;
  bool binary;
};

// Binary operators (by lower-case text) need a completed operand; unary
// operators, prefixes and functions need an operand position.
TEST_F(ShuntingYard, CheckSyntaxErrorUnaryBinary) {
  const OperatorStep cases[] = {
      {"+", true},   {"-", true},    {"<", true},       {">", true},     {"=", true},
      {"==", true},  {"!=", true},   {"<<", true},      {"|", true},     {"AND", true},
      {"Div", true}, {"mod", true},  {"or", true},      {"not", false},  {"NOT", false},
      {"~", false},  {"NEG", false}, {"LOBYTE", false}, {"sin(", false}, {"Defined(", false},
  };
  for (const OperatorStep& c : cases) {
    SCOPED_TRACE(c.word);
    Token t = test::word_token(c.word);
    const STATE ok = c.binary ? STATE::EXPECT_OPERATOR : STATE::EXPECT_OPERAND;
    const STATE bad = c.binary ? STATE::EXPECT_OPERAND : STATE::EXPECT_OPERATOR;
    EXPECT_EQ(check_syntax_error_unary_binary(ok, t, nullptr, 7), STATE::EXPECT_OPERAND);
    auto o = test::capture([&] { check_syntax_error_unary_binary(bad, t, nullptr, 7); });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, at7("syntax error near '" + token_text_for_message(t) + "'"));
  }
}

struct OperatorOf {
  const char* word;
  const char* key;  // nullptr: no operator
};

// Operators are known by kind; identifiers by their lower-case name; the
// literal kinds never, whatever they hold.
TEST_F(ShuntingYard, TokenOperatorIndex) {
  const OperatorOf cases[] = {
      {"+", "+"},
      {"-", "-"},
      {"NEG", "`-"},
      {"LOBYTE", "`<"},
      {"HIBYTE", "`>"},
      {"=", "="},
      {"*=", nullptr},
      {"^=", nullptr},
      {"==", "=="},
      {"~", "~"},
      {"AnD", "and"},
      {"STR$~(", "str$~("},
      {"sin", nullptr},
      {"x", nullptr},
      {"(", nullptr},
      {")", nullptr},
      {",", nullptr},
      {"#", nullptr},
      {"12", nullptr},
      {"\"+\"", nullptr},
      {"\"and\"", nullptr},
      {".and", nullptr},
      {"EOL", nullptr},
      {"DEFINED(", "defined("},
      {"Upper$(", "upper$("},
      {"defined(x", nullptr},
      {"\xc3\x84nd", nullptr},
      {"S\xc4\xb0N(", nullptr},
      {"n\xc3\xb6t", nullptr},
  };
  for (const OperatorOf& c : cases) {
    SCOPED_TRACE(c.word);
    int op = token_operator_index(test::word_token(c.word));
    if (c.key == nullptr) {
      EXPECT_EQ(op, -1);
    } else {
      ASSERT_GE(op, 0);
      EXPECT_EQ(operators[op].key, c.key);
    }
  }
  EXPECT_EQ(token_operator_index(make_assignment(SCOPE::PARAM)), operator_index("="));
  EXPECT_EQ(token_operator_index(make_identifier(intern(std::string(40, 'a')), 1)), -1);
}

// A kind with a fixed display text is the operator whose key that text is,
// if any: the table of these kinds is written out and must not drift from
// the texts or the operator keys.
TEST_F(ShuntingYard, FixedKindsAreTheOperatorsOfTheirTexts) {
  for (int k = 1; k <= TOKEN_COUNT; ++k) {
    const auto kind = static_cast<TOKEN>(k);
    const std::string_view text = token_kind_text(kind);
    if (text.empty()) continue;  // kinds whose text depends on their fields
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(token_operator_index(make_token(kind)), operator_index(text));
  }
}

}  // namespace
}  // namespace vorel
