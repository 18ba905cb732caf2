// The memory image: placement of data and instruction units, the two
// failures with their locations, the canvas fill and the byte counts.
#include <gtest/gtest.h>

#include <functional>

#include "frame/state.h"
#include "linear_support.h"
#include "output/output.h"
#include "support.h"

namespace vorel {
namespace {

class Memory : public test::TwoFiles {
 protected:
  CodeUnit data(int64_t address, uint8_t byte, Name f = nullptr, int line = 1) {
    return make_data_unit(address, byte, f ? f : a, line);
  }
  CodeUnit instr(int64_t pc, uint8_t opcode, CPU cpu, std::initializer_list<uint8_t> operand = {},
                 Name f = nullptr, int line = 1) {
    return test::instruction_unit(pc, opcode, cpu, operand, f ? f : a, line, 9);
  }
};

TEST_F(Memory, EmptyListIsAllCanvas) {
  output_state.canvas_value = 0xaa;
  MemoryImage m = code_to_memory_map({});
  EXPECT_EQ(m.total_bytes, 0);
  EXPECT_EQ(m.data_bytes, 0);
  for (int i = 0; i < MEMORY_SIZE; ++i) ASSERT_EQ(m.memmap[i], 0xaa) << i;
}

TEST_F(Memory, PlacedByteEqualToNothingElseAndCanvasReadAtTheEnd) {
  std::vector<CodeUnit> code = {data(16, 0)};
  output_state.canvas_value = 255;
  MemoryImage m = code_to_memory_map(code);
  EXPECT_EQ(m.memmap[16], 0);
  EXPECT_EQ(m.memmap[15], 255);
  EXPECT_EQ(m.memmap[17], 255);
  EXPECT_EQ(m.total_bytes, 1);
  EXPECT_EQ(m.data_bytes, 1);
}

TEST_F(Memory, DataUnitAddressesAtBothEndsOfMemory) {
  std::vector<CodeUnit> code = {data(0, 1), data(65535, 2)};
  EXPECT_EQ(code[0].pc, -1);
  EXPECT_EQ(code[1].pc, -65536);
  MemoryImage m = code_to_memory_map(code);
  EXPECT_EQ(m.memmap[0], 1);
  EXPECT_EQ(m.memmap[65535], 2);
}

// Operand bytes follow from the mode in the unit's own processor table.
TEST_F(Memory, InstructionLengthComesFromTheUnitsProcessor) {
  struct Case {
    uint8_t opcode;
    CPU cpu;
    int64_t total;
  };
  const Case cases[] = {
      {0x60, CPU::_6502, 1},   // rts
      {0x0a, CPU::_6502, 1},   // asl a
      {0x12, CPU::_65C02, 2},  // ora (zp)
      {0x12, CPU::_6502, 1},   // jam
      {0x02, CPU::_65C02, 2},  // immediate
      {0x0c, CPU::_6502, 3},   // undocumented absolute
      {0x6c, CPU::_6502, 3},   // jmp (abs)
      {0x7c, CPU::_65C02, 3},  // jmp (abs,x)
      {0xa9, CPU::_6502, 2},   // lda #
      {0xd0, CPU::_6502, 2},   // bne
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.opcode));
    std::vector<CodeUnit> code = {instr(0x100, c.opcode, c.cpu, {0x11, 0x22})};
    output_state.canvas_value = 0xee;
    MemoryImage m = code_to_memory_map(code);
    EXPECT_EQ(m.total_bytes, c.total);
    EXPECT_EQ(m.data_bytes, 0);
    EXPECT_EQ(m.memmap[0x100], c.opcode);
    EXPECT_EQ(m.memmap[0x101], c.total >= 2 ? 0x11 : 0xee);
    EXPECT_EQ(m.memmap[0x102], c.total >= 3 ? 0x22 : 0xee);
  }
}

TEST_F(Memory, CountsInstructionAndDataBytes) {
  std::vector<CodeUnit> code = {instr(0, 0xad, CPU::_6502, {1, 2}), data(3, 7),
                                instr(4, 0xa9, CPU::_6502, {5}), data(6, 8)};
  MemoryImage m = code_to_memory_map(code);
  EXPECT_EQ(m.total_bytes, 7);
  EXPECT_EQ(m.data_bytes, 2);
  EXPECT_EQ(m.memmap[6], 8);
  // The check without an image counts the same and leaves the image alone.
  std::vector<CodeUnit> other = {data(6, 9), data(7, 1)};
  MemoryImage c = check_memory_map(other);
  EXPECT_EQ(c.memmap, nullptr);
  EXPECT_EQ(c.total_bytes, 2);
  EXPECT_EQ(c.data_bytes, 2);
  EXPECT_EQ(m.memmap[6], 8);
}

TEST_F(Memory, FailuresNameTheUnitBeingPlaced) {
  auto I = [](int64_t pc, uint8_t opcode, Name f, int line) {
    return make_instruction_unit(pc, opcode, CPU::_6502, f, line, 1);
  };
  auto D = [](int64_t address, Name f, int line) { return make_data_unit(address, 0, f, line); };
  struct Case {
    const char* what;
    std::vector<CodeUnit> code;
    const char* err;
  };
  const Case cases[] = {
      {"implied at the top fits", {I(65535, 0xea, a, 1)}, ""},
      {"data beyond the top",
       {D(65536, a, 4)},
       "*** error in pass 2: file a.asm, line 4: PC out of bounds (>&ffff)\n"},
      {"one operand byte at 65534 fits", {I(65534, 0xa9, a, 1)}, ""},
      {"one operand byte past the top",
       {I(65535, 0xa9, a, 5)},
       "*** error in pass 2: file a.asm, line 5: PC out of bounds (>&ffff)\n"},
      {"two operand bytes at 65533 fit", {I(65533, 0xad, a, 1)}, ""},
      {"high byte past the top",
       {I(65534, 0xad, a, 6)},
       "*** error in pass 2: file a.asm, line 6: PC out of bounds (>&ffff)\n"},
      {"beyond the top is never an overlap",
       {D(65535, a, 1), I(65536, 0xea, a, 7)},
       "*** error in pass 2: file a.asm, line 7: PC out of bounds (>&ffff)\n"},
      {"data on data names the later unit",
       {D(10, a, 1), D(10, b, 8)},
       "*** error in pass 2: file b.asm, line 8: overwriting code/data at &000a\n"},
      {"code on data",
       {D(65535, a, 1), I(65535, 0xea, b, 2)},
       "*** error in pass 2: file b.asm, line 2: overwriting code/data at &ffff\n"},
      {"data on an operand byte",
       {I(0x300, 0xa9, a, 1), D(0x301, b, 4)},
       "*** error in pass 2: file b.asm, line 4: overwriting code/data at &0301\n"},
      {"high operand byte on a taken cell",
       {D(0x1236, a, 1), I(0x1234, 0xad, b, 3)},
       "*** error in pass 2: file b.asm, line 3: overwriting code/data at &1236\n"},
  };
  // The check without an image makes the same tests.
  for (auto build : {code_to_memory_map, check_memory_map}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      auto o = test::capture([&] { build(c.code); });
      EXPECT_EQ(o.err, c.err);
      EXPECT_EQ(o.status, *c.err ? 1 : 0);
    }
  }
}

// Units name their file by an index into the run's table: each unit gives
// back its own name whatever file the previous unit had, and a new run
// starts with an empty table.
TEST_F(Memory, UnitsKeepTheirOwnFileNames) {
  const Name c = intern("c.asm");
  const Name files[] = {a, a, b, a, nullptr, c, b, nullptr, a};
  std::vector<CodeUnit> code;
  for (size_t k = 0; k < std::size(files); ++k)
    code.push_back(k % 2 ? make_data_unit(k, 0, files[k], 1)
                         : make_instruction_unit(k, 0xea, CPU::_6502, files[k], 1, 1));
  for (size_t k = 0; k < std::size(files); ++k) EXPECT_EQ(unit_fname(code[k]), files[k]) << k;
  EXPECT_EQ(output_state.unit_files.size(), 4u);
  reset_state();
  EXPECT_TRUE(output_state.unit_files.empty());
  EXPECT_TRUE(output_state.unit_file_index.empty());
  const Name d = intern("d.asm");
  EXPECT_EQ(unit_fname(make_data_unit(0, 0, d, 1)), d);
}

TEST_F(Memory, OverlapWithAnEarlierUnitIsFoundAtTheLaterOne) {
  std::vector<CodeUnit> code = {data(0x2000, 1), data(0x1000, 3), data(0x2000, 2, b, 9)};
  auto o = test::capture([&] { code_to_memory_map(code); });
  EXPECT_EQ(o.err, "*** error in pass 2: file b.asm, line 9: overwriting code/data at &2000\n");
}

// Only guarded cells of memory stop a byte; an address outside memory is
// left to the image, which reports it.
TEST_F(Memory, GuardTestStopsOnlyGuardedCells) {
  output_state.guard_addresses.set(0);
  output_state.guard_addresses.set(0x1234);
  output_state.guard_addresses.set(65535);
  struct Case {
    int64_t address;
    const char* err;
  };
  const Case cases[] = {
      {0, "*** error in pass 2: file a.asm, line 3: guard at &0000 hit\n"},
      {0x1234, "*** error in pass 2: file a.asm, line 3: guard at &1234 hit\n"},
      {65535, "*** error in pass 2: file a.asm, line 3: guard at &ffff hit\n"},
      {0x1235, ""},
      {-1, ""},
      {65536, ""},
      {1 << 20, ""},
  };
  for (const Case& c : cases) {
    auto o = test::capture([&] { guard_test(c.address, a, 3); });
    EXPECT_EQ(o.err, c.err) << c.address;
    EXPECT_EQ(o.status, *c.err ? 1 : 0) << c.address;
  }
}

// Each build starts with every cell free and every unplaced cell on the
// canvas, whatever the builds before it placed, with or without an image.
TEST_F(Memory, EachBuildStartsFromAnEmptyImage) {
  std::vector<CodeUnit> code = {data(5, 1)};
  for (auto first : {code_to_memory_map, check_memory_map}) {
    for (auto second : {code_to_memory_map, check_memory_map}) {
      first(code);
      auto o = test::capture([&] { second(code); });
      EXPECT_EQ(o.status, 0);
    }
  }
  output_state.canvas_value = 0x33;
  MemoryImage m = code_to_memory_map({});
  EXPECT_EQ(m.memmap[5], 0x33);
}

// ---- Walks taken up where the last one stopped -------------------------------------

// A numbered list, as pass 2 makes one.
CodeList numbered(std::vector<CodeUnit> units) {
  CodeList list;
  list.units.assign(units.begin(), units.end());
  number_code_list(list);
  return list;
}

// A walk taken up after the units already placed tests only the new units,
// against the old ones as well, and reports at the new unit; a walk that
// failed is not taken up again.
TEST_F(Memory, TakenUpWalkFailsAtTheNewUnit) {
  struct Case {
    const char* what;
    CodeUnit added;
    const char* err;
  };
  const Case cases[] = {
      {"data on an old data byte", data(0x10, 1, b, 5),
       "*** error in pass 2: file b.asm, line 5: overwriting code/data at &0010\n"},
      {"an operand byte on an old operand byte", instr(0x1f, 0xa9, CPU::_6502, {1}, b, 6),
       "*** error in pass 2: file b.asm, line 6: overwriting code/data at &0020\n"},
      {"data beyond the top", data(65536, 1, b, 7),
       "*** error in pass 2: file b.asm, line 7: PC out of bounds (>&ffff)\n"},
  };
  for (auto walk : {list_to_memory_map, check_list_memory_map}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CodeList list = numbered({data(0x10, 1), instr(0x20, 0xa9, CPU::_6502, {2})});
      EXPECT_EQ(test::capture([&] { walk(list.units, list.number); }).status, 0);
      list.units.push_back(c.added);
      for (int again = 0; again < 2; ++again) {
        auto o = test::capture([&] { walk(list.units, list.number); });
        EXPECT_EQ(o.err, c.err) << again;
        EXPECT_EQ(o.status, 1) << again;
      }
    }
  }
}

// Taken up or not, a walk gives the image and the counts of a whole walk,
// whatever came between it and the last walk of its list.
TEST_F(Memory, TakenUpWalkMatchesAWholeWalk) {
  struct Case {
    const char* what;
    std::function<void(CodeList&)> between;
  };
  const Case cases[] = {
      {"nothing", [](CodeList&) {}},
      {"a unit placed by a check without an image",
       [this](CodeList& l) {
         l.units.push_back(data(0x301, 8));
         check_list_memory_map(l.units, l.number);
       }},
      {"a new canvas", [](CodeList&) { output_state.canvas_value = 0x5a; }},
      {"a walk of another list",
       [this](CodeList&) {
         CodeList other = numbered({data(0x300, 4)});
         list_to_memory_map(other.units, other.number);
       }},
      {"a walk without a list",
       [this](CodeList&) { code_to_memory_map(std::vector<CodeUnit>{data(0x300, 4)}); }},
      {"a clear", [](CodeList& l) { clear_mem_block(l.units, 0x100, 0x101); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    output_state.canvas_value = 0;
    CodeList list = numbered({data(0x100, 1), instr(0x200, 0xad, CPU::_6502, {1, 2})});
    list_to_memory_map(list.units, list.number);
    c.between(list);
    list.units.push_back(data(0x300, 9));
    MemoryImage m;
    std::vector<uint8_t> image;
    auto o = test::capture([&] {
      m = list_to_memory_map(list.units, list.number);
      image.assign(m.memmap, m.memmap + MEMORY_SIZE);
    });
    ASSERT_EQ(o.status, 0) << o.err;
    const MemoryImage whole =
        code_to_memory_map(std::vector<CodeUnit>(list.units.begin(), list.units.end()));
    EXPECT_EQ(m.total_bytes, whole.total_bytes);
    EXPECT_EQ(m.data_bytes, whole.data_bytes);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), whole.memmap));
  }
}

}  // namespace
}  // namespace vorel
