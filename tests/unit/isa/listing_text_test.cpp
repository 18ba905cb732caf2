// Listing text of assembled instructions: operand notation per mode, hex
// widths, branch destinations, label names with offsets and the tail that
// gives the physical address of a label assembled elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/state.h"
#include "isa/isa.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

// A label definition as pass 1 records it: under its physical address in
// one map and under its logical address (its value) in the other.
struct Label {
  const char* name;
  // Branch destinations are looked up by this address: a branch to 0x0f82 finds no name when the
  // label has pc 0x2000 and only its lpc is 0x0f82.
  int64_t pc;
  // Operands other than branch destinations are looked up by this value. When it differs from pc,
  // the expected text gains a tail with the physical address.
  int64_t lpc;
};

// One call of instruction_to_string: its arguments, the labels defined beforehand and the exact
// text wanted. The text is compared whole, so blanks and digit counts matter.
struct ListingCase {
  const char* what;
  int opcode;
  // The operand value. For a relative opcode it is the raw displacement byte from 0 to 255, read
  // as signed: 254 stands for -2, which makes a two-byte branch at 0x1000 jump to itself.
  int64_t val;
  // Address of the instruction itself, from which branch destinations are counted. Rows with other
  // modes mostly pass 0, since their text does not depend on it.
  int64_t pc;
  CPU cpu;
  // The order matters when two labels share an address: the last one supplies the name, while the
  // first one decides whether there is a tail and which address it shows.
  std::vector<Label> labels;  // in order of definition
  const char* expected;
};

// Registers the label through note_label, so the lookup maps are filled by the program's own code
// and not by hand. The file name is the same for each label and plays no part in the expected
// texts.
void define(const Label& l) {
  Name name = intern(l.name);
  note_label(name, l.pc, l.lpc, intern("main.asm"));
}

void run_cases(const std::vector<ListingCase>& cases) {
  for (const ListingCase& c : cases) {
    // Each row starts from an empty state. Labels left from an earlier row could otherwise lend
    // their names to a later one, as many rows reuse 0x70 and 0x1234.
    reset_state();
    for (const Label& l : c.labels) define(l);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(instruction_to_string(c.opcode, c.val, c.pc, c.cpu), c.expected);
  }
}

// There is no SetUp here because run_cases resets the state for each row. A test that does not go
// through run_cases has to call reset_state itself.
class ListingText : public ::testing::Test {
 protected:
  static constexpr CPU NMOS = CPU::_6502;
  static constexpr CPU CMOS = CPU::_65C02;
};

// With no labels defined, the operand is plain hex: at least two digits for immediate and
// zero-page modes, at least four for absolute ones. The last two rows show the processor choosing
// the form: 0x80 with value 4 at 0x1000 is a branch to 0x1000 + 2 + 4 = 0x1006 on the 65C02 and an
// immediate on the 6502.
TEST_F(ListingText, FormsWithoutLabels) {
  run_cases({
      {"undocumented implied on 6502", 0x1A, 0, 0x1000, NMOS, {}, "nop"},
      {"accumulator form on 65C02", 0x1A, 0, 0x1000, CMOS, {}, "inc a"},
      {"implied ignores val and pc", 0x60, 77, 0x1234, NMOS, {}, "rts"},
      {"accumulator ignores val", 0x0A, 77, 0x1234, NMOS, {}, "asl a"},
      {"immediate", 0xA9, 10, 0, NMOS, {}, "lda #&0a ; 10"},
      {"immediate zero", 0xA9, 0, 0, NMOS, {}, "lda #&00 ; 0"},
      {"immediate 255", 0xA9, 255, 0, NMOS, {}, "lda #&ff ; 255"},
      {"zero page: two digits", 0xA5, 18, 0, NMOS, {}, "lda &12"},
      {"absolute below 256: four digits", 0xAD, 18, 0, NMOS, {}, "lda &0012"},
      {"indirect absolute below 256", 0x6C, 18, 0, NMOS, {}, "jmp (&0012)"},
      {"width is a minimum", 0xAD, 65536, 0, NMOS, {}, "lda &10000"},
      {"zero page x", 0xB5, 0x70, 0, NMOS, {}, "lda &70,x"},
      {"zero page y", 0xB6, 0x70, 0, NMOS, {}, "ldx &70,y"},
      {"absolute x", 0xBD, 0x1234, 0, NMOS, {}, "lda &1234,x"},
      {"absolute y below 256", 0xB9, 0x12, 0, NMOS, {}, "lda &0012,y"},
      {"indirect zp y", 0xB1, 0x70, 0, NMOS, {}, "lda (&70),y"},
      {"indirect zp x", 0xA1, 0x80, 0, NMOS, {}, "lda (&80,x)"},
      {"indirect zp on 65C02", 0xB2, 0x80, 0, CMOS, {}, "lda (&80)"},
      {"indirect abs x on 65C02", 0x7C, 0x1234, 0, CMOS, {}, "jmp (&1234,x)"},
      {"same opcode on 6502 is top abs,x", 0x7C, 0x1234, 0, NMOS, {}, "top &1234,x"},
      {"bra on 65C02 is relative", 0x80, 4, 0x1000, CMOS, {}, "bra &1006"},
      {"0x80 on 6502 is immediate", 0x80, 4, 0x1000, NMOS, {}, "dop #&04 ; 4"},
  });
}

// The destination is pc + 2 plus the signed displacement and is not wrapped to 16 bits. At 0x1000,
// byte 127 gives 0x1081 and byte 128, meaning -128, gives 0x0f82. At 0, byte 238 means -18, so the
// destination is -16, shown as -010 because the sign counts towards the four places. At 0xfff0,
// byte 78 gives 0x10040.
TEST_F(ListingText, BranchDestinations) {
  run_cases({
      {"displacement 0", 0xD0, 0, 0x1000, NMOS, {}, "bne &1002"},
      {"largest forward", 0xD0, 127, 0x1000, NMOS, {}, "bne &1081"},
      {"largest backward", 0xD0, 128, 0x1000, NMOS, {}, "bne &0f82"},
      {"to itself", 0xD0, 254, 0x1000, NMOS, {}, "bne &1000"},
      {"one back", 0xD0, 255, 0x1000, NMOS, {}, "bne &1001"},
      {"negative destination keeps sign and width", 0xD0, 238, 0, NMOS, {}, "bne &-010"},
      {"negative destination, two digits", 0xD0, 128, 0, NMOS, {}, "bne &-07e"},
      {"destination beyond 64K keeps digits", 0xD0, 78, 0xfff0, NMOS, {}, "bne &10040"},
      {"last label at the physical destination",
       0xD0,
       128,
       0x1000,
       NMOS,
       {{"start", 0x0f82, 0x0f82}, {"loop", 0x0f82, 0x0f82}},
       "bne loop ; &0f82"},
      {"a label whose logical address matches is not shown",
       0xD0,
       128,
       0x1000,
       NMOS,
       {{"elsewhere", 0x2000, 0x0f82}},
       "bne &0f82"},
      {"found by physical address even when its value differs",
       0xD0,
       2,
       0x3000,
       NMOS,
       {{"moved", 0x3004, 0x1004}},
       "bne moved ; &3004"},
      {"anonymous label shown by its generated name",
       0xF0,
       0,
       0x1ffe,
       NMOS,
       {{"$ANON00000A", 0x2000, 0x2000}},
       "beq $ANON00000A ; &2000"},
  });
}

// A plain operand is tried at its value, then one below, then two below, and the first hit wins:
// with a label at 0x1232 and one at 0x1233, value 0x1234 becomes one+1. Keys below zero are not
// tried, so value 1 stops after key 0. Indexed and indirect operands accept an exact hit only.
TEST_F(ListingText, OperandLabelsAndOffsets) {
  run_cases({
      {"no label near", 0xAD, 0x1234, 0, NMOS, {{"far", 0x1231, 0x1231}}, "lda &1234"},
      {"label at value", 0xAD, 0x1234, 0, NMOS, {{"table", 0x1234, 0x1234}}, "lda table ; &1234"},
      {"label one below",
       0xAD,
       0x1234,
       0,
       NMOS,
       {{"table", 0x1233, 0x1233}},
       "lda table+1 ; &1234"},
      {"label two below",
       0xAD,
       0x1234,
       0,
       NMOS,
       {{"table", 0x1232, 0x1232}},
       "lda table+2 ; &1234"},
      {"exact key wins over one below",
       0xAD,
       0x1234,
       0,
       NMOS,
       {{"below", 0x1233, 0x1233}, {"exact", 0x1234, 0x1234}},
       "lda exact ; &1234"},
      {"one below wins over two below",
       0xAD,
       0x1234,
       0,
       NMOS,
       {{"two", 0x1232, 0x1232}, {"one", 0x1233, 0x1233}},
       "lda one+1 ; &1234"},
      {"zero page label", 0xA5, 0x70, 0, NMOS, {{"addr", 0x70, 0x70}}, "lda addr ; &70"},
      {"zero page +1", 0xA5, 0x71, 0, NMOS, {{"addr", 0x70, 0x70}}, "lda addr+1 ; &71"},
      {"zero page +2", 0xA5, 0x72, 0, NMOS, {{"addr", 0x70, 0x70}}, "lda addr+2 ; &72"},
      {"zero page +3 is no label", 0xA5, 0x73, 0, NMOS, {{"addr", 0x70, 0x70}}, "lda &73"},
      {"absolute at a zero-page label",
       0xAD,
       0x70,
       0,
       NMOS,
       {{"addr", 0x70, 0x70}},
       "lda addr ; &0070"},
      {"value 0 tries no negative key",
       0xA5,
       0,
       0,
       NMOS,
       {{"minus1", 5, -1}, {"minus2", 6, -2}},
       "lda &00"},
      {"value 1 tries 1 and 0 only",
       0xA5,
       1,
       0,
       NMOS,
       {{"zero", 0, 0}, {"minus1", 5, -1}},
       "lda zero+1 ; &01"},
      {"last label of the address is named",
       0x4C,
       0x1000,
       0,
       NMOS,
       {{"first", 0x1000, 0x1000}, {"second", 0x1000, 0x1000}},
       "jmp second ; &1000"},
      {"zero page x with label", 0xB5, 0x70, 0, NMOS, {{"addr", 0x70, 0x70}}, "lda addr,x ; &70"},
      {"zero page y with label", 0xB6, 0x70, 0, NMOS, {{"addr", 0x70, 0x70}}, "ldx addr,y ; &70"},
      {"absolute y with label",
       0xB9,
       0x1234,
       0,
       NMOS,
       {{"table", 0x1234, 0x1234}},
       "lda table,y ; &1234"},
      {"indirect with label",
       0x6C,
       0x1234,
       0,
       NMOS,
       {{"vec", 0x1234, 0x1234}},
       "jmp (vec) ; &1234"},
      {"indirect zp on 65C02 with label",
       0xB2,
       0x70,
       0,
       CMOS,
       {{"ptr", 0x70, 0x70}},
       "lda (ptr) ; &70"},
      {"indirect zp y with label", 0xB1, 0x70, 0, NMOS, {{"src", 0x70, 0x70}}, "lda (src),y ; &70"},
      {"indirect zp x with label",
       0xA1,
       0x80,
       0,
       NMOS,
       {{"ptrs", 0x80, 0x80}},
       "lda (ptrs,x) ; &80"},
      {"indirect abs x with label",
       0x7C,
       0x1234,
       0,
       CMOS,
       {{"table", 0x1234, 0x1234}},
       "jmp (table,x) ; &1234"},
      // Only plain operands have offset forms.
      {"indirect y, label one below", 0xB1, 0x71, 0, NMOS, {{"src", 0x70, 0x70}}, "lda (&71),y"},
      {"absolute x, label one below",
       0xBD,
       0x1235,
       0,
       NMOS,
       {{"t", 0x1234, 0x1234}},
       "lda &1235,x"},
      {"indirect, label two below", 0x6C, 0x1236, 0, NMOS, {{"t", 0x1234, 0x1234}}, "jmp (&1236)"},
      {"zero page y, label one below", 0xB6, 0x71, 0, NMOS, {{"a", 0x70, 0x70}}, "ldx &71,y"},
  });
}

// The tail appears when the first label recorded for the value has a physical address other than
// that value. It shows this address plus the offset used in the name: start at 0x3000 with value
// 0x1000 gives 0x3001 for operand 0x1001. The sum is not cut to 16 bits, so 0xffff + 1 prints as
// 10000.
TEST_F(ListingText, AssembledElsewhereTail) {
  run_cases({
      {"label value differs from its physical address",
       0x4C,
       0x1000,
       0,
       NMOS,
       {{"start", 0x3000, 0x1000}},
       "jmp start ; &1000, but assembled at &3000"},
      {"tail adds the offset",
       0xAD,
       0x1001,
       0,
       NMOS,
       {{"start", 0x3000, 0x1000}},
       "lda start+1 ; &1001, but assembled at &3001"},
      {"name from the last entry, tail from the first",
       0x4C,
       0x1000,
       0,
       NMOS,
       {{"first", 0x3000, 0x1000}, {"second", 0x4000, 0x1000}},
       "jmp second ; &1000, but assembled at &3000"},
      {"first entry in place: no tail whatever the last",
       0x4C,
       0x1000,
       0,
       NMOS,
       {{"first", 0x1000, 0x1000}, {"second", 0x4000, 0x1000}},
       "jmp second ; &1000"},
      {"tail address keeps all its digits",
       0xAD,
       0x1001,
       0,
       NMOS,
       {{"first", 0xffff, 0x1000}},
       "lda first+1 ; &1001, but assembled at &10000"},
      {"indirect zp y tail",
       0xB1,
       0x70,
       0,
       NMOS,
       {{"src", 0x2000, 0x70}},
       "lda (src),y ; &70, but assembled at &2000"},
      {"zero page x tail",
       0xB5,
       0x70,
       0,
       NMOS,
       {{"src", 0x2000, 0x70}},
       "lda src,x ; &70, but assembled at &2000"},
  });
}

// Both calls look for labels that do not exist, the first near 0x1234 and the second at the branch
// destination 0x1007. A lookup that inserts on a miss, as operator[] of a map does, would make the
// sizes grow and invent addresses without labels.
TEST_F(ListingText, ReadsTheMapsWithoutAddingKeys) {
  // Needed here because this test bypasses run_cases, and the sizes below count everything
  // recorded.
  reset_state();
  define({"addr", 0x70, 0x70});
  instruction_to_string(0xAD, 0x1234, 0x1000, CPU::_6502);
  instruction_to_string(0xD0, 5, 0x1000, CPU::_6502);
  // One key in each map is the single label defined above, so the listing calls added nothing.
  EXPECT_EQ(symbols_state.all_labels_lpc.size(), 1u);
  EXPECT_EQ(symbols_state.all_labels_pc.size(), 1u);
}

}  // namespace
}  // namespace vorel
