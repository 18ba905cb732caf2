// The operator table as expressions show it: how tightly each operator
// binds, how it groups, where each class may stand and which operands it
// takes, every case read from source text and evaluated; and the lookup of
// operator keys.
#include <gtest/gtest.h>

#include "expr/expr.h"
#include "frame/state.h"
#include "support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

class Operators : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    enter_builtin_symbols();
  }

  // The value of `expression`, read as the right-hand side of an assignment
  // and evaluated, with its kind ("int:5", "float:2.5", "text:ab"); or "!"
  // and the message of the error it ends with.
  static std::string value(const std::string& expression) {
    const Name file = intern("o.asm");
    const TokenisedLine line = tokenise("x = " + expression, file, 3);
    const std::vector<Token> tokens(line.tokens.begin() + 2, line.tokens.end());
    std::string shown;
    test::Outcome o = test::capture([&] {
      const Value v =
          fully_evaluated_rpn_or_error(tokens, ROOT_SCOPE, file, 3, "not a value", true).val;
      if (is_int(v)) shown = "int:" + std::get<mpz_class>(v).get_str();
      if (is_float(v)) shown = "float:" + format_double(std::get<double>(v));
      if (is_text(v)) shown = "text:" + std::get<std::string>(v);
    });
    if (o.status == 0) return shown;
    const std::string prefix = "*** error in pass 1: file o.asm, line 3: ";
    if (o.err.rfind(prefix, 0) != 0 || o.err.back() != '\n') return "?" + o.err;
    return "!" + o.err.substr(prefix.size(), o.err.size() - prefix.size() - 1);
  }

  struct Case {
    std::string expression;
    std::string expected;
  };
  static void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(value(c.expression), c.expected) << c.expression;
  }
};

// Each level binds tighter than the one before it; each case gives another
// value when the two operators are taken the other way round.
TEST_F(Operators, EachLevelBindsTighterThanTheLevelBelow) {
  check({
      {"> &1234 - &100", "int:17"},           // byte prefixes loosest: >(&1134)
      {"< 1 OR 0", "int:255"},                // <(1 OR 0)
      {"TRUE OR FALSE AND FALSE", "int:-1"},  // or below and
      {"0 AND 0 | 1", "int:0"},               // and below |
      {"1 | 3 ^ 3", "int:1"},                 // | below ^
      {"1 ^ 3 & 2", "int:3"},                 // ^ below &
      {"6 == 6 & 3", "int:3"},                // & below the equalities
      {"1 < 2 == -1", "int:-1"},              // equalities below the orderings
      {"1 + 1 < 3", "int:-1"},                // orderings below + and -
      {"2 + 3 * 4", "int:14"},                // + below *, /, DIV and MOD
      {"16 DIV 1 << 2", "int:4"},             // DIV below the shifts
      {"NOT 0 << 1", "int:-2"},               // the shifts below the prefixes
      {"-2 * 3 + 1", "int:-5"},
      {"10 - LO(&1234) * 2", "int:-94"},  // a function call is one operand
  });
}

// Operators of one level: the same precedence, whichever comes first.
TEST_F(Operators, OperatorsOfOneLevelBindEqually) {
  check({
      {"2 * 6 / 4", "float:3.0"},
      {"2 / 4 * 6", "float:3.0"},
      {"7 MOD 4 * 2", "int:6"},
      {"7 * 4 MOD 5", "int:3"},
      {"1 = 1 != 0", "int:-1"},
      {"5 - 2 + 1", "int:4"},
      {"-~0", "int:1"},
      {"NOT -1", "int:0"},
  });
}

TEST_F(Operators, BinaryOperatorsGroupFromTheLeft) {
  check({
      {"10 - 3 - 2", "int:5"},
      {"100 DIV 10 DIV 5", "int:2"},
      {"2 << 1 << 2", "int:16"},
      {"64 >> 2 >> 1", "int:8"},
      {"\"abc\" << 1 << 1", "text:c"},
  });
}

TEST_F(Operators, PrefixOperatorsGroupFromTheRight) {
  check({
      {"- - 3", "int:3"},
      {"NOT NOT 5", "int:-1"},
      {"~ ~ 6", "int:6"},
      {"< > &1234", "int:18"},
      {"> < &1234", "int:0"},
      {"3 - -2", "int:5"},
  });
}

// Word operators and function names are found in any letter case; a
// binary operator needs an operand before it, a prefix operator or a
// function an operand position.
TEST_F(Operators, WhereEachClassMayStand) {
  check({
      {"7 Mod 3", "int:1"},
      {"1 aNd 0", "int:0"},
      {"Lo(&1234)", "int:52"},
      {"STR$~(255)", "text:FF"},
      {"2 + + 3", "!syntax error near '+'"},
      {"2 NOT 3", "!syntax error near 'NOT'"},
      {"2 SIN(0)", "!syntax error near 'SIN('"},
      {"AND 1", "!syntax error near 'AND'"},
  });
}

// Which operands each operator takes: texts, numbers, and integers made by
// truncation toward zero.
TEST_F(Operators, OperandChecks) {
  check({
      // Texts where the row accepts them.
      {"\"ab\" + \"c\"", "text:abc"},
      {"\"ab\" < \"b\"", "int:-1"},
      {"\"ab\" = \"ab\"", "int:-1"},
      {"\"abc\" >> 1", "text:ab"},
      {"LEN(\"abc\")", "int:3"},
      {"\"ab\" - \"c\"", "!operator '-' doesn't work on strings"},
      {"\"ab\" | \"c\"", "!operator '|' doesn't work on strings"},
      {"NOT \"a\"", "!operator 'not' doesn't work on strings"},
      {"-\"a\"", "!operator '-' doesn't work on strings"},
      {"SIN(\"a\")", "!operator 'sin(' doesn't work on strings"},
      {"1 + \"a\"",
       "!operands for operator '+' must be numbers or strings, and have the same type"},
      // Numbers except for the text functions.
      {"LEN(5)", "!operator 'len(' doesn't work on numbers"},
      {"DEFINED(1)", "!operator 'defined(' doesn't work on numbers"},
      {"STR$(1.5)", "text:1.5"},
      // Integers for the rows that need them, doubles kept by the others.
      {"7.9 DIV 2", "int:3"},
      {"7.9 / 2", "float:3.95"},
      {"2.5 | 0", "int:2"},
      {"2.5 + 0", "float:2.5"},
      {"~1.5", "int:-2"},
      {"-1.5", "float:-1.5"},
      {"CHR$(65.7)", "text:A"},
      {"STR$~(255.9)", "text:FF"},
      {"< -1.5", "int:255"},
  });
}

TEST(OperatorKeys, FoundByTheirExactLowerCaseText) {
  for (const Operator& row : operators) {
    SCOPED_TRACE(std::string(row.key));
    ASSERT_GE(operator_index(row.key), 0);
    EXPECT_EQ(&operators[operator_index(row.key)], &row);
  }
  // Letter case is the caller's business; a function name needs its "(".
  for (std::string_view s : {"", "AND", "Sin(", "SIN(", "lo", "sin", "str$", "<>", "=<", "`", "(",
                             ")", "!", "x", "defined(x", " and", "and "})
    EXPECT_EQ(operator_index(s), -1) << '"' << s << '"';
  // Texts that agree with a key up to padding NUL bytes are no keys either.
  for (std::string_view s : {std::string_view("or\0", 3), std::string_view("\0", 1),
                             std::string_view("defined(\0", 9), std::string_view("-\0\0", 3)})
    EXPECT_EQ(operator_index(s), -1) << s.size();
}

TEST(OperatorKeys, FunctionNamesForTheTokeniser) {
  for (std::string_view s : {"lo(", "sin(", "str$~(", "defined("})
    EXPECT_TRUE(token_is_function(s));
  for (std::string_view s : {"lo", "LO(", "and", "`-", "<<", "x(", ""})
    EXPECT_FALSE(token_is_function(s)) << '"' << s << '"';
}

}  // namespace
}  // namespace vorel
