// Addressing-mode recognition: the shape of an instruction operand decides
// its mode. The shapes are tried in a fixed order and the first that applies
// decides; nothing is evaluated here, and the three zero-page modes found are
// provisional (opcode selection may widen them).
#include <string>

#include "expr/expr.h"
#include "frame/state.h"
#include "isa/isa.h"

namespace vorel {

namespace {

// A register name: an identifier whose whole name, lower-cased, is the one
// letter `reg`. Symbols of that name are never consulted.
bool is_register(const Token& t, char reg) {
  if (t.kind != TOKEN::IDENTIFIER) return false;
  const std::string& text = *t.v.name;
  // A name opening with an ASCII character is the register only when that
  // is all of it: lower-casing neither joins nor drops characters. Only a
  // name opening otherwise needs the case map (and most operands are
  // labels, whose lower-case form nothing else asks for).
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x80) return text.size() == 1 && (first | 0x20) == static_cast<unsigned char>(reg);
  const std::string& lower = *name_traits(t.v.name).lower;
  return lower.size() == 1 && lower[0] == reg;
}

// An index at position n: a comma and the register `reg` (the comma is only
// used when a register follows). Inline, as every plain operand asks twice.
inline bool is_index(TokenView tokens, int n, char reg) {
  return tokens[n].kind == TOKEN::COMMA && is_register(tokens[n + 1], reg);
}

// The mode after the expression when nothing but an index may follow it:
// e ",x" or e ",y".
OperandShape plain_or_indexed(const RpnList* rpn, int n, TokenView tokens) {
  if (is_index(tokens, n, 'x')) return {MODE::ZEROPAGE_X, rpn, {}, n + 2};
  if (is_index(tokens, n, 'y')) return {MODE::ZEROPAGE_Y, rpn, {}, n + 2};
  return {MODE::ZEROPAGE, rpn, {}, n};
}

// Operands that open with "(": (e,x), or (e) and whatever follows it up to
// a comma, optionally ",y". NOTSET when the "(" fits neither.
OperandShape parenthesised(std::string_view str_lower_mnem, TokenView tokens, Name fname,
                           int line_nr) {
  CPU cpu = frame_state.cpu_type;
  // Inside the "(" the bracket that closes it closes nothing, so the
  // conversion gives up exactly when the "(" closes before any comma.
  ScratchRpnStep inner = shunting_yard_in_place(tokens.sub(1), fname, line_nr, false);
  if (inner.rpn) {
    // (e,x): the expression stopped at a comma inside the "(".
    int n = inner.step;
    if (is_index(tokens, n + 1, 'x') && tokens[n + 3].kind == TOKEN::RIGHT_PAREN) {
      MODE mode = str_lower_mnem == "jmp" && cpu == CPU::_65C02 ? MODE::INDIRECT_ABS_X
                                                                : MODE::INDIRECT_ZP_X;
      return {mode, inner.rpn, {}, n + 4};
    }
    return {};
  }
  // (e) ...: the whole operand up to a comma or the statement end is one
  // expression, so "(base+1)*2" is read whole.
  ScratchRpnStep whole = shunting_yard_in_place(tokens, fname, line_nr, true);
  int n = whole.step;
  if (is_index(tokens, n, 'y')) return {MODE::INDIRECT_ZP_Y, whole.rpn, {}, n + 2};
  // The 6502 has no (zp) mode: there it is the indirect jump's form.
  MODE mode = cpu == CPU::_6502 || str_lower_mnem == "jmp" ? MODE::INDIRECT_ABS : MODE::INDIRECT_ZP;
  return {mode, whole.rpn, {}, n};
}

}  // namespace

OperandShape operand_shape(const Token& mnem, std::string_view str_lower_mnem,
                           const MnemonicOpcodes* ops, TokenView tokens, Name fname, int line_nr) {
  const Token& first = tokens[0];

  // "#" e: immediate, whatever the mnemonic (a branch included).
  if (first.kind == TOKEN::HASH) {
    ScratchRpnStep imm = shunting_yard_in_place(tokens.sub(1), fname, line_nr);
    return {MODE::IMMEDIATE, imm.rpn, {}, imm.step + 1};
  }
  // "a" as the first token is the accumulator for every mnemonic.
  if (is_register(first, 'a')) return {MODE::ACCUMULATOR, nullptr, {}, 1};
  // No operand: implied where the mnemonic has that form, else accumulator.
  if (is_eoi(first.kind)) {
    bool implied = ops && ops->has(MODE::IMPLIED);
    return {implied ? MODE::IMPLIED : MODE::ACCUMULATOR, nullptr, {}, 0};
  }
  // Branches: a run of "-" or "+" names an anonymous label; otherwise the
  // operand is an expression whose brackets only group.
  if (ops && ops->has(MODE::RELATIVE)) {
    auto [run, count] = get_anon_label(tokens);
    if (count != 0) return {MODE::RELATIVE, nullptr, literal_to_rpn(Value(std::move(run))), count};
    ScratchRpnStep target = shunting_yard_in_place(tokens, fname, line_nr, true);
    return {MODE::RELATIVE, target.rpn, {}, target.step};
  }
  // "(": the indirect forms.
  if (first.kind == TOKEN::LEFT_PAREN) {
    OperandShape shape = parenthesised(str_lower_mnem, tokens, fname, line_nr);
    if (shape.mode == MODE::NOTSET)
      error("unable to determine addressing mode for instruction '" + *mnem.v.name + "'", fname,
            line_nr);
    return shape;
  }
  // Anything else: a plain operand, possibly indexed.
  ScratchRpnStep plain = shunting_yard_in_place(tokens, fname, line_nr, true);
  return plain_or_indexed(plain.rpn, plain.step, tokens);
}

OperandForm determine_addressing_mode(const Token& mnem, std::string_view str_lower_mnem,
                                      TokenView tokens, Name fname, int line_nr) {
  const MnemonicOpcodes* ops = mnemonic_opcodes(str_lower_mnem, frame_state.cpu_type);
  OperandShape shape = operand_shape(mnem, str_lower_mnem, ops, tokens, fname, line_nr);
  RpnList rpn = shape.converted ? RpnList(*shape.converted) : std::move(shape.own);
  return {shape.mode, std::move(rpn), shape.step};
}

}  // namespace vorel
