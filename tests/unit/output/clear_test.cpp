// Range clearing: which units leave the list, which bytes of a straddling
// instruction come back as data units, in what order, and the guard test.
#include <gtest/gtest.h>

#include "frame/state.h"
#include "output/output.h"
#include "support.h"

namespace vorel {
namespace {

// Runs clear_mem_block and its split form on small hand-made lists and compares the whole
// resulting list, order included. The opcode and operand bytes of the helper instructions all
// differ, so a data unit in a result shows which byte of the instruction it was.
class Clear : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    // The guard report expected further down names this pass.
    frame_state.current_pass = 2;
    f = intern("f.asm");
  }
  // The default line is the same as that of the instruction helpers, because a leftover byte keeps
  // the line of its instruction.
  CodeUnit D(int64_t address, uint8_t byte, int line = 1) {
    return make_data_unit(address, byte, f, line);
  }
  // lda abs (3 bytes), lda # (2 bytes) and nop (1 byte), each at `pc`.
  CodeUnit abs3(int64_t pc, int line = 1) {
    CodeUnit u = make_instruction_unit(pc, 0xad, CPU::_6502, f, line, 5);
    // Low byte first: abs3(19) puts ad at 19, 34 at 20 and 12 at 21.
    u.operand[0] = 0x34;
    u.operand[1] = 0x12;
    return u;
  }
  CodeUnit imm2(int64_t pc, int line = 1) {
    CodeUnit u = make_instruction_unit(pc, 0xa9, CPU::_6502, f, line, 5);
    u.operand[0] = 0x77;
    return u;
  }
  CodeUnit nop1(int64_t pc, int line = 1) {
    return make_instruction_unit(pc, 0xea, CPU::_6502, f, line, 5);
  }
  Name f = nullptr;
};

TEST_F(Clear, UnitsInsideLeaveAndOutsideBytesComeBack) {
  struct Case {
    const char* what;
    CodeUnits blk;
    int64_t start, end;
    CodeUnits want;
  };
  // The range is half open: with 10 and 20, address 10 is cleared and 20 is kept. So abs3(19)
  // loses only its opcode and comes back as D(20, 0x34) and D(21, 0x12).
  const Case cases[] = {
      {"empty list", {}, 10, 20, {}},
      {"range that no unit reaches",
       {D(9, 1), nop1(20), abs3(5)},
       10,
       20,
       {D(9, 1), nop1(20), abs3(5)}},
      {"data at start and end-1 go, start-1 and end stay",
       {D(9, 1), D(10, 2), D(19, 3), D(20, 4)},
       10,
       20,
       {D(9, 1), D(20, 4)}},
      {"instruction wholly inside", {abs3(10), imm2(17), nop1(19)}, 10, 20, {}},
      {"two bytes at end-1 leave the operand at end", {imm2(19, 7)}, 10, 20, {D(20, 0x77, 7)}},
      {"two bytes at start-1 leave the opcode", {imm2(9, 7)}, 10, 20, {D(9, 0xa9, 7)}},
      {"three bytes at end-1", {abs3(19, 3)}, 10, 20, {D(20, 0x34, 3), D(21, 0x12, 3)}},
      {"three bytes at end-2", {abs3(18, 3)}, 10, 20, {D(20, 0x12, 3)}},
      {"three bytes over a one-byte range keep opcode and high byte",
       {abs3(0x2000, 3)},
       0x2001,
       0x2002,
       {D(0x2000, 0xad, 3), D(0x2002, 0x12, 3)}},
      {"three bytes at start-2", {abs3(8, 3)}, 10, 20, {D(8, 0xad, 3), D(9, 0x34, 3)}},
      {"new data units come after every kept unit",
       {abs3(19, 2), D(30, 9), imm2(9, 4), nop1(40)},
       10,
       20,
       {D(30, 9), nop1(40), D(20, 0x34, 2), D(21, 0x12, 2), D(9, 0xa9, 4)}},
      {"every unit with a byte inside goes, also at a shared address",
       {D(15, 1), D(15, 2), nop1(15)},
       10,
       20,
       {}},
      {"a range ending at the top of memory",
       {abs3(65533), D(65535, 1)},
       65535,
       65536,
       {D(65533, 0xad), D(65534, 0x34)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call changes the list in place, and the table is const.
    CodeUnits blk = c.blk;
    clear_mem_block(blk, c.start, c.end);
    EXPECT_EQ(blk, c.want);
  }
}

TEST_F(Clear, DataUnitsOfAClearAreOrdinaryDataUnits) {
  CodeUnits blk = {abs3(19)};
  clear_mem_block(blk, 10, 20);
  // The first clear leaves data units at 20 and 21; this one must take the first and not treat the
  // two as one instruction.
  clear_mem_block(blk, 20, 21);
  EXPECT_EQ(blk, (CodeUnits{D(21, 0x12)}));
  // The instruction was made with column 5, which its leftover bytes do not keep.
  EXPECT_EQ(blk[0].column, 0);
}

TEST_F(Clear, GuardOnAKeptByteEndsTheRunAtTheInstruction) {
  output_state.guard_addresses.set(21);
  CodeUnits blk = {abs3(19, 12)};
  auto o = test::capture([&] { clear_mem_block(blk, 10, 20); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 2: file f.asm, line 12: guard at &0015 hit\n");
}

TEST_F(Clear, GuardInsideTheRangeIsSilent) {
  // Both guards lie on bytes that vanish: 19 is the opcode of the first instruction, 12 the low
  // operand byte of the second. Nothing is put back there.
  output_state.guard_addresses.set(19);
  output_state.guard_addresses.set(12);
  CodeUnits blk = {abs3(19), abs3(11)};
  auto o = test::capture([&] { clear_mem_block(blk, 10, 20); });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(blk, (CodeUnits{D(20, 0x34), D(21, 0x12)}));
}

// The earlier lines' code and the current line's are cleared each in its
// own place: kept units, then that part's new data units.
TEST_F(Clear, SplitListClearsEachPartInPlace) {
  CodeUnits blk = {imm2(9, 1),  D(12, 1, 1), D(50, 2, 1),   // earlier lines
                   abs3(19, 2), D(60, 3, 2), D(11, 4, 2)};  // current line
  // The first three units become D(50) and the leftover D(9), so the boundary moves from 3 to 2.
  // One clear over the whole list would instead put D(60) ahead of D(9).
  size_t split = clear_mem_block_split(blk, 3, 10, 20);
  EXPECT_EQ(split, 2u);
  EXPECT_EQ(blk,
            (CodeUnits{D(50, 2, 1), D(9, 0xa9, 1), D(60, 3, 2), D(20, 0x34, 2), D(21, 0x12, 2)}));
}

TEST_F(Clear, SplitAtTheEndOrStart) {
  CodeUnits blk = {imm2(9), D(50, 2)};
  // The current line's part is empty here. The result is still 2, since one unit is kept and one
  // leftover byte is added.
  EXPECT_EQ(clear_mem_block_split(blk, 2, 10, 20), 2u);
  EXPECT_EQ(blk, (CodeUnits{D(50, 2), D(9, 0xa9)}));
  CodeUnits blk2 = {imm2(9), D(50, 2)};
  // With an empty first part the boundary stays 0, and the whole list is cleared as the second
  // part.
  EXPECT_EQ(clear_mem_block_split(blk2, 0, 10, 20), 0u);
  EXPECT_EQ(blk2, (CodeUnits{D(50, 2), D(9, 0xa9)}));
}

}  // namespace
}  // namespace vorel
