// Instruction parsing in pass 1: the zero-page or absolute choice from the
// operand's pass-1 value, opcode selection for the processor in force, and
// the program-counter advance that reserves the instruction's bytes.
#include <string>

#include "expr/expr.h"
#include "frame/state.h"
#include "isa/isa.h"

namespace vorel {

namespace {

// The three modes that zp_to_abs widens, tested without a call: this runs
// for every instruction.
bool is_zeropage_mode(MODE mode) {
  return mode == MODE::ZEROPAGE || mode == MODE::ZEROPAGE_X || mode == MODE::ZEROPAGE_Y;
}

// The integer form of a numeric operand reduced to 16 bits: a double is
// truncated toward zero, then the low 16 bits are kept in two's complement
// (-1 gives 65535). A double without an integer form ends the run.
// The value is taken over, not copied: this runs for every zero-page operand.
mpz_class operand_word(EvalResult&& v, const std::string& mnem_text, Name fname, int line_nr) {
  mpz_class n;
  if (is_float(v)) {
    std::optional<mpz_class> part = finite_integer_part(std::get<double>(v));
    if (!part)
      error("value in instruction '" + mnem_text + "' is infinite or not a number", fname, line_nr);
    n = std::move(*part);
  } else {
    n = std::move(std::get<mpz_class>(v));
  }
  mpz_fdiv_r_2exp(n.get_mpz_t(), n.get_mpz_t(), 16);
  return n;
}

// An operand still unresolved in pass 1 takes the absolute form, except the
// three stores whose indexed form has no absolute twin to fall back on.
bool keeps_zeropage_when_unresolved(std::string_view str_lower_mnem, MODE mode) {
  return (str_lower_mnem == "stx" && mode == MODE::ZEROPAGE_Y) ||
         (str_lower_mnem == "sax" && mode == MODE::ZEROPAGE_Y) ||
         (str_lower_mnem == "sty" && mode == MODE::ZEROPAGE_X);
}

// The mode for a zero-page-form operand whose word is known: the absolute
// form when it is forced, the word is above 255, or the mnemonic has no
// such zero-page mode.
MODE sized_mode(MODE mode, bool above_255, bool force_absmode, const MnemonicOpcodes* ops) {
  return force_absmode || above_255 || !ops || !ops->has(mode) ? zp_to_abs(mode) : mode;
}

// The zero-page choice for an operand the 64-bit walk declines (a double,
// a large integer, a text, an unresolved symbol): the general evaluation,
// with all its checks and messages. Returns the mode, sets `val`.
MODE general_zeropage_choice(RpnView rpn, ScopeId dir, const std::string& mnem_text,
                             std::string_view str_lower_mnem, const MnemonicOpcodes* ops, MODE mode,
                             bool force_absmode, std::optional<Value>& val, Name fname,
                             int line_nr) {
  EvalResult v = evaluate_general(rpn, dir, fname, line_nr);
  // An integer beyond the double range is reported at the statement.
  if (isnumber(v, fname, line_nr)) {
    mpz_class word = operand_word(std::move(v), mnem_text, fname, line_nr);
    mode = sized_mode(mode, word > 255, force_absmode, ops);
    val = Value(std::move(word));
  } else if (is_unresolved(v)) {
    if (!keeps_zeropage_when_unresolved(str_lower_mnem, mode)) mode = zp_to_abs(mode);
  } else {
    // A text keeps the mode; pass 2 rejects it.
    val = to_value(std::move(v));
  }
  return mode;
}

}  // namespace

InstructionChoice choose_instruction(const Token& mnem, std::string_view str_lower_mnem,
                                     const MnemonicOpcodes* ops, MODE mode, RpnView rpn,
                                     ScopeId dir, Name fname, int line_nr, bool force_absmode) {
  const std::string& mnem_text = *mnem.v.name;
  InstructionChoice result;

  // Zero page or absolute: only an operand written in a zero-page mode is
  // evaluated now; its value decides the size once and for both passes.
  if (is_zeropage_mode(mode)) {
    // A 64-bit integer, the common case, is reduced without GMP or an
    // EvalResult; the low 16 bits of two's complement are the floor modulo.
    const std::optional<int64_t> small = rpn.empty() ? std::nullopt : evaluate_int64(rpn, dir);
    if (small) {
      const int64_t word = *small & 0xffff;
      mode = sized_mode(mode, word > 255, force_absmode, ops);
      result.word = static_cast<uint16_t>(word);
    } else {
      mode = general_zeropage_choice(rpn, dir, mnem_text, str_lower_mnem, ops, mode, force_absmode,
                                     result.val, fname, line_nr);
    }
  }

  // Opcode: a documented entry before an undocumented one, lowest first.
  int opcode = ops && mode != MODE::NOTSET ? ops->opcode(mode) : -1;
  if (opcode < 0)
    error("no such combination of addressing mode and instruction '" + mnem_text + "'", fname,
          line_nr);
  result.opcode = opcode;

  // Reserve the instruction's bytes; PC gets no range check here.
  int length = instruction_length(mode);
  frame_state.PC += length;
  set_LPC(frame_state.LPC + length, fname, line_nr);
  return result;
}

ParsedInstruction parse_instruction(const Token& mnem, TokenView tokens, ScopeId dir, Name fname,
                                    int line_nr, bool force_absmode) {
  const std::string& str_lower_mnem = *name_traits(mnem.v.name).lower;
  // Every question about the mnemonic's modes is answered from one lookup.
  const MnemonicOpcodes* ops = mnemonic_opcodes(str_lower_mnem, frame_state.cpu_type);
  OperandShape shape = operand_shape(mnem, str_lower_mnem, ops, tokens, fname, line_nr);
  RpnList rpn = shape.converted ? RpnList(*shape.converted) : std::move(shape.own);
  InstructionChoice choice = choose_instruction(mnem, str_lower_mnem, ops, shape.mode, rpn, dir,
                                                fname, line_nr, force_absmode);
  if (choice.word) choice.val = Value(mpz_class(static_cast<long>(*choice.word)));
  return ParsedInstruction{choice.opcode, std::move(rpn), std::move(choice.val), shape.step};
}

}  // namespace vorel
