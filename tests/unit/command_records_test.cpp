// The command records' shared readers: each shape's kind, directive word and
// scope, and cheap copies that share their expressions.
#include <gtest/gtest.h>

#include "pass1_support.h"

namespace vorel {
namespace {

class CommandRecordsTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(CommandRecordsTest, KindWordAndScopeOfEveryShape) {
  const ScopeId s = scope_from_numbers({0, 4});
  const SharedRpn rpn = share_rpn({});
  struct Case {
    Command cmd;
    CMD_TYPE kind;
    std::string_view word;
  };
  const Case cases[] = {
      {InstructionCmd{0xea, rpn, std::nullopt, s, false, CPU::_6502, 1}, CMD_TYPE::INSTRUCTION, ""},
      {DirLevelCmd{s}, CMD_TYPE::DIR_LEVEL, ""},
      {IntCmd{"skip", rpn, 3, s}, CMD_TYPE::DIRECTIVE, "skip"},
      {OrgCmd{rpn, 1, rpn, 1, s}, CMD_TYPE::DIRECTIVE, "org"},
      {ByteDataCmd{"equs", rpn, std::nullopt, s}, CMD_TYPE::DIRECTIVE, "equs"},
      {ExprCmd{"guard", rpn, s}, CMD_TYPE::DIRECTIVE, "guard"},
      {PrintCmd{"error", rpn, stderr, s}, CMD_TYPE::DIRECTIVE, "error"},
      {CondCmd{"elif", rpn, Value(mpz_class(1)), s}, CMD_TYPE::DIRECTIVE, "elif"},
      {ForCmd{rpn, Value(), rpn, Value(), rpn, Value(), s}, CMD_TYPE::DIRECTIVE, "for"},
      {IncludeCmd{rpn, nullptr, nullptr, s}, CMD_TYPE::DIRECTIVE, "include"},
      {IncbinCmd{rpn, nullptr, nullptr, rpn, 0, rpn, 0, s}, CMD_TYPE::DIRECTIVE, "incbin"},
      {ExportCmd{rpn, nullptr, s}, CMD_TYPE::DIRECTIVE, "export"},
      {SaveCmd{rpn, rpn, rpn, rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "save"},
      {CopyblockCmd{rpn, rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "copyblock"},
      {ClearCmd{rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "clear"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cmd.kind, c.kind) << c.word;
    EXPECT_EQ(directive_word(c.cmd), c.word);
    EXPECT_EQ(command_scope(c.cmd), s) << c.word;
  }
}

TEST_F(CommandRecordsTest, CopiesShareTheirExpressions) {
  const SharedRpn rpn = share_rpn(test::tokenised("1 + 2").at(0).tokens);
  Command a = ExprCmd{"assert", rpn, ROOT_SCOPE};
  Command b = a;
  EXPECT_EQ(std::get<ExprCmd>(b.shape).rpn.get(), rpn.get());
  EXPECT_EQ(rpn.use_count(), 3);
}

}  // namespace
}  // namespace vorel
