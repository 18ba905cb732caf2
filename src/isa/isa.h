// The instruction set's interface: addressing-mode recognition, opcode
// selection with the program-counter advance (pass 1), and the text forms of
// an assembled instruction for the listing and the debug dumps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// ---- Pass 1: operands and opcodes ------------------------------------------

// The shape of an operand: its provisional mode (never one of the three
// absolute modes), the operand expression (empty for the accumulator and
// statement-end forms) and the number of operand tokens it occupies.
struct OperandForm {
  MODE mode = MODE::NOTSET;
  RpnList rpn;
  int step = 0;
};

// Classifies the operand at the start of `tokens` (the tokens after the
// mnemonic, or after its "!"). Reads `cpu_type`; evaluates nothing. Ends the
// run with "unable to determine addressing mode for instruction '…'" for an
// operand that opens "(" but fits no parenthesised form, and with the
// conversion's own messages for a malformed expression.
OperandForm determine_addressing_mode(const Token& mnem, std::string_view str_lower_mnem,
                                      TokenView tokens, Name fname, int line_nr);

// What pass 1 records of one instruction statement.
//   opcode  position of the selected entry in the table of `cpu_type`
//   rpn     the operand expression as recognised (never partly substituted)
//   val     pass-1 value: a 16-bit integer or a text for an operand in a
//           zero-page mode that could be evaluated; empty otherwise
//   step    operand tokens used, counted from the first of `tokens`
struct ParsedInstruction {
  int opcode = 0;
  RpnList rpn;
  std::optional<Value> val;
  int step = 0;
};

// Parses one instruction statement: `mnem` is the mnemonic's identifier
// token, `tokens` the tokens after it (after the "!" when `force_absmode`),
// up to the end of the line; `dir` is the scope the operand is evaluated in.
// Advances PC and, through set_LPC, LPC by the instruction's length. Ends the
// run with "no such combination of addressing mode and instruction '…'" when
// the mnemonic lacks the final mode.
ParsedInstruction parse_instruction(const Token& mnem, TokenView tokens, ScopeId dir, Name fname,
                                    int line_nr, bool force_absmode);

// The part of parse_instruction after the operand's shape is known: `mode`
// and `rpn` as determine_addressing_mode gave them for `mnem`, whose
// lower-case name is `str_lower_mnem`. Evaluates the operand of a zero-page
// mode, picks the opcode and advances the counters; the opcode and the
// pass-1 value are as parse_instruction's.
struct InstructionChoice {
  int opcode = 0;
  std::optional<Value> val;
};
InstructionChoice choose_instruction(const Token& mnem, std::string_view str_lower_mnem, MODE mode,
                                     const RpnList& rpn, ScopeId dir, Name fname, int line_nr,
                                     bool force_absmode);

// ---- Text forms --------------------------------------------------------------

// The listing text of one assembled instruction: mnemonic and operand in
// source notation, with the label recorded at the operand address or branch
// destination where the label maps hold one. `val` is the operand as the
// linear code holds it (0, the operand byte, or the 16-bit operand); `pc` is
// the physical address of the opcode byte.
std::string instruction_to_string(int opcode, int64_t val, int64_t pc, CPU cpu_type);

// The compact debug text of one instruction, with the operand given as its
// expression (followed by the scope it is evaluated in) ...
std::string old_instruction_to_string(int opcode, const RpnList& val, ScopeId dir, CPU cpu_type,
                                      int column, bool include_opcode = true);
// ... or as a number in decimal (no scope text follows).
std::string old_instruction_to_string(int opcode, int64_t val, ScopeId dir, CPU cpu_type,
                                      int column, bool include_opcode = true);

}  // namespace vorel
