// Instruction assembly in pass 2: the operand evaluated again, checked
// against pass 1 and encoded after the opcode that pass 1 chose.
#include <array>

#include "frame/state.h"
#include "isa/isa.h"
#include "passes/pass2_internal.h"
#include "symbols/symbols.h"

namespace vorel::pass2_detail {

// What pass 2 reads of an opcode for every instruction: its mode, its
// operand bytes, and whether an absolute operand below 256 could have taken
// the mnemonic's zero-page form (documented or not) on the processor: a
// zero-page mode that widens to the opcode's own mode. Worked out once for
// every opcode of both tables.
struct OpcodeFacts {
  MODE mode = MODE::IMPLIED;
  uint8_t operand_bytes = 0;
  bool zeropage_hint = false;
};
static const OpcodeFacts& opcode_facts(CPU cpu, int opcode) {
  using FactsTable = std::array<std::array<OpcodeFacts, 256>, 2>;
  static const FactsTable table = [] {
    FactsTable t{};
    for (CPU c : {CPU::_6502, CPU::_65C02}) {
      const InstructionTable& instructions = instruction_table(c);
      for (int op = 0; op < 256; ++op) {
        OpcodeFacts& facts = t[c == CPU::_6502 ? 0 : 1][op];
        facts.mode = instructions[op].mode;
        facts.operand_bytes = static_cast<uint8_t>(instruction_length(facts.mode) - 1);
        for (MODE zp : {MODE::ZEROPAGE, MODE::ZEROPAGE_X, MODE::ZEROPAGE_Y})
          if (zp_to_abs(zp) == facts.mode &&
              has_matching_instruction(instructions[op].mnemonic, c, zp))
            facts.zeropage_hint = true;
      }
    }
    return t;
  }();
  return table[cpu == CPU::_6502 ? 0 : 1][opcode];
}

// The mnemonic, for the messages.
static std::string mnemonic_of(const InstructionCmd& c) {
  return std::string(instruction_table(c.cpu_type)[c.opcode].mnemonic);
}

// The operand of an evaluation that was no 64-bit integer, with its checks,
// reduced to 16 bits, two's complement for a negative value. Out of line, as
// are the messages below: the common instruction needs none of their
// strings, and no stack frame of their size.
[[gnu::noinline]] static int64_t general_operand(const InstructionCmd& c, MODE mode,
                                                 const LineContext& ctx) {
  const std::string mnemonic = mnemonic_of(c);
  EvalResult val = evaluate_rest(c.rpn, c.eval_scope, ctx);
  if (is_unresolved(val))
    error("unable to evaluate expression in instruction '" + mnemonic + "': unresolved symbol(s)",
          ctx.fname, ctx.line_nr);
  // A text names an anonymous label, found from the branch's own address.
  if (is_text(val)) {
    if (mode != MODE::RELATIVE)
      error("strings are not allowed in an instruction", ctx.fname, ctx.line_nr);
    val = mpz_class(static_cast<long>(
        find_anon_label(std::get<std::string>(val), c.eval_scope, ctx.fname, ctx.line_nr)));
  }
  mpz_class reduced = is_int(val)
                          ? std::move(std::get<mpz_class>(val))
                          : integer_part(val, "value in instruction '" + mnemonic + "'", ctx);
  mpz_fdiv_r_2exp(reduced.get_mpz_t(), reduced.get_mpz_t(), 16);
  return reduced.get_si();
}

[[noreturn, gnu::noinline]] static void operand_changed(const InstructionCmd& c,
                                                        const LineContext& ctx) {
  error("value in instruction '" + mnemonic_of(c) + "' has changed between passes", ctx.fname,
        ctx.line_nr);
}

[[gnu::noinline]] static void warn_zeropage(const InstructionCmd& c, const LineContext& ctx) {
  warning("instruction '" + mnemonic_of(c) +
              "' can be assembled 1 byte shorter in zeropage addressing mode",
          ctx.fname, ctx.line_nr);
}

[[noreturn, gnu::noinline]] static void branch_out_of_range(int64_t by, const LineContext& ctx) {
  error("branch out of range by " + std::to_string(by) + " bytes", ctx.fname, ctx.line_nr);
}

void assemble_instruction(const InstructionCmd& c, const LineContext& ctx) {
  const OpcodeFacts& facts = opcode_facts(c.cpu_type, c.opcode);
  const MODE mode = facts.mode;

  // A 64-bit integer, the common case, is reduced without GMP.
  const std::optional<int64_t> small = evaluate_small(c.rpn, c.eval_scope);
  const int64_t value = small ? (*small & 0xffff) : general_operand(c, mode, ctx);

  if (c.pass1_val && !(c.pass1_val.is_word() && c.pass1_val.word() == value))
    operand_changed(c, ctx);

  if (!c.force_absmode && value < 256 && facts.zeropage_hint) warn_zeropage(c, ctx);

  // The opcode.
  guard_test(frame_state.PC, ctx.fname, ctx.line_nr);
  ctx.code.push_back(make_instruction_unit(frame_state.PC, static_cast<uint8_t>(c.opcode),
                                           c.cpu_type, ctx.fname, ctx.line_nr, c.column));
  const size_t unit = ctx.code.size() - 1;
  advance_counters(1, ctx);

  const int operand_bytes = facts.operand_bytes;
  if (operand_bytes == 0) return;

  if (operand_bytes == 2) {
    guard_test(frame_state.PC, ctx.fname, ctx.line_nr);
    guard_test(frame_state.PC + 1, ctx.fname, ctx.line_nr);
    ctx.code[unit].operand[0] = static_cast<uint8_t>(value & 0xff);
    ctx.code[unit].operand[1] = static_cast<uint8_t>(value >> 8);
    advance_counters(2, ctx);
    return;
  }

  int64_t byte = value & 0xff;
  if (mode == MODE::RELATIVE) {
    // Measured in the logical address space from the next instruction;
    // nothing wraps around the 64 KB.
    int64_t delta = value - (frame_state.LPC + 1);
    if (delta < -128) branch_out_of_range(-delta - 128, ctx);
    if (delta > 127) branch_out_of_range(delta - 127, ctx);
    byte = delta < 0 ? delta + 256 : delta;
  }
  guard_test(frame_state.PC, ctx.fname, ctx.line_nr);
  ctx.code[unit].operand[0] = static_cast<uint8_t>(byte);
  advance_counters(1, ctx);
}

}  // namespace vorel::pass2_detail
