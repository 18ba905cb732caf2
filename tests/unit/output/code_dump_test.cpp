// The code list's debug dump: data lines, instruction lines with their
// operand bytes by the unit's own processor, and branch destinations.
#include <gtest/gtest.h>

#include "frame/state.h"
#include "isa/isa.h"
#include "linear_support.h"
#include "output/output.h"
#include "support.h"

namespace vorel {
namespace {

// Captures what assemble_pretty_print writes for a short list of units and compares it character
// by character, trailing blanks included. Instructions share one source position, so the 9 before
// a mnemonic in the expected text is the column given by instr.
class CodeDump : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    f = intern("a.asm");
  }
  CodeUnit instr(int64_t pc, uint8_t opcode, std::initializer_list<uint8_t> ops,
                 CPU cpu = CPU::_6502) const {
    return test::instruction_unit(pc, opcode, cpu, ops, f, 4, 9);
  }
  static std::string dump(const std::vector<CodeUnit>& code) {
    test::Outcome o = test::capture([&] { assemble_pretty_print(code); });
    // Checked here so that every dump in these tests must also end normally and report nothing.
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    return o.out;
  }
  Name f = nullptr;
};

TEST_F(CodeDump, EmptyListPrintsNothing) { EXPECT_EQ(dump({}), ""); }

TEST_F(CodeDump, DataLinesShowAddressAndByteOnly) {
  // The line number 3 given to both units does not appear, and small values are padded: 10 prints
  // as 0a.
  EXPECT_EQ(dump({make_data_unit(0, 0xff, f, 3), make_data_unit(0xabcd, 10, f, 3)}),
            "0000:  ff\nabcd:  0a\n");
}

TEST_F(CodeDump, InstructionLinesKeepTheirTextInColumn17) {
  struct Case {
    CodeUnit u;
    const char* line;
  };
  // Operands print in decimal, low byte first in the unit: 34 12 is 0x1234, or 4660. The star
  // replaces the second blank after the colon, so the text keeps its place. A branch shows neither
  // column nor trailing blank.
  const Case cases[] = {
      {instr(0x1000, 0xea, {}), "1000:  ea       9:nop "},
      {instr(0x1000, 0x0a, {}), "1000:  0a       9:asl a "},
      {instr(0x1000, 0xa5, {0x12}), "1000:  a5 12    9:lda.z 18 "},
      {instr(0x1000, 0xa9, {0xff}), "1000:  a9 ff    9:lda #255 "},  // no sign
      {instr(0x1000, 0xad, {0x34, 0x12}), "1000:  ad 34 12 9:lda 4660 "},
      {instr(0x1000, 0x6c, {0x10, 0x00}), "1000:  6c 10 00 9:jmp ( 16 ) "},
      {instr(0x1000, 0x7c, {0x34, 0x12}, CPU::_65C02), "1000:  7c 34 12 9:jmp ( 4660 ,x ) "},
      // The unit's own processor decides the mode and the mark.
      {instr(0x1000, 0xb2, {}), "1000: *b2       9:jam "},
      {instr(0x1000, 0xb2, {0x70}, CPU::_65C02), "1000:  b2 70    9:lda ( 112 ) "},
      {instr(0x1000, 0x80, {0x02}), "1000: *80 02    9:dop #2 "},
      {instr(0x1000, 0x80, {0x02}, CPU::_65C02), "1000:  80 02    bra $1004"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump({c.u}), std::string(c.line) + "\n");
  // The next unit follows at once after an instruction without operand.
  EXPECT_EQ(dump({instr(0x1000, 0xea, {}), make_data_unit(0x1001, 0x41, f, 5)}),
            "1000:  ea       9:nop \n1001:  41\n");
}

TEST_F(CodeDump, BranchesShowTheirDestinationWithSignAndFourCharacters) {
  struct Case {
    int64_t pc;
    uint8_t offset;
    const char* text;
  };
  // The destination is the address plus 2 plus the offset as a signed byte: 0x80 is -128, so
  // 0x1000 gives $0f82. From 0 the sum is -126, where the sign counts as one of the four
  // characters. From 0xfffe it passes 0xffff without wrapping and takes five digits.
  const Case cases[] = {
      {0x1000, 0xfe, "bne $1000"}, {0x1000, 0xff, "bne $1001"},  {0x1000, 0x00, "bne $1002"},
      {0x1000, 0x7f, "bne $1081"}, {0x1000, 0x80, "bne $0f82"},  {0x00fd, 0x00, "bne $00ff"},
      {0x0000, 0x80, "bne $-07e"}, {0xfffe, 0x7f, "bne $1007f"},
  };
  for (const Case& c : cases) {
    const std::string out = dump({instr(c.pc, 0xd0, {c.offset})});
    // Only the address and offset columns are computed; the destination stays literal, so the test
    // does not repeat the arithmetic it checks.
    EXPECT_EQ(out, hex(c.pc, 4) + ":  d0 " + hex(c.offset, 2) + "    " + c.text + "\n");
  }
}

}  // namespace
}  // namespace vorel
