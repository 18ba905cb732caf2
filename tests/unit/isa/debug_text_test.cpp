// Debug text of instructions: opcode prefix with the undocumented mark, the
// zero-page mark, operand shapes per mode, and the scope text that follows an
// expression operand only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/state.h"
#include "isa/isa.h"

namespace vorel {
namespace {

class DebugText : public ::testing::Test {
 protected:
  static constexpr CPU NMOS = CPU::_6502;
  static constexpr CPU CMOS = CPU::_65C02;

  void SetUp() override { reset_state(); }
};

// As the code-list dump calls it: a number, the root scope, no prefix.
TEST_F(DebugText, NumberOperandsPerMode) {
  struct Case {
    int opcode;
    int64_t val;
    int column;
    const char* expected;
  };
  const Case cases[] = {
      {0xA5, 112, 7, "7:lda.z 112 "},
      {0xAD, 112, 7, "7:lda 112 "},  // absolute never shows ".z", also below 256
      {0xA9, 5, 7, "7:lda #5 "},
      {0x6C, 4660, 7, "7:jmp ( 4660 ) "},
      {0xA1, 32, 7, "7:lda ( 32 ,x ) "},
      {0xB1, 112, 7, "7:lda ( 112 ) ,y "},
      {0xB5, 16, 7, "7:lda.z 16 ,x "},
      {0xBD, 16, 7, "7:lda 16 ,x "},
      {0xB6, 16, 7, "7:ldx.z 16 ,y "},
      {0xBE, 4096, 7, "7:ldx 4096 ,y "},
      {0x0A, 99, 7, "7:asl a "},
      {0x00, 0, 4, "4:brk "},
      {0xD0, 5, 4, "4:bne 5 "},
      {0xAD, 65535, 4, "4:lda 65535 "},
      {0xAD, -1, 4, "4:lda -1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(old_instruction_to_string(c.opcode, c.val, ROOT_SCOPE, NMOS, c.column, false),
              c.expected);
  }
}

TEST_F(DebugText, OpcodePrefixAndTableChoice) {
  struct Case {
    int opcode;
    CPU cpu;
    const char* expected;
  };
  const RpnList empty;
  const Case cases[] = {
      {0x02, NMOS, "(*02)4:jam (eval scope=(0,))"},
      {0x00, NMOS, "(00)4:brk (eval scope=(0,))"},
      {0xEA, NMOS, "(ea)4:nop (eval scope=(0,))"},
      {0x1A, NMOS, "(*1a)4:nop (eval scope=(0,))"},
      {0x1A, CMOS, "(1a)4:inc a (eval scope=(0,))"},
      {0x7C, CMOS, "(7c)4:jmp (  ,x ) (eval scope=(0,))"},
      {0x7C, NMOS, "(*7c)4:top  ,x (eval scope=(0,))"},
      {0xB2, CMOS, "(b2)4:lda (  ) (eval scope=(0,))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(old_instruction_to_string(c.opcode, empty, ROOT_SCOPE, c.cpu, 4), c.expected);
  }
}

// As the command dump calls it: the recorded expression, its scope, prefix.
TEST_F(DebugText, ExpressionOperands) {
  const RpnList five{make_integer(5)};
  const RpnList loop{make_identifier(intern("loop"), 9)};
  const RpnList sum{make_identifier(intern("base"), 5), make_integer(1), make_token(TOKEN::PLUS)};
  EXPECT_EQ(old_instruction_to_string(0xA9, five, ROOT_SCOPE, NMOS, 7),
            "(a9)7:lda #5 (eval scope=(0,))");
  EXPECT_EQ(old_instruction_to_string(0xD0, loop, ROOT_SCOPE, NMOS, 7),
            "(d0)7:bne loop (eval scope=(0,))");
  EXPECT_EQ(old_instruction_to_string(0x0A, RpnList{}, ROOT_SCOPE, NMOS, 7),
            "(0a)7:asl a (eval scope=(0,))");
  EXPECT_EQ(old_instruction_to_string(0xEA, RpnList{}, ROOT_SCOPE, NMOS, 12),
            "(ea)12:nop (eval scope=(0,))");
  EXPECT_EQ(old_instruction_to_string(0xB5, sum, ROOT_SCOPE, NMOS, 3),
            "(b5)3:lda.z base 1 + ,x (eval scope=(0,))");
  EXPECT_EQ(old_instruction_to_string(0xA9, five, ROOT_SCOPE, NMOS, 7, false),
            "7:lda #5 (eval scope=(0,))");
}

// A nested scope path is written in full; a number never gets a scope text.
TEST_F(DebugText, ScopePathText) {
  // The path (0, 3, 1): a child 3 of the root and its child 1.
  const ScopeId middle = scope_from_numbers({0, 3});
  const ScopeId inner = scope_from_numbers({0, 3, 1});
  const RpnList five{make_integer(5)};
  EXPECT_EQ(old_instruction_to_string(0xA9, five, inner, NMOS, 7),
            "(a9)7:lda #5 (eval scope=(0, 3, 1))");
  EXPECT_EQ(old_instruction_to_string(0xA9, five, middle, NMOS, 7),
            "(a9)7:lda #5 (eval scope=(0, 3))");
  EXPECT_EQ(old_instruction_to_string(0xA9, int64_t{5}, inner, NMOS, 7), "(a9)7:lda #5 ");
}

}  // namespace
}  // namespace vorel
