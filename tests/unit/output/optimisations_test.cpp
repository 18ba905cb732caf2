// The optimisation report on hand-made linear code: which records complete a
// pair, the file and line a hint names, the bounds of the jump distance and
// the operand bytes of the compares.
#include <gtest/gtest.h>

#include "frame/state.h"
#include "linear_support.h"
#include "output/output.h"
#include "support.h"

namespace vorel {
namespace {

class Optimisations : public test::TwoFiles {
 protected:
  void instr(int64_t pc, uint8_t opcode, int line, uint32_t val = 0, Name f = nullptr,
             CPU cpu = CPU::_6502) {
    LinearRecord r;
    r.pc = pc;
    r.fname = f ? f : a;
    r.line_nr = line;
    r.column = 9;
    r.kind = LinearKind::INSTRUCTION;
    r.opcode = opcode;
    r.cpu_type = cpu;
    r.val = val;
    code.records.push_back(r);
  }
  void data(int64_t pc, uint8_t byte, int line) {
    LinearRecord r;
    r.pc = pc;
    r.fname = a;
    r.line_nr = line;
    r.opcode = byte;
    code.records.push_back(r);
  }
  void labels(int64_t pc) {
    LinearRecord r;
    r.pc = pc;
    r.fname = b;
    r.kind = LinearKind::LABELS;
    r.val = static_cast<uint32_t>(code.label_names.size());
    r.count = 1;
    code.label_names.push_back(intern("here"));
    code.records.push_back(r);
  }
  std::string report() {
    test::Outcome o = test::capture([&] { write_optimisations(code); });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    return o.out;
  }
  static std::string hint(const char* file, int line, const std::string& message) {
    return std::string("# info: file ") + file + ", line " + std::to_string(line) +
           ": possible optimisation: " + message + "\n";
  }

  LinearCode code;
};

struct Pair {
  uint8_t first, second;
  int length;
  const char* message;
};

const Pair PAIRS[] = {
    {0x20, 0x60, 3, "replace jsr+rts with jmp"}, {0x48, 0x68, 1, "pha+pla redundant?"},
    {0x08, 0x28, 1, "php+plp redundant?"},       {0xaa, 0x8a, 1, "tax+txa redundant?"},
    {0x8a, 0xaa, 1, "txa+tax redundant?"},       {0xa8, 0x98, 1, "tay+tya redundant?"},
    {0x98, 0xa8, 1, "tya+tay redundant?"},       {0xba, 0x9a, 1, "tsx+txs redundant?"},
    {0x9a, 0xba, 1, "txs+tsx redundant?"},
};

TEST_F(Optimisations, EmptyCodeGivesNoLine) { EXPECT_EQ(report(), ""); }

// Each pair at consecutive addresses names the second's file and the first's
// line; one byte more or less between them, or the reverse order, is none.
TEST_F(Optimisations, PairsNeedTheFirstInstructionsLengthExactly) {
  for (const Pair& p : PAIRS) {
    SCOPED_TRACE(p.message);
    code = {};
    instr(0x1000, p.first, 10, p.first == 0x20 ? 0x2000 : 0, a);
    instr(0x1000 + p.length, p.second, 20, 0, b);
    EXPECT_EQ(report(), hint("b.asm", 10, p.message));

    for (int gap : {-1, 1}) {
      code = {};
      instr(0x1000, p.first, 10);
      instr(0x1000 + p.length + gap, p.second, 20);
      EXPECT_EQ(report(), "") << gap;
    }
    code = {};
    instr(0x1000, p.second, 10);
    instr(0x1000 + p.length, p.first, 20);
    EXPECT_EQ(report().find(p.message), std::string::npos);
  }
}

// Labels and data before the first instruction leave it without a
// predecessor, even when a data byte holds a pair's first opcode.
TEST_F(Optimisations, FirstInstructionNeverCompletesAPair) {
  labels(0);
  data(0, 0x48, 1);
  instr(1, 0x68, 2);
  EXPECT_EQ(report(), "");
}

TEST_F(Optimisations, LabelsKeepThePairDataAndGapsBreakIt) {
  instr(0x10, 0x48, 1);
  labels(0x11);
  instr(0x11, 0x68, 2);
  EXPECT_EQ(report(), hint("a.asm", 1, "pha+pla redundant?"));

  // The data byte has the first opcode's value, but is no instruction.
  code = {};
  instr(0x10, 0x48, 1);
  data(0x11, 0x48, 2);
  instr(0x12, 0x68, 3);
  EXPECT_EQ(report(), "");
}

TEST_F(Optimisations, TheSameInstructionTwiceIsNoPair) {
  const uint8_t ops[] = {0xa8, 0xba, 0x48, 0xaa, 0x08};
  for (uint8_t op : ops) {
    code = {};
    instr(0x10, op, 1);
    instr(0x11, op, 2);
    EXPECT_EQ(report(), "") << int(op);
  }
}

// The previous instruction moves on after every instruction, hint or not.
TEST_F(Optimisations, OverlappingPairsEachGiveTheirHint) {
  instr(0x10, 0x48, 1);
  instr(0x11, 0x48, 2);
  instr(0x12, 0x68, 3);
  instr(0x13, 0x68, 4);
  instr(0x14, 0xaa, 5);
  instr(0x15, 0x8a, 6);
  instr(0x16, 0xaa, 7);
  EXPECT_EQ(report(), hint("a.asm", 2, "pha+pla redundant?") +
                          hint("a.asm", 5, "tax+txa redundant?") +
                          hint("a.asm", 6, "txa+tax redundant?"));
}

TEST_F(Optimisations, JumpDistanceBoundsAreInclusive) {
  struct Case {
    int64_t offset;  // target minus the jmp's own address
    const char* distance;
  };
  const Case cases[] = {
      {129, "127"}, {130, nullptr}, {-126, "-128"}, {-127, nullptr},
      {0, "-2"},    {3, "1"},       {2, "0"},       {-0x1000, nullptr},
  };
  for (const Case& c : cases) {
    code = {};
    instr(0x2000, 0x4c, 7, static_cast<uint32_t>(0x2000 + c.offset));
    EXPECT_EQ(report(), c.distance ? hint("a.asm", 7,
                                          std::string("replace jmp with bxx (distance to "
                                                      "target is ") +
                                              c.distance + " bytes)")
                                   : "")
        << c.offset;
  }
}

// The distance is plain arithmetic on the address: no wrap round memory.
TEST_F(Optimisations, JumpDistanceDoesNotWrap) {
  instr(0xfffd, 0x4c, 1, 0x0000);
  instr(0x0000, 0x4c, 2, 0xfff0);
  EXPECT_EQ(report(), "");
}

TEST_F(Optimisations, IndirectJumpsAreNotExamined) {
  instr(0x2000, 0x6c, 1, 0x2000);
  instr(0x2003, 0x7c, 2, 0x2003, a, CPU::_65C02);
  EXPECT_EQ(report(), "");
}

TEST_F(Optimisations, ImmediateComparesWithZeroOrEightyOnly) {
  const std::pair<uint8_t, const char*> immediates[] = {
      {0xc9, "cmp"}, {0xe0, "cpx"}, {0xc0, "cpy"}};
  for (const auto& [op, mnemonic] : immediates) {
    for (uint32_t val : {0u, 0x80u, 1u, 0x7fu, 0x81u, 0xffu}) {
      code = {};
      instr(0x10, op, 4, val);
      const bool hinted = val == 0 || val == 0x80;
      EXPECT_EQ(report(), hinted ? hint("a.asm", 4,
                                        std::string(mnemonic) + (val ? " #&80" : " #&00") +
                                            " really necessary?")
                                 : "")
          << mnemonic << " " << val;
    }
  }
  // The zero-page and absolute forms are never hinted.
  code = {};
  int64_t pc = 0;
  for (uint8_t op : {0xc5, 0xcd, 0xe4, 0xec, 0xc4, 0xcc}) instr(pc += 3, op, 5, 0);
  EXPECT_EQ(report(), "");
}

// Hints come in record order, each with its own line, and the processor of a
// record changes nothing.
TEST_F(Optimisations, HintsFollowRecordOrderOnEitherProcessor) {
  instr(0x10, 0xe0, 3, 0, a, CPU::_65C02);
  instr(0x12, 0xc0, 4, 0x80, b, CPU::_6502);
  instr(0x14, 0xa8, 5, 0, a, CPU::_6502);
  instr(0x15, 0x98, 6, 0, b, CPU::_65C02);
  EXPECT_EQ(report(), hint("a.asm", 3, "cpx #&00 really necessary?") +
                          hint("b.asm", 4, "cpy #&80 really necessary?") +
                          hint("b.asm", 5, "tay+tya redundant?"));
}

}  // namespace
}  // namespace vorel
