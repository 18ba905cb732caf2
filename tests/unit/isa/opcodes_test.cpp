// The two opcode tables and the queries over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "isa/isa.h"

namespace vorel {
namespace {

// Short names keep the tables below readable. ANY_MODE is NOTSET, which the matching queries take
// as "accept every mode" but which no table entry carries.
constexpr MODE IMP = MODE::IMPLIED, ACC = MODE::ACCUMULATOR, IMM = MODE::IMMEDIATE,
               ZP = MODE::ZEROPAGE, ZPX = MODE::ZEROPAGE_X, ZPY = MODE::ZEROPAGE_Y,
               ABS = MODE::ABSOLUTE, ABX = MODE::ABSOLUTE_X, ABY = MODE::ABSOLUTE_Y,
               IND = MODE::INDIRECT_ABS, IAX = MODE::INDIRECT_ABS_X, IZP = MODE::INDIRECT_ZP,
               IZX = MODE::INDIRECT_ZP_X, IZY = MODE::INDIRECT_ZP_Y, REL = MODE::RELATIVE,
               ANY_MODE = MODE::NOTSET;
// ANY_TYPE plays the same part for the type: a wildcard in queries, not a value found in a table.
constexpr TYPE D = TYPE::DOCUMENTED, U = TYPE::UNDOCUMENTED, ANY_TYPE = TYPE::NOTSET;
constexpr CPU NMOS = CPU::_6502, CMOS = CPU::_65C02;

// Turns the abbreviations used in the matrices and lists below into modes. ANY_MODE has no
// abbreviation, so a cell cannot ask for it.
MODE mode_of_abbreviation(std::string_view a) {
  static const std::map<std::string_view, MODE> legend = {
      {"imp", IMP}, {"acc", ACC}, {"imm", IMM}, {"zp", ZP},   {"zpx", ZPX},
      {"zpy", ZPY}, {"abs", ABS}, {"abx", ABX}, {"aby", ABY}, {"ind", IND},
      {"iax", IAX}, {"izp", IZP}, {"izx", IZX}, {"izy", IZY}, {"rel", REL}};
  auto it = legend.find(a);
  // A misspelt abbreviation is reported with its text here, so it is not mistaken for an error in
  // the opcode table.
  EXPECT_NE(it, legend.end()) << a;
  // Avoids reading through the end iterator. NOTSET then also fails the caller's comparison,
  // because no entry has that mode.
  return it == legend.end() ? MODE::NOTSET : it->second;
}

// Text for failure messages. Mode and type appear as their numeric values.
std::string show(const Instruction& e) {
  std::ostringstream s;
  s << e.mnemonic << " mode " << static_cast<int>(e.mode) << " type " << static_cast<int>(e.type);
  return s.str();
}

// The query exactly as a scan of the 256 entries from $00 upwards.
std::vector<Instruction> scan(std::string_view m, CPU cpu, MODE mode, TYPE type) {
  // Deliberately a plain loop without any index, so it can serve as the reference for the indexed
  // queries. NOTSET for mode or type switches that condition off.
  std::vector<Instruction> r;
  for (const Instruction& e : instruction_table(cpu))
    if (e.mnemonic == m && (mode == MODE::NOTSET || e.mode == mode) &&
        (type == TYPE::NOTSET || e.type == type))
      r.push_back(e);
  return r;
}

// Compares whole records, so NOTSET is no wildcard here: a record that contains it matches nothing
// and gives -1. The upward scan makes the lowest opcode win among equal entries.
int scan_opcode(const Instruction& record, CPU cpu) {
  const InstructionTable& t = instruction_table(cpu);
  for (int op = 0; op < 256; ++op)
    if (t[op] == record) return op;
  return -1;
}

// Builds an expected result from opcodes. The order given is kept, so callers list opcodes
// ascending to match the order of the queries.
std::vector<Instruction> entries_at(CPU cpu, std::initializer_list<int> opcodes) {
  std::vector<Instruction> r;
  for (int op : opcodes) r.push_back(instruction_table(cpu)[op]);
  return r;
}

// ---------------------------------------------------------------------------
// Independent check against the published opcode matrices. Each row lists the
// documented instruction at x0..xF as mnemonic/mode, "." where the processor
// documents nothing. The CMOS rows are the basic 65C02 instruction set,
// without the bit-manipulation and WAI/STP opcodes of later variants.

const char* const nmos_documented[16] = {
    "brk/imp ora/izx . . . ora/zp asl/zp . php/imp ora/imm asl/acc . . ora/abs asl/abs .",
    "bpl/rel ora/izy . . . ora/zpx asl/zpx . clc/imp ora/aby . . . ora/abx asl/abx .",
    "jsr/abs and/izx . . bit/zp and/zp rol/zp . plp/imp and/imm rol/acc . bit/abs and/abs "
    "rol/abs .",
    "bmi/rel and/izy . . . and/zpx rol/zpx . sec/imp and/aby . . . and/abx rol/abx .",
    "rti/imp eor/izx . . . eor/zp lsr/zp . pha/imp eor/imm lsr/acc . jmp/abs eor/abs lsr/abs .",
    "bvc/rel eor/izy . . . eor/zpx lsr/zpx . cli/imp eor/aby . . . eor/abx lsr/abx .",
    "rts/imp adc/izx . . . adc/zp ror/zp . pla/imp adc/imm ror/acc . jmp/ind adc/abs ror/abs .",
    "bvs/rel adc/izy . . . adc/zpx ror/zpx . sei/imp adc/aby . . . adc/abx ror/abx .",
    ". sta/izx . . sty/zp sta/zp stx/zp . dey/imp . txa/imp . sty/abs sta/abs stx/abs .",
    "bcc/rel sta/izy . . sty/zpx sta/zpx stx/zpy . tya/imp sta/aby txs/imp . . sta/abx . .",
    "ldy/imm lda/izx ldx/imm . ldy/zp lda/zp ldx/zp . tay/imp lda/imm tax/imp . ldy/abs lda/abs "
    "ldx/abs .",
    "bcs/rel lda/izy . . ldy/zpx lda/zpx ldx/zpy . clv/imp lda/aby tsx/imp . ldy/abx lda/abx "
    "ldx/aby .",
    "cpy/imm cmp/izx . . cpy/zp cmp/zp dec/zp . iny/imp cmp/imm dex/imp . cpy/abs cmp/abs "
    "dec/abs .",
    "bne/rel cmp/izy . . . cmp/zpx dec/zpx . cld/imp cmp/aby . . . cmp/abx dec/abx .",
    "cpx/imm sbc/izx . . cpx/zp sbc/zp inc/zp . inx/imp sbc/imm nop/imp . cpx/abs sbc/abs "
    "inc/abs .",
    "beq/rel sbc/izy . . . sbc/zpx inc/zpx . sed/imp sbc/aby . . . sbc/abx inc/abx .",
};

// Neighbouring string pieces are joined without a separator, so a piece that continues on the next
// line must end in a blank. Without it two cells would merge and the row would count 15 columns.
// The same holds for the matrix above.
const char* const cmos_documented[16] = {
    "brk/imp ora/izx . . tsb/zp ora/zp asl/zp . php/imp ora/imm asl/acc . tsb/abs ora/abs "
    "asl/abs .",
    "bpl/rel ora/izy ora/izp . trb/zp ora/zpx asl/zpx . clc/imp ora/aby inc/acc . trb/abs "
    "ora/abx asl/abx .",
    "jsr/abs and/izx . . bit/zp and/zp rol/zp . plp/imp and/imm rol/acc . bit/abs and/abs "
    "rol/abs .",
    "bmi/rel and/izy and/izp . bit/zpx and/zpx rol/zpx . sec/imp and/aby dec/acc . bit/abx "
    "and/abx rol/abx .",
    "rti/imp eor/izx . . . eor/zp lsr/zp . pha/imp eor/imm lsr/acc . jmp/abs eor/abs lsr/abs .",
    "bvc/rel eor/izy eor/izp . . eor/zpx lsr/zpx . cli/imp eor/aby phy/imp . . eor/abx lsr/abx .",
    "rts/imp adc/izx . . stz/zp adc/zp ror/zp . pla/imp adc/imm ror/acc . jmp/ind adc/abs "
    "ror/abs .",
    "bvs/rel adc/izy adc/izp . stz/zpx adc/zpx ror/zpx . sei/imp adc/aby ply/imp . jmp/iax "
    "adc/abx ror/abx .",
    "bra/rel sta/izx . . sty/zp sta/zp stx/zp . dey/imp bit/imm txa/imp . sty/abs sta/abs "
    "stx/abs .",
    "bcc/rel sta/izy sta/izp . sty/zpx sta/zpx stx/zpy . tya/imp sta/aby txs/imp . stz/abs "
    "sta/abx stz/abx .",
    "ldy/imm lda/izx ldx/imm . ldy/zp lda/zp ldx/zp . tay/imp lda/imm tax/imp . ldy/abs lda/abs "
    "ldx/abs .",
    "bcs/rel lda/izy lda/izp . ldy/zpx lda/zpx ldx/zpy . clv/imp lda/aby tsx/imp . ldy/abx "
    "lda/abx ldx/aby .",
    "cpy/imm cmp/izx . . cpy/zp cmp/zp dec/zp . iny/imp cmp/imm dex/imp . cpy/abs cmp/abs "
    "dec/abs .",
    "bne/rel cmp/izy cmp/izp . . cmp/zpx dec/zpx . cld/imp cmp/aby phx/imp . . cmp/abx dec/abx .",
    "cpx/imm sbc/izx . . cpx/zp sbc/zp inc/zp . inx/imp sbc/imm nop/imp . cpx/abs sbc/abs "
    "inc/abs .",
    "beq/rel sbc/izy sbc/izp . . sbc/zpx inc/zpx . sed/imp sbc/aby plx/imp . . sbc/abx inc/abx .",
};

// Walks the matrix cell by cell against the table, in both directions: a named cell must match
// mnemonic, mode and type, and a "." must be undocumented in the table.
void check_documented_against_matrix(CPU cpu, const char* const rows[16], int expected) {
  const InstructionTable& table = instruction_table(cpu);
  int documented = 0;
  for (int row = 0; row < 16; ++row) {
    std::istringstream cells(rows[row]);
    std::string cell;
    int col = 0;
    for (; cells >> cell; ++col) {
      // Leaves the function on a 17th cell. In the last row such a cell would otherwise index the
      // table at 256, past its end.
      ASSERT_LT(col, 16) << "row " << row;
      // Row and column are the high and low digit of the opcode: row 6, column 12 is 6 * 16 + 12 =
      // 108, or 6C.
      int op = row * 16 + col;
      const Instruction& e = table[op];
      SCOPED_TRACE("opcode " + hex(op, 2) + ": table has " + show(e));
      // The matrix says nothing more about such a cell. Its exact content is the subject of the
      // two tests on undocumented entries.
      if (cell == ".") {
        EXPECT_EQ(e.type, U);
        continue;
      }
      ++documented;
      size_t slash = cell.find('/');
      // Must stop here when the slash is absent, as the substr calls below would split at a
      // meaningless position.
      ASSERT_NE(slash, std::string::npos);
      EXPECT_EQ(e.mnemonic, cell.substr(0, slash));
      EXPECT_EQ(e.mode, mode_of_abbreviation(std::string_view(cell).substr(slash + 1)));
      EXPECT_EQ(e.type, D);
    }
    // Catches a row with too few cells, whose later columns would otherwise go unchecked without
    // notice.
    EXPECT_EQ(col, 16) << "row " << row;
  }
  // A second guard on the matrix itself: a cell wrongly written as "." lowers this total.
  EXPECT_EQ(documented, expected);
}

TEST(OpcodeTables, DocumentedEntriesMatchThePublishedMatrices) {
  // The remaining 105 and 78 opcodes are the undocumented ones, as 151 + 105 and 178 + 78 both
  // make 256.
  check_documented_against_matrix(NMOS, nmos_documented, 151);
  check_documented_against_matrix(CMOS, cmos_documented, 178);
}

// Every undocumented NMOS entry, listed by mnemonic as opcode and mode.
TEST(OpcodeTables, UndocumentedNmosEntriesByMnemonic) {
  // Each item is two hex digits followed directly by the mode abbreviation, so "9Baby" is opcode
  // 9B in mode aby.
  const std::pair<std::string_view, std::string_view> lists[] = {
      {"slo", "03izx 07zp 0Fabs 13izy 17zpx 1Baby 1Fabx"},
      {"rla", "23izx 27zp 2Fabs 33izy 37zpx 3Baby 3Fabx"},
      {"sre", "43izx 47zp 4Fabs 53izy 57zpx 5Baby 5Fabx"},
      {"rra", "63izx 67zp 6Fabs 73izy 77zpx 7Baby 7Fabx"},
      {"sax", "83izx 87zp 8Fabs 97zpy"},
      {"lax", "A3izx A7zp ABimm AFabs B3izy B7zpy BFaby"},
      {"dcp", "C3izx C7zp CFabs D3izy D7zpx DBaby DFabx"},
      {"isc", "E3izx E7zp EFabs F3izy F7zpx FBaby FFabx"},
      {"anc", "0Bimm 2Bimm"},
      {"alr", "4Bimm"},
      {"arr", "6Bimm"},
      {"ane", "8Bimm"},
      {"sbx", "CBimm"},
      {"sbc", "EBimm"},
      {"sha", "93izy 9Faby"},
      {"tas", "9Baby"},
      {"shy", "9Cabx"},
      {"shx", "9Eaby"},
      {"las", "BBaby"},
      {"nop", "1Aimp 3Aimp 5Aimp 7Aimp DAimp FAimp"},
      {"dop", "80imm 82imm 89imm C2imm E2imm 04zp 44zp 64zp 14zpx 34zpx 54zpx 74zpx D4zpx F4zpx"},
      {"top", "0Cabs 1Cabx 3Cabx 5Cabx 7Cabx DCabx FCabx"},
      {"jam", "02imp 12imp 22imp 32imp 42imp 52imp 62imp 72imp 92imp B2imp D2imp F2imp"},
  };
  // Collects the opcodes listed, to find duplicates and to prove at the end that the lists are
  // complete.
  std::set<int> seen;
  for (auto [mnemonic, list] : lists) {
    // Braces are needed: with parentheses this line would declare a function instead of a stream.
    std::istringstream items{std::string(list)};
    std::string item;
    while (items >> item) {
      // Only the first two characters may be converted. Given all of "9Baby", stoi would go on
      // through the a and b, which are hex digits too.
      int op = std::stoi(item.substr(0, 2), nullptr, 16);
      // insert reports false for an opcode already present, so one listed under two mnemonics
      // fails here.
      EXPECT_TRUE(seen.insert(op).second) << item;
      EXPECT_EQ(instructions6502[op],
                (Instruction{mnemonic, mode_of_abbreviation(item.substr(2)), U}))
          << "opcode " << hex(op, 2) << ": table has " << show(instructions6502[op]);
    }
  }
  // With duplicates excluded, 105 opcodes cover exactly the part of the table that is not among
  // the 151 documented ones.
  EXPECT_EQ(seen.size(), 105u);
}

// Builds the full set of undocumented 65C02 entries by rule and then sweeps all 256 opcodes, so an
// entry that is wrongly marked either way is found.
TEST(OpcodeTables, UndocumentedCmosEntriesAreNoOperations) {
  std::map<int, Instruction> expected;
  // One opcode in four has remainder 3, which gives 64 entries.
  for (int op = 0; op < 256; ++op)
    if (op % 4 == 3) expected[op] = {"nop", IMP, U};  // columns x3, x7, xB, xF
  // These seven opcodes in column 2 take an immediate byte, so they are two bytes long, unlike the
  // one-byte nop entries.
  for (int op : {0x02, 0x22, 0x42, 0x62, 0x82, 0xC2, 0xE2}) expected[op] = {"dop", IMM, U};
  expected[0x44] = {"dop", ZP, U};
  for (int op : {0x54, 0xD4, 0xF4}) expected[op] = {"dop", ZPX, U};
  for (int op : {0x5C, 0xDC, 0xFC}) expected[op] = {"top", ABS, U};
  // Checks the expectation before using it: 64 + 7 + 1 + 3 + 3 = 78. Overlapping lists would
  // overwrite map entries and give a smaller size.
  ASSERT_EQ(expected.size(), 78u);
  // An opcode found in the map must equal its whole record. Any other opcode must be documented,
  // which the matrix test examines in detail.
  for (int op = 0; op < 256; ++op) {
    auto it = expected.find(op);
    if (it != expected.end())
      EXPECT_EQ(instructions65C02[op], it->second) << "opcode " << hex(op, 2);
    else
      EXPECT_EQ(instructions65C02[op].type, D) << "opcode " << hex(op, 2);
  }
}

// ---------------------------------------------------------------------------
// Counts, computed from the tables.

struct TableCounts {
  // Entries, not mnemonics, so the two add up to 256 for a table whose entries are all typed.
  int documented = 0, undocumented = 0;
  // A mnemonic can be in both the documented and the undocumented set, as nop is, so the size of
  // the union may be less than the sum of the two.
  std::set<std::string_view> documented_mnemonics, undocumented_mnemonics, all_mnemonics;
  std::map<MODE, int> per_mode;
  // Such records make the step from record back to opcode ambiguous, which is why opcode_of needs
  // the rule of the lowest match.
  int recurring = 0;  // (mnemonic, mode, type) records found at more than one opcode
};

// Gathers all figures in one pass over the table. Anything that is not DOCUMENTED counts as
// undocumented; EntriesAreWellFormed rules out NOTSET.
TableCounts count(const InstructionTable& t) {
  TableCounts c;
  std::map<std::tuple<std::string_view, MODE, TYPE>, int> records;
  for (const Instruction& e : t) {
    (e.type == D ? c.documented : c.undocumented)++;
    (e.type == D ? c.documented_mnemonics : c.undocumented_mnemonics).insert(e.mnemonic);
    c.all_mnemonics.insert(e.mnemonic);
    c.per_mode[e.mode]++;
    // The type is part of the key, so the 6502 immediate sbc at E9 and at EB are two records and
    // do not count as recurring.
    records[{e.mnemonic, e.mode, e.type}]++;
  }
  // The comparison adds 1 for each record with several opcodes, however many it has: the twelve
  // jam entries add 1 in total.
  for (auto& [record, n] : records) c.recurring += n > 1;
  return c;
}

// Fixes the overall shape of the 6502 table, so a change to one entry shows up here even if the
// lists above were edited along with it.
TEST(OpcodeTables, NmosCounts) {
  TableCounts c = count(instructions6502);
  EXPECT_EQ(c.documented, 151);
  EXPECT_EQ(c.undocumented, 105);
  const std::set<std::string_view> documented = {
      "adc", "and", "asl", "bcc", "bcs", "beq", "bit", "bmi", "bne", "bpl", "brk", "bvc",
      "bvs", "clc", "cld", "cli", "clv", "cmp", "cpx", "cpy", "dec", "dex", "dey", "eor",
      "inc", "inx", "iny", "jmp", "jsr", "lda", "ldx", "ldy", "lsr", "nop", "ora", "pha",
      "php", "pla", "plp", "rol", "ror", "rti", "rts", "sbc", "sec", "sed", "sei", "sta",
      "stx", "sty", "tax", "tay", "tsx", "txa", "txs", "tya"};
  EXPECT_EQ(documented.size(), 56u);
  EXPECT_EQ(c.documented_mnemonics, documented);
  EXPECT_EQ(c.undocumented_mnemonics.size(), 23u);
  std::set<std::string_view> both;
  for (auto m : c.undocumented_mnemonics)
    if (documented.count(m)) both.insert(m);
  // These two occur in both roles, so the mnemonic alone does not tell whether an instruction is
  // documented.
  EXPECT_EQ(both, (std::set<std::string_view>{"nop", "sbc"}));
  // The maps are compared whole, so a mode not listed must not occur: the 6502 has neither
  // INDIRECT_ZP nor INDIRECT_ABS_X. The counts add up to 256.
  EXPECT_EQ(c.per_mode, (std::map<MODE, int>{{IMP, 43},
                                             {ZP, 32},
                                             {ABS, 32},
                                             {ZPX, 28},
                                             {ABX, 28},
                                             {IMM, 24},
                                             {ABY, 20},
                                             {IZX, 16},
                                             {IZY, 16},
                                             {REL, 8},
                                             {ACC, 4},
                                             {ZPY, 4},
                                             {IND, 1}}));
  // The seven are nop implied, dop in its immediate, zp and zpx forms, top abx, jam and anc.
  EXPECT_EQ(c.recurring, 7);
}

TEST(OpcodeTables, CmosCounts) {
  TableCounts c = count(instructions65C02);
  EXPECT_EQ(c.documented, 178);
  EXPECT_EQ(c.undocumented, 78);
  // Starts from the 6502 set, since the 65C02 keeps all 56 documented mnemonics. The eight new
  // ones bring it to 64.
  std::set<std::string_view> documented = count(instructions6502).documented_mnemonics;
  documented.insert({"bra", "phx", "phy", "plx", "ply", "stz", "trb", "tsb"});
  EXPECT_EQ(c.documented_mnemonics, documented);
  EXPECT_EQ(c.documented_mnemonics.size(), 64u);
  EXPECT_EQ(c.undocumented_mnemonics, (std::set<std::string_view>{"nop", "dop", "top"}));
  // The 64 documented mnemonics plus dop and top. The undocumented nop adds nothing, as nop is
  // documented too.
  EXPECT_EQ(c.all_mnemonics.size(), 66u);
  // Implied is by far the largest group: 64 undocumented nop entries, the 25 documented ones
  // shared with the 6502 and the four new push and pull instructions make 93.
  EXPECT_EQ(c.per_mode, (std::map<MODE, int>{{IMP, 93},
                                             {ABS, 29},
                                             {ZP, 25},
                                             {ZPX, 21},
                                             {IMM, 19},
                                             {ABX, 17},
                                             {REL, 9},
                                             {ABY, 9},
                                             {IZX, 8},
                                             {IZY, 8},
                                             {IZP, 8},
                                             {ACC, 6},
                                             {ZPY, 2},
                                             {IND, 1},
                                             {IAX, 1}}));
  // The four are nop implied, dop immediate, dop zpx and top abs. The dop with a zp operand has a
  // single opcode here and does not count.
  EXPECT_EQ(c.recurring, 4);
}

// The 65C02 keeps every documented 6502 entry unchanged, so the tables can differ only where the
// 6502 entry is undocumented.
TEST(OpcodeTables, WhereTheTwoTablesAgree) {
  int differ = 0;
  std::set<int> shared_undocumented;
  for (int op = 0; op < 256; ++op) {
    const Instruction &n = instructions6502[op], &c = instructions65C02[op];
    if (n.type == D) {
      EXPECT_EQ(c, n) << "opcode " << hex(op, 2);
    }
    if (n == c && n.type == U) shared_undocumented.insert(op);
    if (n != c) {
      ++differ;
      EXPECT_EQ(n.type, U) << "opcode " << hex(op, 2);
    }
  }
  // Of the 105 undocumented 6502 entries, the seven in the set below are the same in both tables,
  // which leaves 98.
  EXPECT_EQ(differ, 98);
  // These are equal as whole records, with the undocumented type on both processors.
  EXPECT_EQ(shared_undocumented, (std::set<int>{0x44, 0x54, 0xD4, 0xF4, 0x82, 0xC2, 0xE2}));
}

// The queries rely on these rules: NOTSET is free to serve as a wildcard because no entry has it,
// and mnemonics are three lower-case letters.
TEST(OpcodeTables, EntriesAreWellFormed) {
  for (CPU cpu : {NMOS, CMOS})
    for (const Instruction& e : instruction_table(cpu)) {
      EXPECT_NE(e.mode, MODE::NOTSET);
      EXPECT_NE(e.type, TYPE::NOTSET);
      ASSERT_EQ(e.mnemonic.size(), 3u);
      for (char ch : e.mnemonic) EXPECT_TRUE(ch >= 'a' && ch <= 'z') << e.mnemonic;
    }
  // Any processor value other than the NMOS one selects the CMOS table.
  EXPECT_EQ(&instruction_table(NMOS), &instructions6502);
  // Addresses are compared, not contents: the function must return the table itself and not a
  // copy.
  EXPECT_EQ(&instruction_table(CMOS), &instructions65C02);
  EXPECT_EQ(&instruction_table(static_cast<CPU>(7)), &instructions65C02);
}

// Hand-picked opcodes, many of them where the processors disagree: 80 is an immediate dop on the
// 6502 and the branch bra on the 65C02.
TEST(OpcodeTables, SpotChecks) {
  struct Case {
    CPU cpu;
    int opcode;
    Instruction entry;
  };
  const Case cases[] = {
      {NMOS, 0x00, {"brk", IMP, D}}, {NMOS, 0xE9, {"sbc", IMM, D}}, {NMOS, 0xEB, {"sbc", IMM, U}},
      {NMOS, 0xEA, {"nop", IMP, D}}, {NMOS, 0x1A, {"nop", IMP, U}}, {NMOS, 0xAB, {"lax", IMM, U}},
      {NMOS, 0x89, {"dop", IMM, U}}, {NMOS, 0x82, {"dop", IMM, U}}, {NMOS, 0xC2, {"dop", IMM, U}},
      {NMOS, 0xE2, {"dop", IMM, U}}, {NMOS, 0xA2, {"ldx", IMM, D}}, {NMOS, 0x6C, {"jmp", IND, D}},
      {NMOS, 0x96, {"stx", ZPY, D}}, {NMOS, 0xB6, {"ldx", ZPY, D}}, {NMOS, 0x97, {"sax", ZPY, U}},
      {NMOS, 0xB7, {"lax", ZPY, U}}, {NMOS, 0xF2, {"jam", IMP, U}}, {NMOS, 0x9C, {"shy", ABX, U}},
      {NMOS, 0x9E, {"shx", ABY, U}}, {NMOS, 0x0C, {"top", ABS, U}}, {NMOS, 0xFC, {"top", ABX, U}},
      {NMOS, 0x80, {"dop", IMM, U}}, {CMOS, 0x80, {"bra", REL, D}}, {CMOS, 0x89, {"bit", IMM, D}},
      {CMOS, 0xEA, {"nop", IMP, D}}, {CMOS, 0xEB, {"nop", IMP, U}}, {CMOS, 0xE9, {"sbc", IMM, D}},
      {CMOS, 0x03, {"nop", IMP, U}}, {CMOS, 0x02, {"dop", IMM, U}}, {CMOS, 0x44, {"dop", ZP, U}},
      {CMOS, 0x5C, {"top", ABS, U}}, {CMOS, 0x7C, {"jmp", IAX, D}}, {CMOS, 0xB2, {"lda", IZP, D}},
      {CMOS, 0x9E, {"stz", ABX, D}}, {CMOS, 0x1A, {"inc", ACC, D}}, {CMOS, 0x3A, {"dec", ACC, D}},
      {CMOS, 0xCB, {"nop", IMP, U}}, {CMOS, 0xDB, {"nop", IMP, U}}, {CMOS, 0x0F, {"nop", IMP, U}},
      {CMOS, 0x34, {"bit", ZPX, D}},
  };
  // Whole records are compared, so a row also fails when just the type is wrong.
  for (const Case& c : cases)
    EXPECT_EQ(instruction_table(c.cpu)[c.opcode], c.entry)
        << (c.cpu == NMOS ? "6502 " : "65C02 ") << hex(c.opcode, 2);
}

// ---------------------------------------------------------------------------
// Queries.

TEST(OpcodeQueries, OpcodeOfARecordIsTheLowestMatch) {
  struct Case {
    CPU cpu;
    Instruction record;
    int opcode;
  };
  // Where a record recurs, the lowest opcode is wanted: an immediate dop on the 6502 is at 80, 82,
  // 89, C2 and E2 and gives 80. The type separates the rest: nop implied gives EA when documented
  // but 1A when undocumented. Upper case, an empty text and combinations not in the table give -1.
  const Case cases[] = {
      {NMOS, {"sbc", IMM, U}, 0xEB},
      {NMOS, {"sbc", IMM, D}, 0xE9},
      {NMOS, {"nop", IMP, D}, 0xEA},
      {NMOS, {"nop", IMP, U}, 0x1A},
      {NMOS, {"dop", IMM, U}, 0x80},
      {NMOS, {"dop", ZP, U}, 0x04},
      {NMOS, {"dop", ZPX, U}, 0x14},
      {NMOS, {"jam", IMP, U}, 0x02},
      {NMOS, {"top", ABS, U}, 0x0C},
      {NMOS, {"top", ABX, U}, 0x1C},
      {NMOS, {"anc", IMM, U}, 0x0B},
      {NMOS, {"lda", IMM, D}, 0xA9},
      {NMOS, {"lda", IMM, U}, -1},
      {NMOS, {"lda", IZP, D}, -1},
      {NMOS, {"bra", REL, D}, -1},
      {NMOS, {"LDA", IMM, D}, -1},
      {NMOS, {"Lda", IMM, D}, -1},
      {NMOS, {"", IMP, D}, -1},
      {CMOS, {"nop", IMP, D}, 0xEA},
      {CMOS, {"nop", IMP, U}, 0x03},
      {CMOS, {"dop", IMM, U}, 0x02},
      {CMOS, {"dop", ZP, U}, 0x44},
      {CMOS, {"dop", ZPX, U}, 0x54},
      {CMOS, {"top", ABS, U}, 0x5C},
      {CMOS, {"top", ABX, U}, -1},
      {CMOS, {"sbc", IMM, U}, -1},
      {CMOS, {"bra", REL, D}, 0x80},
      {CMOS, {"jmp", IAX, D}, 0x7C},
      {CMOS, {"jam", IMP, U}, -1},
      {CMOS, {"stz", ABX, D}, 0x9E},
      // A record with NOTSET equals no entry.
      {NMOS, {"lda", ANY_MODE, D}, -1},
      {NMOS, {"lda", IMM, ANY_TYPE}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.record));
    EXPECT_EQ(opcode_of(c.record.mnemonic, c.cpu, c.record.mode, c.record.type), c.opcode);
    // Separates a wrong row from a wrong opcode_of: if this line fails as well, the expected value
    // is to blame.
    EXPECT_EQ(scan_opcode(c.record, c.cpu), c.opcode);  // the case itself is right
  }
}

// The queries return all matching entries in ascending opcode order, with repeated records kept,
// and an empty list when nothing matches.
TEST(OpcodeQueries, MatchingEntriesInTableOrder) {
  struct Case {
    const char* what;
    // The query runs while the case array is built, so the trace text of a row covers the
    // comparison but not the call.
    std::vector<Instruction> got, expected;
  };
  // Leaving out mode or type accepts all of them. Immediate sbc on the 6502 yields E9 and EB, and
  // adding a type cuts that to one of the two.
  const Case cases[] = {
      {"sbc imm", matching_instructions("sbc", NMOS, IMM), entries_at(NMOS, {0xE9, 0xEB})},
      {"sbc imm D", matching_instructions("sbc", NMOS, IMM, D), entries_at(NMOS, {0xE9})},
      {"sbc imm U", matching_instructions("sbc", NMOS, IMM, U), entries_at(NMOS, {0xEB})},
      {"c02 sbc imm U", matching_instructions("sbc", CMOS, IMM, U), {}},
      {"nop", matching_instructions("nop", NMOS),
       entries_at(NMOS, {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xEA, 0xFA})},
      {"nop imp D", matching_instructions("nop", NMOS, IMP, D), entries_at(NMOS, {0xEA})},
      {"c02 jam", matching_instructions("jam", CMOS), {}},
      {"lda izp", matching_instructions("lda", NMOS, IZP), {}},
      {"c02 lda izp", matching_instructions("lda", CMOS, IZP), entries_at(CMOS, {0xB2})},
      {"bra", matching_instructions("bra", NMOS), {}},
      {"LDA", matching_instructions("LDA", NMOS), {}},
      {"c02 LDA", matching_instructions("LDA", CMOS), {}},
      {"lda U", matching_instructions("lda", NMOS, ANY_MODE, U), {}},
      {"c02 bit", matching_instructions("bit", CMOS),
       entries_at(CMOS, {0x24, 0x2C, 0x34, 0x3C, 0x89})},
      {"c02 jmp", matching_instructions("jmp", CMOS), entries_at(CMOS, {0x4C, 0x6C, 0x7C})},
      {"c02 nop imp D", matching_instructions("nop", CMOS, IMP, D), entries_at(CMOS, {0xEA})},
      {"c02 top abx", matching_instructions("top", CMOS, ABX), {}},
      {"empty text", matching_instructions("", NMOS), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected);
  }
  // Repeated records must not be merged: the twelve jam entries are identical, yet each one is
  // returned.
  EXPECT_EQ(matching_instructions("jam", NMOS).size(), 12u);
  EXPECT_EQ(matching_instructions("lax", NMOS, ANY_MODE, U).size(), 7u);
  // 65C02 nop imp: 64 undocumented and the documented $EA as the 59th entry.
  std::vector<Instruction> nops = matching_instructions("nop", CMOS, IMP);
  // Has to hold before nops[58] is read, which would be out of range in a shorter list.
  ASSERT_EQ(nops.size(), 65u);
  EXPECT_EQ(nops[0], (Instruction{"nop", IMP, U}));
  // EA has 58 nop entries below it: four in each of the 14 rows 0 to D, then E3 and E7. That puts
  // it at index 58.
  EXPECT_EQ(nops[58], (Instruction{"nop", IMP, D}));
  // Exactly one entry is documented, so the other 64 all carry the undocumented type.
  EXPECT_EQ(std::count(nops.begin(), nops.end(), Instruction{"nop", IMP, D}), 1);
}

// The indexed answers equal those of a literal scan for every mnemonic of
// both tables, some words that are none, every processor, mode and type.
TEST(OpcodeQueries, IndexAgreesWithAScanOfTheTable) {
  // These probe the edges of the lookup: wrong case, texts too short or too long, a trailing
  // blank, the empty text, and three-letter words that are in neither table.
  std::set<std::string_view> words = {"",    "LDA", "Nop", "ld", "ldaa", "wai", "stp", "rmb",
                                      "bbr", "org", "a",   "x",  "zzz",  "aaa", "lda "};
  // Adds the mnemonics of both tables, so each one is also asked of the processor that may not
  // have it.
  for (CPU cpu : {NMOS, CMOS})
    for (const Instruction& e : instruction_table(cpu)) words.insert(e.mnemonic);
  // Tries every combination of word, processor, mode and type. The loops run over the numeric enum
  // values: 15 real modes and NOTSET make 16, two types and NOTSET make 3. Their bounds have to
  // follow if a mode or type is added.
  for (std::string_view w : words)
    for (CPU cpu : {NMOS, CMOS})
      for (int m = 1; m <= 16; ++m)
        for (int t = 1; t <= 3; ++t) {
          MODE mode = static_cast<MODE>(m);
          TYPE type = static_cast<TYPE>(t);
          // The reference answer comes from the plain scan, so both indexed queries are judged by
          // code that shares no lookup with them.
          std::vector<Instruction> expected = scan(w, cpu, mode, type);
          SCOPED_TRACE(std::string(w) + " mode " + std::to_string(m) + " type " +
                       std::to_string(t));
          EXPECT_EQ(matching_instructions(w, cpu, mode, type), expected);
          // Must agree with the list query for every combination: true exactly when the list is
          // not empty.
          EXPECT_EQ(has_matching_instruction(w, cpu, mode, type), !expected.empty());
          // opcode_of looks for one exact record and has no wildcards, so combinations with NOTSET
          // are left out here. OpcodeOfARecordIsTheLowestMatch covers them with -1.
          if (mode != MODE::NOTSET && type != TYPE::NOTSET) {
            EXPECT_EQ(opcode_of(w, cpu, mode, type), scan_opcode({w, mode, type}, cpu));
          }
        }
  // The default arguments accept every mode and type.
  EXPECT_TRUE(has_matching_instruction("jam", NMOS));
  EXPECT_FALSE(has_matching_instruction("jam", CMOS));
}

// This query takes no processor and accepts the union of both tables, so bra and jam both pass
// although neither is in both.
TEST(OpcodeQueries, AnyMnemonicOfEitherProcessor) {
  for (CPU cpu : {NMOS, CMOS})
    for (const Instruction& e : instruction_table(cpu))
      EXPECT_TRUE(is_any_mnemonic(e.mnemonic)) << e.mnemonic;
  for (std::string_view w : {"bra", "phx", "jam", "lax", "dop", "top", "stz"})
    EXPECT_TRUE(is_any_mnemonic(w)) << w;
  // Only the exact lower-case text counts. Callers have to convert the case first, and a piece of
  // a mnemonic or one with extra characters is refused.
  for (std::string_view w : {"", "LDA", "lDa", "ld", "ldaa", "wai", "stp", "rmb", "bbr", "org", "a",
                             "and(", "ld1", "l a"})
    EXPECT_FALSE(is_any_mnemonic(w)) << '"' << w << '"';
}

// Three modes have an absolute counterpart and change; every other mode must come back as it was,
// including the indirect zero-page ones and NOTSET. A caller may therefore apply the function
// without testing the mode first.
TEST(OpcodeQueries, ZeroPageWidensToAbsolute) {
  const std::pair<MODE, MODE> cases[] = {{ZP, ABS},  {ZPX, ABX}, {ZPY, ABY}, {IZP, IZP},
                                         {IZX, IZX}, {IZY, IZY}, {IMM, IMM}, {ABS, ABS},
                                         {ABX, ABX}, {ABY, ABY}, {IMP, IMP}, {ACC, ACC},
                                         {IND, IND}, {IAX, IAX}, {REL, REL}, {ANY_MODE, ANY_MODE}};
  for (auto [from, to] : cases) EXPECT_EQ(zp_to_abs(from), to) << static_cast<int>(from);
}

// The length is the opcode byte plus the operand: none for implied and accumulator, one byte for
// immediate, zero-page and relative modes, two for absolute ones. Relative counts as one because
// it stores a displacement and not an address.
TEST(OpcodeQueries, InstructionLengthFromMode) {
  const std::pair<MODE, int> cases[] = {{IMP, 1}, {ACC, 1}, {IMM, 2}, {ZP, 2},  {ZPX, 2},
                                        {ZPY, 2}, {IZP, 2}, {IZX, 2}, {IZY, 2}, {REL, 2},
                                        {ABS, 3}, {ABX, 3}, {ABY, 3}, {IND, 3}, {IAX, 3}};
  // NOTSET is not among the cases, so nothing is promised about its length.
  for (auto [mode, length] : cases) EXPECT_EQ(instruction_length(mode), length);
  // The widened mode of a zero-page instruction is one byte longer.
  for (MODE m : {ZP, ZPX, ZPY}) EXPECT_EQ(instruction_length(zp_to_abs(m)), 3);
}

// The accepted words are the union of three groups: the directive words, the mnemonics of both
// processors and the operators. The list of refused words marks the limits, for instance "lo(" as
// a function and "Print" for its case.
TEST(OpcodeQueries, OperandPositionWords) {
  for (std::string_view w : DIRECTIVE_WORDS) EXPECT_TRUE(is_operand_position_word(w)) << w;
  for (CPU cpu : {NMOS, CMOS})
    for (const Instruction& e : instruction_table(cpu))
      EXPECT_TRUE(is_operand_position_word(e.mnemonic)) << e.mnemonic;
  // The word "and" belongs to two groups, as an operator and as a mnemonic, and passes either way,
  // while "or", "div", "mod" and "not" are in neither opcode table and pass as operators.
  for (std::string_view w :
       {"+", "-",  "*",  "/",  "|",   "^",  "&",   "~",   "==",  "=",  "!=", "<", "<=",
        ">", ">=", "<<", ">>", "and", "or", "div", "mod", "not", "`-", "`<", "`>"})
    EXPECT_TRUE(is_operand_position_word(w)) << w;
  // Function names, punctuation, other identifiers and upper case are not.
  for (std::string_view w :
       {"lo(", "sin(", "defined(", "lo",   "(", ")", "]",   "{",     "}",   ":",   ",",
        "#",   "!",    "$pc",      "$lpc", "x", "",  "LDA", "Print", "AND", "\\n", "macro1"})
    EXPECT_FALSE(is_operand_position_word(w)) << '"' << w << '"';
}

}  // namespace
}  // namespace vorel
