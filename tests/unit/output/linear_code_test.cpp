// The linear code: label records from the labels recorded by address, one
// record per instruction or data byte, operand values by each unit's own
// processor table, and the stable order by address.
#include <gtest/gtest.h>

#include "frame/state.h"
#include "linear_support.h"
#include "output/output.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

class LinearCodeTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    a = intern("a.asm");
    b = intern("b.asm");
  }
  void label(int64_t pc, const char* name, Name f) {
    symbols_state.all_labels_pc[pc].push_back(LabelAtPC{intern(name), pc, f});
  }
  static CodeUnit instr(int64_t pc, uint8_t opcode, CPU cpu, std::initializer_list<uint8_t> ops,
                        Name f, int line = 3, int column = 9) {
    return test::instruction_unit(pc, opcode, cpu, ops, f, line, column);
  }
  Name a = nullptr, b = nullptr;
};

TEST_F(LinearCodeTest, EmptyCodeAndNoLabelsGiveNothing) {
  LinearCode lc = create_linear_code({});
  EXPECT_TRUE(lc.records.empty());
  symbols_state.all_labels_pc[5];  // an address with an empty entry list
  EXPECT_TRUE(create_linear_code({}).records.empty());
}

TEST_F(LinearCodeTest, OperandValuesFollowEachUnitsOwnTable) {
  struct Case {
    uint8_t opcode;
    CPU cpu;
    std::initializer_list<uint8_t> ops;
    uint32_t val;
  };
  const Case cases[] = {
      {0x8d, CPU::_6502, {0x10, 0x03}, 784},      // sta abs: high * 256 + low
      {0x7c, CPU::_65C02, {0x34, 0x12}, 0x1234},  // jmp (abs,x) reads two bytes
      {0xa9, CPU::_6502, {0xff}, 255},            // lda #: the byte as stored
      {0xd0, CPU::_6502, {0xfe}, 254},            // bne: raw displacement
      {0x12, CPU::_65C02, {0x77}, 0x77},          // ora (zp) on the 65C02 ...
      {0x12, CPU::_6502, {}, 0},                  // ... but jam on the 6502
      {0x0a, CPU::_6502, {}, 0},                  // asl a
  };
  for (const Case& c : cases) {
    LinearCode lc = create_linear_code(std::vector{instr(0x1900, c.opcode, c.cpu, c.ops, a)});
    ASSERT_EQ(lc.records.size(), 1u);
    const LinearRecord& r = lc.records[0];
    EXPECT_EQ(r.kind, LinearKind::INSTRUCTION);
    EXPECT_EQ(r.val, c.val) << std::hex << int(c.opcode);
    EXPECT_EQ(r.cpu_type, c.cpu);
    EXPECT_EQ(r.pc, 0x1900);
    EXPECT_EQ(r.line_nr, 3);
    EXPECT_EQ(r.column, 9);
  }
}

TEST_F(LinearCodeTest, DataRecordsTakeTheirAddressAndNoColumn) {
  LinearCode lc = create_linear_code(
      std::vector{make_data_unit(65535, 0x41, b, 7), make_data_unit(0, 0x42, a, 2)});
  ASSERT_EQ(lc.records.size(), 2u);
  EXPECT_EQ(lc.records[0].pc, 0);
  EXPECT_EQ(lc.records[0].opcode, 0x42);
  EXPECT_EQ(lc.records[0].fname, a);
  EXPECT_EQ(lc.records[1].pc, 65535);
  EXPECT_EQ(lc.records[1].kind, LinearKind::DATA);
  EXPECT_EQ(lc.records[1].line_nr, 7);
  EXPECT_EQ(lc.records[1].column, 0);
}

TEST_F(LinearCodeTest, LabelsStandBeforeCodeAtTheirAddressInAddressOrder) {
  label(0x2000, "second", b);
  label(0x1900, "start", a);
  label(0x1900, "$ANON000001", b);
  label(0x3000, "after", a);  // past the last byte: a record of its own
  LinearCode lc = create_linear_code(
      std::vector{make_data_unit(0x2000, 1, a, 9), instr(0x1900, 0xea, CPU::_6502, {}, b, 4, 5)});
  ASSERT_EQ(lc.records.size(), 5u);
  const LinearKind kinds[] = {LinearKind::LABELS, LinearKind::INSTRUCTION, LinearKind::LABELS,
                              LinearKind::DATA, LinearKind::LABELS};
  const int64_t pcs[] = {0x1900, 0x1900, 0x2000, 0x2000, 0x3000};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lc.records[i].kind, kinds[i]) << i;
    EXPECT_EQ(lc.records[i].pc, pcs[i]) << i;
  }
  // Both names at 1900 in order of definition, with the first one's file.
  std::span<const Name> names = label_names(lc, lc.records[0]);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(*names[0], "start");
  EXPECT_EQ(*names[1], "$ANON000001");
  EXPECT_EQ(lc.records[0].fname, a);
  EXPECT_EQ(lc.records[0].line_nr, 0);
  EXPECT_EQ(lc.records[0].column, 0);
}

}  // namespace
}  // namespace vorel
