// The optimisation report: one walk over the linear code in address order,
// hinting at peephole improvements. It only reports; it changes nothing.
#include <string>

#include "output/output.h"

namespace vorel {

namespace {

// Opcodes the rules name; each is the same instruction and mode on the
// 6502 and the 65C02, so the processor of a record is never consulted.
enum Opcode : uint8_t {
  PHP = 0x08,
  JSR = 0x20,  // absolute
  PLP = 0x28,
  PHA = 0x48,
  JMP = 0x4c,  // absolute only; the indirect forms are not examined
  RTS = 0x60,
  PLA = 0x68,
  TXA = 0x8a,
  TYA = 0x98,
  TXS = 0x9a,
  TAY = 0xa8,
  TAX = 0xaa,
  TSX = 0xba,
  CPY_IMM = 0xc0,
  CMP_IMM = 0xc9,
  CPX_IMM = 0xe0,
};

// Two instructions at consecutive addresses that one instruction could
// replace, or that may undo each other.
struct PairRule {
  uint8_t first;
  uint8_t second;
  int64_t first_length;
  const char* message;
};

constexpr PairRule PAIR_RULES[] = {
    {JSR, RTS, 3, "possible optimisation: replace jsr+rts with jmp"},
    {PHA, PLA, 1, "possible optimisation: pha+pla redundant?"},
    {PHP, PLP, 1, "possible optimisation: php+plp redundant?"},
    {TAX, TXA, 1, "possible optimisation: tax+txa redundant?"},
    {TXA, TAX, 1, "possible optimisation: txa+tax redundant?"},
    {TAY, TYA, 1, "possible optimisation: tay+tya redundant?"},
    {TYA, TAY, 1, "possible optimisation: tya+tay redundant?"},
    {TSX, TXS, 1, "possible optimisation: tsx+txs redundant?"},
    {TXS, TSX, 1, "possible optimisation: txs+tsx redundant?"},
};

// The instruction before the current one in address order. The starting
// values equal no opcode and no address, so the first instruction never
// completes a pair.
struct Previous {
  int opcode = -999;
  int64_t pc = -999;
  int32_t line_nr = -999;
};

// A pair rule's hint names the second instruction's file and the first
// instruction's line.
void test_pairs(const LinearRecord& r, const Previous& prev) {
  for (const PairRule& rule : PAIR_RULES)
    if (prev.opcode == rule.first && r.opcode == rule.second && prev.pc == r.pc - rule.first_length)
      info_msg(rule.message, r.fname, prev.line_nr);
}

// An absolute jmp whose target a two-byte branch at its address could reach.
void test_jump(const LinearRecord& r) {
  if (r.opcode != JMP) return;
  const int64_t distance = static_cast<int64_t>(r.val) - (r.pc + 2);
  if (distance < -128 || distance > 127) return;
  info_msg("possible optimisation: replace jmp with bxx (distance to target is " +
               std::to_string(distance) + " bytes)",
           r.fname, r.line_nr);
}

// An immediate compare with 0 or &80, which the flags of the instruction
// before may already give.
void test_compare(const LinearRecord& r) {
  const char* mnemonic = r.opcode == CMP_IMM   ? "cmp"
                         : r.opcode == CPX_IMM ? "cpx"
                         : r.opcode == CPY_IMM ? "cpy"
                                               : nullptr;
  if (mnemonic == nullptr || (r.val != 0 && r.val != 0x80)) return;
  info_msg(std::string("possible optimisation: ") + mnemonic + " #&" +
               hex(static_cast<long long>(r.val), 2) + " really necessary?",
           r.fname, r.line_nr);
}

}  // namespace

void write_optimisations(const LinearCode& code) {
  Previous prev;
  for (const LinearRecord& r : code.records) {
    // Labels and data take part in no rule and leave the previous
    // instruction as it was; data between a pair breaks it by address.
    if (r.kind != LinearKind::INSTRUCTION) continue;
    // Every rule names a different current opcode: one hint at most.
    test_pairs(r, prev);
    test_jump(r);
    test_compare(r);
    prev = {r.opcode, r.pc, r.line_nr};
  }
}

}  // namespace vorel
