// Folding of constant subexpressions: which parts of a converted list become
// one literal, and that the folded list evaluates exactly as the written one
// does, value, message and exit status alike.
#include <gtest/gtest.h>

#include <string>

#include "expr/expr.h"
#include "expr_tokens.h"
#include "frame/state.h"
#include "support.h"

namespace vorel {
namespace {

class Fold : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    frame_state.current_pass = 2;
    fname = intern("w.asm");
  }

  // The infix words converted and folded, shown as words.
  std::string folded(const std::string& infix) {
    const RpnList rpn = *shunting_yard(test::toks(infix), fname, 1).rpn;
    return test::show(fold_constants(rpn));
  }

  // What evaluating a list gives: status, value and message.
  std::string evaluated(RpnView rpn) {
    std::string shown;
    const test::Outcome o = test::capture([&] {
      const EvalResult r = rpn_evaluate(rpn, ROOT_SCOPE, fname, 1);
      shown = is_unresolved(r) ? "unresolved" : test::show(to_value(r));
    });
    return std::to_string(o.status) + " " + shown + " " + o.err;
  }

  // The written list and the folded one evaluate alike.
  void expect_same_evaluation(const std::string& infix) {
    const RpnList rpn = *shunting_yard(test::toks(infix), fname, 1).rpn;
    const RpnList fold = [&] {
      const RpnView v = fold_constants(rpn);
      return RpnList(v.begin(), v.end());
    }();
    EXPECT_EQ(evaluated(fold), evaluated(rpn)) << infix;
  }

  Name fname = nullptr;
};

struct FoldCase {
  const char* infix;
  const char* folded;
};

// What folds and what stays, each edge of the 64-bit computation included:
// whatever the walk refuses stays for the calculator to compute or report.
const FoldCase FOLD_CASES[] = {
    // Whole operands of literals, as data tables and immediates write them.
    {"0 & 255", "0"},
    {"1024 + 5", "1029"},
    {"( 5 * 3 + 7 ) & 255", "22"},
    {"( 300 >> 8 ) & 255", "1"},
    {"< 300", "44"},
    {"> 300", "1"},
    {"~ 0", "-1"},
    {"- 5", "-5"},
    {"- 8 >> 1", "-4"},
    {"1 >> 64", "0"},
    {"1 << 62", "4611686018427387904"},
    {"2 < 3", "-1"},
    {"3 <= 2", "0"},
    // Around names: only a whole constant subexpression folds.
    {"L + 2 * 3", "L 6 +"},
    {"L + 2 + 3", "L 2 + 3 +"},
    {"( 1 + 2 ) * L - ( 8 >> 2 )", "3 L * 2 -"},
    {"- L", "L NEG"},
    // What the walk refuses: overflow, division, shifts out of range, -2^63.
    {"9223372036854775807 + 1", "9223372036854775807 1 +"},
    {"3 * 3074457345618258603", "3 3074457345618258603 *"},
    {"1 / 0", "1 0 /"},
    {"7 / 2", "7 2 /"},
    {"1 << 63", "1 63 <<"},
    {"1 << - 1", "1 -1 <<"},
    {"- 9223372036854775807 - 1", "-9223372036854775807 1 -"},
    {"99999999999999999999 & 255", "99999999999999999999 255 &"},
    // Words may name symbols, and are never folded; nor doubles, texts or
    // functions, whose arguments still fold.
    {"7 div 2", "7 2 div"},
    {"- 7 mod 2", "-7 2 mod"},
    {"1 and 2", "1 2 and"},
    {"1.5 + 2 * 3", "1.5 6 +"},
    {"\"ab\" + ( 1 + 2 )", "\"ab\" 3 +"},
    {"rnd( ( 2 + 3 )", "5 rnd("},
    {"rnd( ( 9 ) + 1", "9 rnd( 1 +"},
};

TEST_F(Fold, FoldsEachConstantSubexpressionAndNothingElse) {
  for (const FoldCase& c : FOLD_CASES) EXPECT_EQ(folded(c.infix), c.folded) << c.infix;
}

TEST_F(Fold, ALoneTokenOrAListWithoutFoldIsReturnedAsItIs) {
  for (const char* infix : {"5", "L", "L + 1", "1.5 * 2"}) {
    const RpnList rpn = *shunting_yard(test::toks(infix), fname, 1).rpn;
    EXPECT_EQ(fold_constants(rpn).data(), rpn.data()) << infix;
  }
}

// The folded list evaluates as the written one: each case without a name,
// and lists around words with the words both operators and symbols (the
// fold cannot tell which a word is, and must not need to).
TEST_F(Fold, AFoldedListEvaluatesAsTheWrittenOne) {
  for (const FoldCase& c : FOLD_CASES) {
    const std::string infix = c.infix;
    if (infix.find('L') == std::string::npos && infix.find("rnd") == std::string::npos)
      expect_same_evaluation(infix);
  }
  const char* around_words[] = {"1 and 2 * ( 3 + 4 )", "( 6 + 1 ) mod ( 2 + 1 )",
                                "- 7 div 2 + ( 1 << 2 )"};
  for (const char* infix : around_words) expect_same_evaluation(infix);
  for (const char* word : {"and", "mod", "div"})
    add_to_nametable(std::string_view(word), ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(3)));
  for (const char* infix : around_words) expect_same_evaluation(infix);
}

}  // namespace
}  // namespace vorel
