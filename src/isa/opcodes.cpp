// The opcode tables of the NMOS 6502 and the 65C02, and the queries over them.
//
// The queries sit on every token and every instruction, so each one answers
// from an index built while compiling; the index gives exactly the answers
// of a scan of the 256 entries from opcode $00 upwards.
#include <unordered_set>

#include "expr/expr.h"
#include "isa/isa.h"

namespace vorel {

namespace {

// Short names for the addressing modes and types, so that each table row
// reads like a row of the opcode matrix.
constexpr MODE IMP = MODE::IMPLIED, ACC = MODE::ACCUMULATOR, IMM = MODE::IMMEDIATE,
               ZP = MODE::ZEROPAGE, ZPX = MODE::ZEROPAGE_X, ZPY = MODE::ZEROPAGE_Y,
               ABS = MODE::ABSOLUTE, ABX = MODE::ABSOLUTE_X, ABY = MODE::ABSOLUTE_Y,
               IND = MODE::INDIRECT_ABS, IAX = MODE::INDIRECT_ABS_X, IZP = MODE::INDIRECT_ZP,
               IZX = MODE::INDIRECT_ZP_X, IZY = MODE::INDIRECT_ZP_Y, REL = MODE::RELATIVE;
constexpr TYPE D = TYPE::DOCUMENTED, U = TYPE::UNDOCUMENTED;

}  // namespace

// The position of an entry is its opcode byte. Every opcode has an entry,
// those that halt the processor or do nothing included.
// clang-format off
constexpr InstructionTable instructions6502 = {{
    // 0x
    {"brk", IMP, D}, {"ora", IZX, D}, {"jam", IMP, U}, {"slo", IZX, U},
    {"dop", ZP, U}, {"ora", ZP, D}, {"asl", ZP, D}, {"slo", ZP, U},
    {"php", IMP, D}, {"ora", IMM, D}, {"asl", ACC, D}, {"anc", IMM, U},
    {"top", ABS, U}, {"ora", ABS, D}, {"asl", ABS, D}, {"slo", ABS, U},
    // 1x
    {"bpl", REL, D}, {"ora", IZY, D}, {"jam", IMP, U}, {"slo", IZY, U},
    {"dop", ZPX, U}, {"ora", ZPX, D}, {"asl", ZPX, D}, {"slo", ZPX, U},
    {"clc", IMP, D}, {"ora", ABY, D}, {"nop", IMP, U}, {"slo", ABY, U},
    {"top", ABX, U}, {"ora", ABX, D}, {"asl", ABX, D}, {"slo", ABX, U},
    // 2x
    {"jsr", ABS, D}, {"and", IZX, D}, {"jam", IMP, U}, {"rla", IZX, U},
    {"bit", ZP, D}, {"and", ZP, D}, {"rol", ZP, D}, {"rla", ZP, U},
    {"plp", IMP, D}, {"and", IMM, D}, {"rol", ACC, D}, {"anc", IMM, U},
    {"bit", ABS, D}, {"and", ABS, D}, {"rol", ABS, D}, {"rla", ABS, U},
    // 3x
    {"bmi", REL, D}, {"and", IZY, D}, {"jam", IMP, U}, {"rla", IZY, U},
    {"dop", ZPX, U}, {"and", ZPX, D}, {"rol", ZPX, D}, {"rla", ZPX, U},
    {"sec", IMP, D}, {"and", ABY, D}, {"nop", IMP, U}, {"rla", ABY, U},
    {"top", ABX, U}, {"and", ABX, D}, {"rol", ABX, D}, {"rla", ABX, U},
    // 4x
    {"rti", IMP, D}, {"eor", IZX, D}, {"jam", IMP, U}, {"sre", IZX, U},
    {"dop", ZP, U}, {"eor", ZP, D}, {"lsr", ZP, D}, {"sre", ZP, U},
    {"pha", IMP, D}, {"eor", IMM, D}, {"lsr", ACC, D}, {"alr", IMM, U},
    {"jmp", ABS, D}, {"eor", ABS, D}, {"lsr", ABS, D}, {"sre", ABS, U},
    // 5x
    {"bvc", REL, D}, {"eor", IZY, D}, {"jam", IMP, U}, {"sre", IZY, U},
    {"dop", ZPX, U}, {"eor", ZPX, D}, {"lsr", ZPX, D}, {"sre", ZPX, U},
    {"cli", IMP, D}, {"eor", ABY, D}, {"nop", IMP, U}, {"sre", ABY, U},
    {"top", ABX, U}, {"eor", ABX, D}, {"lsr", ABX, D}, {"sre", ABX, U},
    // 6x
    {"rts", IMP, D}, {"adc", IZX, D}, {"jam", IMP, U}, {"rra", IZX, U},
    {"dop", ZP, U}, {"adc", ZP, D}, {"ror", ZP, D}, {"rra", ZP, U},
    {"pla", IMP, D}, {"adc", IMM, D}, {"ror", ACC, D}, {"arr", IMM, U},
    {"jmp", IND, D}, {"adc", ABS, D}, {"ror", ABS, D}, {"rra", ABS, U},
    // 7x
    {"bvs", REL, D}, {"adc", IZY, D}, {"jam", IMP, U}, {"rra", IZY, U},
    {"dop", ZPX, U}, {"adc", ZPX, D}, {"ror", ZPX, D}, {"rra", ZPX, U},
    {"sei", IMP, D}, {"adc", ABY, D}, {"nop", IMP, U}, {"rra", ABY, U},
    {"top", ABX, U}, {"adc", ABX, D}, {"ror", ABX, D}, {"rra", ABX, U},
    // 8x
    {"dop", IMM, U}, {"sta", IZX, D}, {"dop", IMM, U}, {"sax", IZX, U},
    {"sty", ZP, D}, {"sta", ZP, D}, {"stx", ZP, D}, {"sax", ZP, U},
    {"dey", IMP, D}, {"dop", IMM, U}, {"txa", IMP, D}, {"ane", IMM, U},
    {"sty", ABS, D}, {"sta", ABS, D}, {"stx", ABS, D}, {"sax", ABS, U},
    // 9x
    {"bcc", REL, D}, {"sta", IZY, D}, {"jam", IMP, U}, {"sha", IZY, U},
    {"sty", ZPX, D}, {"sta", ZPX, D}, {"stx", ZPY, D}, {"sax", ZPY, U},
    {"tya", IMP, D}, {"sta", ABY, D}, {"txs", IMP, D}, {"tas", ABY, U},
    {"shy", ABX, U}, {"sta", ABX, D}, {"shx", ABY, U}, {"sha", ABY, U},
    // Ax
    {"ldy", IMM, D}, {"lda", IZX, D}, {"ldx", IMM, D}, {"lax", IZX, U},
    {"ldy", ZP, D}, {"lda", ZP, D}, {"ldx", ZP, D}, {"lax", ZP, U},
    {"tay", IMP, D}, {"lda", IMM, D}, {"tax", IMP, D}, {"lax", IMM, U},
    {"ldy", ABS, D}, {"lda", ABS, D}, {"ldx", ABS, D}, {"lax", ABS, U},
    // Bx
    {"bcs", REL, D}, {"lda", IZY, D}, {"jam", IMP, U}, {"lax", IZY, U},
    {"ldy", ZPX, D}, {"lda", ZPX, D}, {"ldx", ZPY, D}, {"lax", ZPY, U},
    {"clv", IMP, D}, {"lda", ABY, D}, {"tsx", IMP, D}, {"las", ABY, U},
    {"ldy", ABX, D}, {"lda", ABX, D}, {"ldx", ABY, D}, {"lax", ABY, U},
    // Cx
    {"cpy", IMM, D}, {"cmp", IZX, D}, {"dop", IMM, U}, {"dcp", IZX, U},
    {"cpy", ZP, D}, {"cmp", ZP, D}, {"dec", ZP, D}, {"dcp", ZP, U},
    {"iny", IMP, D}, {"cmp", IMM, D}, {"dex", IMP, D}, {"sbx", IMM, U},
    {"cpy", ABS, D}, {"cmp", ABS, D}, {"dec", ABS, D}, {"dcp", ABS, U},
    // Dx
    {"bne", REL, D}, {"cmp", IZY, D}, {"jam", IMP, U}, {"dcp", IZY, U},
    {"dop", ZPX, U}, {"cmp", ZPX, D}, {"dec", ZPX, D}, {"dcp", ZPX, U},
    {"cld", IMP, D}, {"cmp", ABY, D}, {"nop", IMP, U}, {"dcp", ABY, U},
    {"top", ABX, U}, {"cmp", ABX, D}, {"dec", ABX, D}, {"dcp", ABX, U},
    // Ex
    {"cpx", IMM, D}, {"sbc", IZX, D}, {"dop", IMM, U}, {"isc", IZX, U},
    {"cpx", ZP, D}, {"sbc", ZP, D}, {"inc", ZP, D}, {"isc", ZP, U},
    {"inx", IMP, D}, {"sbc", IMM, D}, {"nop", IMP, D}, {"sbc", IMM, U},
    {"cpx", ABS, D}, {"sbc", ABS, D}, {"inc", ABS, D}, {"isc", ABS, U},
    // Fx
    {"beq", REL, D}, {"sbc", IZY, D}, {"jam", IMP, U}, {"isc", IZY, U},
    {"dop", ZPX, U}, {"sbc", ZPX, D}, {"inc", ZPX, D}, {"isc", ZPX, U},
    {"sed", IMP, D}, {"sbc", ABY, D}, {"nop", IMP, U}, {"isc", ABY, U},
    {"top", ABX, U}, {"sbc", ABX, D}, {"inc", ABX, D}, {"isc", ABX, U},
}};

constexpr InstructionTable instructions65C02 = {{
    // 0x
    {"brk", IMP, D}, {"ora", IZX, D}, {"dop", IMM, U}, {"nop", IMP, U},
    {"tsb", ZP, D}, {"ora", ZP, D}, {"asl", ZP, D}, {"nop", IMP, U},
    {"php", IMP, D}, {"ora", IMM, D}, {"asl", ACC, D}, {"nop", IMP, U},
    {"tsb", ABS, D}, {"ora", ABS, D}, {"asl", ABS, D}, {"nop", IMP, U},
    // 1x
    {"bpl", REL, D}, {"ora", IZY, D}, {"ora", IZP, D}, {"nop", IMP, U},
    {"trb", ZP, D}, {"ora", ZPX, D}, {"asl", ZPX, D}, {"nop", IMP, U},
    {"clc", IMP, D}, {"ora", ABY, D}, {"inc", ACC, D}, {"nop", IMP, U},
    {"trb", ABS, D}, {"ora", ABX, D}, {"asl", ABX, D}, {"nop", IMP, U},
    // 2x
    {"jsr", ABS, D}, {"and", IZX, D}, {"dop", IMM, U}, {"nop", IMP, U},
    {"bit", ZP, D}, {"and", ZP, D}, {"rol", ZP, D}, {"nop", IMP, U},
    {"plp", IMP, D}, {"and", IMM, D}, {"rol", ACC, D}, {"nop", IMP, U},
    {"bit", ABS, D}, {"and", ABS, D}, {"rol", ABS, D}, {"nop", IMP, U},
    // 3x
    {"bmi", REL, D}, {"and", IZY, D}, {"and", IZP, D}, {"nop", IMP, U},
    {"bit", ZPX, D}, {"and", ZPX, D}, {"rol", ZPX, D}, {"nop", IMP, U},
    {"sec", IMP, D}, {"and", ABY, D}, {"dec", ACC, D}, {"nop", IMP, U},
    {"bit", ABX, D}, {"and", ABX, D}, {"rol", ABX, D}, {"nop", IMP, U},
    // 4x
    {"rti", IMP, D}, {"eor", IZX, D}, {"dop", IMM, U}, {"nop", IMP, U},
    {"dop", ZP, U}, {"eor", ZP, D}, {"lsr", ZP, D}, {"nop", IMP, U},
    {"pha", IMP, D}, {"eor", IMM, D}, {"lsr", ACC, D}, {"nop", IMP, U},
    {"jmp", ABS, D}, {"eor", ABS, D}, {"lsr", ABS, D}, {"nop", IMP, U},
    // 5x
    {"bvc", REL, D}, {"eor", IZY, D}, {"eor", IZP, D}, {"nop", IMP, U},
    {"dop", ZPX, U}, {"eor", ZPX, D}, {"lsr", ZPX, D}, {"nop", IMP, U},
    {"cli", IMP, D}, {"eor", ABY, D}, {"phy", IMP, D}, {"nop", IMP, U},
    {"top", ABS, U}, {"eor", ABX, D}, {"lsr", ABX, D}, {"nop", IMP, U},
    // 6x
    {"rts", IMP, D}, {"adc", IZX, D}, {"dop", IMM, U}, {"nop", IMP, U},
    {"stz", ZP, D}, {"adc", ZP, D}, {"ror", ZP, D}, {"nop", IMP, U},
    {"pla", IMP, D}, {"adc", IMM, D}, {"ror", ACC, D}, {"nop", IMP, U},
    {"jmp", IND, D}, {"adc", ABS, D}, {"ror", ABS, D}, {"nop", IMP, U},
    // 7x
    {"bvs", REL, D}, {"adc", IZY, D}, {"adc", IZP, D}, {"nop", IMP, U},
    {"stz", ZPX, D}, {"adc", ZPX, D}, {"ror", ZPX, D}, {"nop", IMP, U},
    {"sei", IMP, D}, {"adc", ABY, D}, {"ply", IMP, D}, {"nop", IMP, U},
    {"jmp", IAX, D}, {"adc", ABX, D}, {"ror", ABX, D}, {"nop", IMP, U},
    // 8x
    {"bra", REL, D}, {"sta", IZX, D}, {"dop", IMM, U}, {"nop", IMP, U},
    {"sty", ZP, D}, {"sta", ZP, D}, {"stx", ZP, D}, {"nop", IMP, U},
    {"dey", IMP, D}, {"bit", IMM, D}, {"txa", IMP, D}, {"nop", IMP, U},
    {"sty", ABS, D}, {"sta", ABS, D}, {"stx", ABS, D}, {"nop", IMP, U},
    // 9x
    {"bcc", REL, D}, {"sta", IZY, D}, {"sta", IZP, D}, {"nop", IMP, U},
    {"sty", ZPX, D}, {"sta", ZPX, D}, {"stx", ZPY, D}, {"nop", IMP, U},
    {"tya", IMP, D}, {"sta", ABY, D}, {"txs", IMP, D}, {"nop", IMP, U},
    {"stz", ABS, D}, {"sta", ABX, D}, {"stz", ABX, D}, {"nop", IMP, U},
    // Ax
    {"ldy", IMM, D}, {"lda", IZX, D}, {"ldx", IMM, D}, {"nop", IMP, U},
    {"ldy", ZP, D}, {"lda", ZP, D}, {"ldx", ZP, D}, {"nop", IMP, U},
    {"tay", IMP, D}, {"lda", IMM, D}, {"tax", IMP, D}, {"nop", IMP, U},
    {"ldy", ABS, D}, {"lda", ABS, D}, {"ldx", ABS, D}, {"nop", IMP, U},
    // Bx
    {"bcs", REL, D}, {"lda", IZY, D}, {"lda", IZP, D}, {"nop", IMP, U},
    {"ldy", ZPX, D}, {"lda", ZPX, D}, {"ldx", ZPY, D}, {"nop", IMP, U},
    {"clv", IMP, D}, {"lda", ABY, D}, {"tsx", IMP, D}, {"nop", IMP, U},
    {"ldy", ABX, D}, {"lda", ABX, D}, {"ldx", ABY, D}, {"nop", IMP, U},
    // Cx
    {"cpy", IMM, D}, {"cmp", IZX, D}, {"dop", IMM, U}, {"nop", IMP, U},
    {"cpy", ZP, D}, {"cmp", ZP, D}, {"dec", ZP, D}, {"nop", IMP, U},
    {"iny", IMP, D}, {"cmp", IMM, D}, {"dex", IMP, D}, {"nop", IMP, U},
    {"cpy", ABS, D}, {"cmp", ABS, D}, {"dec", ABS, D}, {"nop", IMP, U},
    // Dx
    {"bne", REL, D}, {"cmp", IZY, D}, {"cmp", IZP, D}, {"nop", IMP, U},
    {"dop", ZPX, U}, {"cmp", ZPX, D}, {"dec", ZPX, D}, {"nop", IMP, U},
    {"cld", IMP, D}, {"cmp", ABY, D}, {"phx", IMP, D}, {"nop", IMP, U},
    {"top", ABS, U}, {"cmp", ABX, D}, {"dec", ABX, D}, {"nop", IMP, U},
    // Ex
    {"cpx", IMM, D}, {"sbc", IZX, D}, {"dop", IMM, U}, {"nop", IMP, U},
    {"cpx", ZP, D}, {"sbc", ZP, D}, {"inc", ZP, D}, {"nop", IMP, U},
    {"inx", IMP, D}, {"sbc", IMM, D}, {"nop", IMP, D}, {"nop", IMP, U},
    {"cpx", ABS, D}, {"sbc", ABS, D}, {"inc", ABS, D}, {"nop", IMP, U},
    // Fx
    {"beq", REL, D}, {"sbc", IZY, D}, {"sbc", IZP, D}, {"nop", IMP, U},
    {"dop", ZPX, U}, {"sbc", ZPX, D}, {"inc", ZPX, D}, {"nop", IMP, U},
    {"sed", IMP, D}, {"sbc", ABY, D}, {"plx", IMP, D}, {"nop", IMP, U},
    {"top", ABS, U}, {"sbc", ABX, D}, {"inc", ABX, D}, {"nop", IMP, U},
}};

// clang-format on

const InstructionTable& instruction_table(CPU cpu_type) {
  return cpu_type == CPU::_6502 ? instructions6502 : instructions65C02;
}

namespace {

constexpr int MODE_COUNT = 15;  // the modes an entry can have: all but NOTSET
constexpr int TYPE_COUNT = 2;   // DOCUMENTED, UNDOCUMENTED
constexpr int NO_OPCODE = -1;

// What one processor's table holds for one mnemonic; nothing when neither
// type has an entry.
struct MnemonicEntries {
  MnemonicOpcodes ops;
  std::array<bool, TYPE_COUNT> has_type{};
  constexpr bool empty() const { return !has_type[0] && !has_type[1]; }
};
static_assert(MnemonicOpcodes::MODES == MODE_COUNT);

// A mnemonic is three lower-case letters; the index numbers every mnemonic of
// either table by its letters, so finding one is a single array read. It is
// built while compiling: the queries run for every instruction statement,
// and a table made on first use would cost a guard test on each of them.
constexpr int LETTER_KEYS = 26 * 26 * 26;
constexpr int MNEMONIC_ROOM = 128;  // more than the mnemonics of both tables

struct OpcodeIndex {
  std::array<uint8_t, LETTER_KEYS> id{};  // 0: a mnemonic of neither table
  std::array<std::array<MnemonicEntries, 2>, MNEMONIC_ROOM> entries{};  // by id, 6502 / 65C02
};

// The letter key of a text, or -1 when it cannot be a mnemonic.
constexpr int letter_key(std::string_view s) {
  if (s.size() != 3) return -1;
  int key = 0;
  for (char c : s) {
    if (c < 'a' || c > 'z') return -1;
    key = key * 26 + (c - 'a');
  }
  return key;
}

constexpr OpcodeIndex build_index() {
  OpcodeIndex ix{};
  for (auto& per_cpu : ix.entries)
    for (MnemonicEntries& m : per_cpu)
      for (auto& per_mode : m.ops.lowest) per_mode.fill(NO_OPCODE);
  int next_id = 1;  // id 0 stands for "no mnemonic"
  const InstructionTable* tables[2] = {&instructions6502, &instructions65C02};
  for (int t = 0; t < 2; ++t) {
    for (int op = 0; op < 256; ++op) {
      const Instruction& e = (*tables[t])[op];
      int key = letter_key(e.mnemonic);
      if (ix.id[key] == 0) {
        if (next_id == MNEMONIC_ROOM) throw "more mnemonics than the index has room for";
        ix.id[key] = static_cast<uint8_t>(next_id++);
      }
      MnemonicEntries& m = ix.entries[ix.id[key]][t];
      int mi = static_cast<int>(e.mode) - 1, ti = static_cast<int>(e.type) - 1;
      if (m.ops.lowest[mi][ti] == NO_OPCODE) m.ops.lowest[mi][ti] = static_cast<int16_t>(op);
      m.has_type[ti] = true;
    }
  }
  return ix;
}

constexpr OpcodeIndex opcode_index = build_index();

// The entries of a mnemonic in one processor's table; null when it has none.
const MnemonicEntries* find_entries(std::string_view mnemonic, CPU cpu_type) {
  int key = letter_key(mnemonic);
  if (key < 0) return nullptr;
  int id = opcode_index.id[key];
  if (id == 0) return nullptr;
  const MnemonicEntries& m = opcode_index.entries[id][cpu_type == CPU::_6502 ? 0 : 1];
  return m.empty() ? nullptr : &m;
}

// Mode and type as index positions; -1 stands for "any" (NOTSET), -2 for a
// value that no entry can have.
int mode_slot(MODE mode) {
  if (mode == MODE::NOTSET) return -1;
  int i = static_cast<int>(mode) - 1;
  return i >= 0 && i < MODE_COUNT ? i : -2;
}
int type_slot(TYPE type) {
  if (type == TYPE::NOTSET) return -1;
  int i = static_cast<int>(type) - 1;
  return i >= 0 && i < TYPE_COUNT ? i : -2;
}

}  // namespace

std::vector<Instruction> matching_instructions(std::string_view str_lower, CPU cpu_type, MODE mode,
                                               TYPE type) {
  std::vector<Instruction> found;
  const MnemonicEntries* m = find_entries(str_lower, cpu_type);
  if (!m) return found;
  // Nothing on the assembling path asks for the entries themselves: a scan
  // will do.
  for (const Instruction& e : instruction_table(cpu_type)) {
    if (e.mnemonic != str_lower) continue;
    if ((mode == MODE::NOTSET || e.mode == mode) && (type == TYPE::NOTSET || e.type == type))
      found.push_back(e);
  }
  return found;
}

bool has_matching_instruction(std::string_view str_lower, CPU cpu_type, MODE mode, TYPE type) {
  const MnemonicEntries* m = find_entries(str_lower, cpu_type);
  if (!m) return false;
  int mi = mode_slot(mode), ti = type_slot(type);
  if (mi == -2 || ti == -2) return false;
  if (mi == -1) return ti == -1 || m->has_type[ti];
  if (ti == -1) return m->ops.has(mode);
  return m->ops.lowest[mi][ti] != NO_OPCODE;
}

int opcode_of(std::string_view mnemonic, CPU cpu_type, MODE mode, TYPE type) {
  const MnemonicEntries* m = find_entries(mnemonic, cpu_type);
  int mi = mode_slot(mode), ti = type_slot(type);
  // A record equals an entry only in all three fields, so NOTSET never does.
  if (!m || mi < 0 || ti < 0) return NO_OPCODE;
  return m->ops.lowest[mi][ti];
}

const MnemonicOpcodes* mnemonic_opcodes(std::string_view str_lower, CPU cpu_type) {
  const MnemonicEntries* m = find_entries(str_lower, cpu_type);
  return m ? &m->ops : nullptr;
}

bool is_any_mnemonic(std::string_view str_lower) {
  int key = letter_key(str_lower);
  return key >= 0 && opcode_index.id[key] != 0;
}

MODE zp_to_abs(MODE mode) {
  switch (mode) {
    case MODE::ZEROPAGE:
      return MODE::ABSOLUTE;
    case MODE::ZEROPAGE_X:
      return MODE::ABSOLUTE_X;
    case MODE::ZEROPAGE_Y:
      return MODE::ABSOLUTE_Y;
    default:
      return mode;
  }
}

int instruction_length(MODE mode) {
  switch (mode) {
    case MODE::IMPLIED:
    case MODE::ACCUMULATOR:
      return 1;
    case MODE::IMMEDIATE:
    case MODE::ZEROPAGE:
    case MODE::ZEROPAGE_X:
    case MODE::ZEROPAGE_Y:
    case MODE::INDIRECT_ZP:
    case MODE::INDIRECT_ZP_X:
    case MODE::INDIRECT_ZP_Y:
    case MODE::RELATIVE:
      return 2;
    case MODE::ABSOLUTE:
    case MODE::ABSOLUTE_X:
    case MODE::ABSOLUTE_Y:
    case MODE::INDIRECT_ABS:
    case MODE::INDIRECT_ABS_X:
      return 3;
    case MODE::NOTSET:
      break;
  }
  return 0;  // no entry has the mode NOTSET
}

bool is_operand_position_word(std::string_view str_lower) {
  // One set of every word after which an operand may follow: the directive
  // words, the mnemonics of both tables and the unary and binary operator
  // keys (the function names are not among them).
  static const std::unordered_set<std::string_view> words = [] {
    std::unordered_set<std::string_view> w(DIRECTIVE_WORDS.begin(), DIRECTIVE_WORDS.end());
    for (const InstructionTable* t : {&instructions6502, &instructions65C02})
      for (const Instruction& e : *t) w.insert(e.mnemonic);
    for (const Operator& o : operators)
      if (o.has(OP_UNARY | OP_BINARY)) w.insert(o.key);
    return w;
  }();
  return words.count(str_lower) != 0;
}

}  // namespace vorel
