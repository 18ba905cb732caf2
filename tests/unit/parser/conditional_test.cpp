// Conditional assembly: handle_if's words and states, the records of
// evaluated conditions, and how the statement loop skips untaken branches.
#include <gtest/gtest.h>

#include "parser/parser.h"
#include "pass1_support.h"

namespace vorel {
namespace {

class ConditionalTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    enter_builtin_symbols();
  }

  SourceLines lines;
  std::vector<Token> tokens;
  IfResult r;

  test::Outcome handle(const std::string& text) {
    tokens = test::line_tokens(text);
    return test::capture([&] { r = handle_if(TokenView(tokens), ROOT_SCOPE, intern("t.asm"), 1); });
  }
  test::LinesRun run(const std::string& text) { return test::parse_lines(lines, text); }
  // All records of a run, one string.
  std::string records(const std::string& text) {
    test::LinesRun l = run(text);
    EXPECT_EQ(l.outcome.status, 0) << text << "\n" << l.outcome.err;
    std::string all;
    for (const std::string& s : l.records)
      if (!s.empty()) all += (all.empty() ? "" : " | ") + s;
    return all;
  }
  std::string failure(const std::string& text) {
    test::LinesRun l = run(text);
    return l.outcome.status == 0 ? "" : test::message_of(l.outcome.err);
  }
};

TEST_F(ConditionalTest, OtherTokensAreNotConsumedAndChangeNothing) {
  for (const char* text : {"iff 1", "ifdef x", "5", "nop", "\"if\"", ".if"}) {
    ASSERT_EQ(handle(text).status, 0) << text;
    EXPECT_EQ(r.step, 0) << text;
    EXPECT_FALSE(r.cmd.has_value()) << text;
    EXPECT_TRUE(parser_state.if_stack.empty());
    EXPECT_EQ(parser_state.if_env, ENV_TYPE::TRUE_BLOCK);
  }
}

TEST_F(ConditionalTest, TruthOfConditions) {
  struct Case {
    const char* text;
    bool taken;
    const char* record;
  };
  const Case cases[] = {
      {"if 1 : nop", true, "if 1 =1"},
      {"IF 0.5", true, "if 0.5 =0.5"},
      {"If -1", true, "if 1 `- =-1"},
      {"iF -0.5", true, "if 0.5 `- =-0.5"},
      {"if 0", false, "if 0 =0"},
      {"if 0.0", false, "if 0.0 =0.0"},
      {"if -0.0", false, "if 0.0 `- =-0.0"},
      {"if TRUE", true, "if TRUE =-1"},
      {"if FALSE", false, "if FALSE =0"},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(handle(c.text).status, 0) << c.text;
    ASSERT_TRUE(r.cmd.has_value()) << c.text;
    EXPECT_EQ(test::describe(*r.cmd), c.record) << c.text;
    EXPECT_EQ(r.step,
              static_cast<int>(tokens.size()) - (c.text == std::string("if 1 : nop") ? 2 : 0))
        << c.text;
    EXPECT_EQ(parser_state.if_env, c.taken ? ENV_TYPE::TRUE_BLOCK : ENV_TYPE::FALSE_BLOCK)
        << c.text;
    ASSERT_EQ(parser_state.if_stack.size(), 1u);
    EXPECT_EQ(parser_state.if_stack[0],
              (IfInfo{BLK_TYPE::IF_BLOCK, ENV_TYPE::TRUE_BLOCK, c.taken}));
  }
}

TEST_F(ConditionalTest, ChainOfBranchesTakesTheFirstTrueOne) {
  EXPECT_EQ(
      records("if 0\nequb 1\nelif 0\nequb 2\nelif 2\nequb 3\nelif 1\nequb 4\nelse\nequb 5\nendif"),
      "if 0 =0 | elif 0 =0 | elif 2 =2 | equb 3 =3");
  EXPECT_TRUE(parser_state.if_stack.empty());
  EXPECT_EQ(parser_state.if_env, ENV_TYPE::TRUE_BLOCK);
}

TEST_F(ConditionalTest, ElseAfterEachKindOfHistory) {
  struct Case {
    const char* head;
    ENV_TYPE after_else;
  };
  const Case cases[] = {
      {"if 1", ENV_TYPE::FALSE_BLOCK},
      {"if 0\nelif 1", ENV_TYPE::FALSE_BLOCK},
      {"if 0\nelif 0\nelif 0", ENV_TYPE::TRUE_BLOCK},
  };
  for (const Case& c : cases) {
    SetUp();
    test::LinesRun l = run(std::string(c.head) + "\nelse");
    ASSERT_EQ(l.outcome.status, 0) << l.outcome.err;
    EXPECT_EQ(parser_state.if_env, c.after_else) << c.head;
    ASSERT_EQ(parser_state.if_stack.size(), 1u);
    EXPECT_EQ(parser_state.if_stack[0], (IfInfo{BLK_TYPE::ELSE_BLOCK, ENV_TYPE::TRUE_BLOCK, true}));
  }
}

TEST_F(ConditionalTest, ElifAfterATakenBranchIsNotEvaluated) {
  for (const char* elif : {"elif undefined", "elif \"text\"", "elif", "elif )"}) {
    SetUp();
    EXPECT_EQ(records(std::string("if 1\nequb 1\n") + elif + "\nequb 2\nendif"),
              "if 1 =1 | equb 1 =1")
        << elif;
  }
}

TEST_F(ConditionalTest, Errors) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"if later\n.later", "unable to evaluate expression in 'if' condition"},
      {"if 0\nelif later", "unable to evaluate expression in 'elif' condition"},
      {"if \"a\"", "condition for 'if' must be a number"},
      {"if 0\nelif \"a\"", "condition for 'elif' must be a number"},
      {"if", "bad expression"},
      {"if ,", "bad expression"},
      {"if 0\nelif : nop", "bad expression"},
      {"elif 1", "elif without matching if or elif"},
      {"else", "else without matching if or elif"},
      {"endif", "endif without matching if, elif or else"},
      {"if 1\nelse\nelif 1", "elif without matching if or elif"},
      {"if 0\nelse\nelse", "else without matching if or elif"},
      {"if 1\nelse\nelse", "else without matching if or elif"},
      {"if 1\nendif nop", "unexpected token 'nop'"},
      {"if 1\nendif 5", "unexpected token '5'"},
      {"if 1\nendif $1F", "unexpected token '$1f'"},
      {"if 1\nendif %101", "unexpected token '%101'"},
      {"if 1\nendif 'a'", "unexpected token ''a''"},
      {"if 1\nendif \"s\"", "unexpected token '\"s\"'"},
      {"if 1\nendif -", "unexpected token '-'"},
      {"if 1\nendif ,", "unexpected token ','"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(failure(c.source), c.error) << c.source;
  }
}

TEST_F(ConditionalTest, EndifAcceptsEveryStatementEnd) {
  for (const char* end : {"", " : nop", " { }", " ; comment"}) {
    SetUp();
    EXPECT_EQ(failure(std::string("if 1\nendif") + end), "") << end;
  }
  SetUp();
  EXPECT_EQ(failure("if 1\n{ endif }"), "");
}

TEST_F(ConditionalTest, EndifThatRestoresAFalseBranchDoesNotCheckItsFollower) {
  EXPECT_EQ(records("if 0\nif 1\nendif junk junk\nendif"), "if 0 =0");
}

TEST_F(ConditionalTest, OneLineWithBranches) {
  EXPECT_EQ(records("if 0 : nop : elif 1 : nop : endif"), "if 0 =0 | elif 1 =1 | nop#ea col 23");
  // handle_if stops at the token that ends the condition.
  ASSERT_EQ(handle("if 1 : nop").status, 0);
  EXPECT_EQ(r.step, 2);
}

TEST_F(ConditionalTest, UntakenBranchActsOnConditionalWordsAnywhere) {
  // An `endif` inside a statement of a skipped branch closes the block.
  EXPECT_EQ(records("if 0 : lda endif : nop"), "if 0 =0 | nop#ea col 20");
  // Labels, braces and macro calls of a skipped branch have no effect.
  EXPECT_EQ(records("if 0\n.x { foo 1, 2 }\n}\nendif"), "if 0 =0");
  EXPECT_FALSE(exists_in_nametable("x", ROOT_SCOPE));
}

TEST_F(ConditionalTest, BlockInsideASkippedBranchIsSkippedUnseen) {
  EXPECT_EQ(records("if 0\nif undefined + \"x\" )\nelif 1\nnop\nelse\nnop\nEndIf\nnop\nendif\nnop"),
            "if 0 =0 | nop#ea col 1");
  EXPECT_TRUE(parser_state.if_stack.empty());
  // Inside, the nested block's if pushed a dummy entry of its own.
  SetUp();
  ASSERT_EQ(run("if 0\nif 1\nif 1").outcome.status, 0);
  ASSERT_EQ(parser_state.if_stack.size(), 3u);
  EXPECT_EQ(parser_state.if_stack[1], (IfInfo{BLK_TYPE::IF_BLOCK, ENV_TYPE::FALSE_BLOCK, false}));
  EXPECT_EQ(parser_state.if_stack[2], (IfInfo{BLK_TYPE::IF_BLOCK, ENV_TYPE::DUMMY_BLOCK, false}));
  EXPECT_EQ(parser_state.if_env, ENV_TYPE::DUMMY_BLOCK);
}

TEST_F(ConditionalTest, DummyEndifWithAnEmptyStackIsAnError) {
  parser_state.if_env = ENV_TYPE::DUMMY_BLOCK;
  EXPECT_EQ(failure("nop : endif"), "endif without matching if, elif or else");
}

TEST_F(ConditionalTest, ConditionalWordAfterAPrefix) {
  EXPECT_EQ(records("{ .l if 1 : nop : } else : nop : endif"),
            "dir(0, 0) | if 1 =1 | nop#ea col 13 | dir(0,)");
  EXPECT_TRUE(exists_in_nametable("l", scope_from_numbers({0, 0})));
}

TEST_F(ConditionalTest, ConditionIsEvaluatedInTheCurrentScope) {
  test::LinesRun l = run("x = 0\n{ x = 1 : if x : nop : endif }");
  ASSERT_EQ(l.outcome.status, 0) << l.outcome.err;
  EXPECT_EQ(l.records[1], "dir(0, 0) | if x =1 | nop#ea col 18 | dir(0,)");
}

}  // namespace
}  // namespace vorel
