// The debug dump of command lines: numbering with gap lines, the separators
// between records, and the brace marks of scope changes.
#include <gtest/gtest.h>

#include "isa/isa.h"
#include "pass1_support.h"
#include "passes/pass1_parts.h"

namespace vorel {
namespace {

// Each test builds a CommandLines by hand, captures what commands_pretty_print writes and compares
// the text; the last one runs pass 1 instead.
class CommandDumpTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
  static std::string dump(const CommandLines& lines) {
    return test::capture([&] { commands_pretty_print(lines); }).out;
  }
  static void add(CommandLines& lines, int line_nr, const std::vector<Command>& commands = {}) {
    lines.add(intern("f.asm"), line_nr, commands);
  }
  // The expression is left empty because the expected texts show just the directive's name.
  static Command directive(Directive d) { return ExprCmd{d, share_rpn({}), ROOT_SCOPE}; }
  // The numbers form a path of nested scopes, so {0, 1} lies one level inside {0}.
  static Command level(const std::vector<int64_t>& numbers) {
    return DirLevelCmd{scope_from_numbers(numbers)};
  }
};

TEST_F(CommandDumpTest, EmptyFile) { EXPECT_EQ(dump({}), "<empty file>\n\n"); }

TEST_F(CommandDumpTest, GapLinesAndEntries) {
  CommandLines lines;
  add(lines, 3, {directive(Directive::EQUW), directive(Directive::EQUD)});
  add(lines, 5);
  EXPECT_EQ(dump(lines),
            "Source file: f.asm\n\n0001: \n0002: \n0003: equw : equd \n0004: \n0005: \n");
}

TEST_F(CommandDumpTest, RepeatedLinesAreNumberedOnByTheCounter) {
  CommandLines lines;
  add(lines, 5);
  add(lines, 5);
  add(lines, 6);
  add(lines, 12345);
  std::string out = dump(lines);
  EXPECT_NE(out.find("0004: \n0005: \n0006: \n0007: \n0008: \n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 8), "12345: \n");
}

TEST_F(CommandDumpTest, ScopeChangesShowAsBraces) {
  CommandLines lines;
  // "{", an instruction and "}" on one line; then a looping `next`.
  RpnList operand = test::line_tokens("5");
  InstructionCmd lda{0xa5,
                     false,
                     CPU::_6502,
                     3,
                     share_rpn(operand),
                     Value(mpz_class(5)),
                     scope_from_numbers({0, 0})};
  add(lines, 1, {level({0, 0}), lda, level({0})});
  add(lines, 2, {level({0, 1}), directive(Directive::PRINT), level({0, 2})});
  add(lines, 3, {level({0}), level({0, 3})});
  // Built from the same values as the record, so the test checks where the instruction's text is
  // placed, not its format.
  const std::string text =
      old_instruction_to_string(0xa5, operand, scope_from_numbers({0, 0}), CPU::_6502, 3);
  EXPECT_EQ(dump(lines),
            "Source file: f.asm\n\n0001: { " + text + " } \n0002: { print } \n0003: } { \n");
}

TEST_F(CommandDumpTest, PassOneWritesNoDumpWithTheSwitchOff) {
  test::TempDir dir;
  test::Pass1Run run = test::run_pass1(dir, "nop : { }\nprint 1");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  // With SHOW_DEBUG_INFO set the output is compared with itself, so empty output is required just
  // when the switch is off.
  EXPECT_EQ(run.outcome.out, SHOW_DEBUG_INFO ? run.outcome.out : "");
}

}  // namespace
}  // namespace vorel
