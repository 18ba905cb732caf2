// Operand conversions kept by an open loop: a later parse of the same place
// must see what the line holds by then. Each case parses a line in an open
// loop, puts another text in its place (as a macro splice or another branch
// does) and parses it again: the records must be those of the new text.
#include <gtest/gtest.h>

#include "parser/line_templates.h"
#include "parser/parser.h"
#include "pass1_support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

class ConversionsTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    enter_builtin_symbols();
  }

  SourceLines lines;

  // The records of a parse of the first line from its start in a new scope,
  // or the error.
  std::string parse() {
    ParseResult r;
    test::Outcome o = test::capture(
        [&] { r = parse_to_commands(&pass1, lines, 0, 0, nametable_level_down(ROOT_SCOPE), 0); });
    return o.status == 0 ? test::describe(r.commands) : o.err;
  }
  // Opens a loop over `lines` that keeps the conversions of its body.
  void open_loop() {
    parser_state.for_stack.push_back(ForInfo{0, 0, intern("i"), Value(mpz_class(2)),
                                             Value(mpz_class(1)), &lines, 1,
                                             std::make_shared<ConversionCache>()});
  }
};

TEST_F(ConversionsTest, ALaterParseReadsTheLineAsItIsThen) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"equb 1 + 2", "equb 1 + 5"},                        // a token replaced
      {"equb 1, 2", "equb 0, 1, 2"},                       // the operands moved
      {"equb 1 + 2, 3", "equb 1 + 2 + 3"},                 // the operand's end moved
      {"print \"a\"", "print \"b\""},                      // a text of its own
      {"asl", "nop"},                                      // another mnemonic
      {"lda &70, x", "lda &70, y"},                        // another index
      {"lda &70 : nop", "lda &70, x"},                     // what follows the operand
      {"lda &70, x", "lda ! &70"},                         // forced absolute
      {"if 1 : equb 1 : endif", "if 0 : equb 1 : endif"},  // another condition
      {"v = 1 + 2 : equb v", "v = 1 * 2 : equb v"},        // an assignment
  };
  for (const Case& c : cases) {
    SetUp();
    lines = test::tokenised(c.after);
    const std::string fresh = parse();
    SetUp();
    open_loop();
    lines = test::tokenised(c.before);
    parse();
    lines.rewrite(0, test::line_tokens(c.after));
    EXPECT_EQ(parse(), fresh) << c.before << " -> " << c.after;
  }
}

// Equal operands in a line holding macro expansions, which come back alike
// call after call, are one pooled list; elsewhere a multi-token operand keeps
// a list of its own. Either way the record holds a copy of the conversion's
// output, which the next conversion overwrites. A constant operand is folded
// to one literal first, and a lone token is pooled wherever it is.
TEST_F(ConversionsTest, MacroExpansionsShareTheirOperands) {
  lines = test::tokenised(
      "macro m : lda #a + 2 : endmacro\nm : m : lda #b + 4\nlda #a + 2 : lda #a + 2\n"
      "lda #1 + 2 : lda #(5 - 2) & 255");
  auto operands_of_line = [&](int k) {
    std::vector<SharedRpn> found;
    ParseResult r = parse_to_commands(&pass1, lines, k, 0, ROOT_SCOPE, 0);
    for (const Command& c : r.commands)
      if (const auto* i = command_shape<InstructionCmd>(c)) found.push_back(i->rpn);
    return found;
  };
  test::Outcome o = test::capture([&] {
    operands_of_line(0);
    const std::vector<SharedRpn> expanded = operands_of_line(1);
    ASSERT_EQ(expanded.size(), 3u);
    EXPECT_EQ(expanded[0].get(), expanded[1].get());
    EXPECT_EQ(test::join(expanded[0]), "a 2 +");
    EXPECT_EQ(test::join(expanded[2]), "b 4 +");
    const std::vector<SharedRpn> plain = operands_of_line(2);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_NE(plain[0].get(), plain[1].get());
    EXPECT_NE(plain[0].get(), expanded[0].get());
    EXPECT_EQ(test::join(plain[0]), "a 2 +");
    EXPECT_EQ(test::join(plain[1]), "a 2 +");
    const std::vector<SharedRpn> constant = operands_of_line(3);
    ASSERT_EQ(constant.size(), 2u);
    EXPECT_EQ(constant[0].get(), constant[1].get());
    EXPECT_EQ(test::join(constant[0]), "3");
  });
  EXPECT_EQ(o.status, 0) << o.err;
}

}  // namespace
}  // namespace vorel
