// The instruction set's interface: the opcode tables of both processors with
// their queries, addressing-mode recognition, opcode selection with the
// program-counter advance (pass 1), and the text forms of an assembled
// instruction for the listing and the debug dumps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// ---- Opcode tables -----------------------------------------------------------

struct Instruction {
  std::string_view mnemonic;
  MODE mode;
  TYPE type;
  bool operator==(const Instruction&) const = default;
};
using InstructionTable = std::array<Instruction, 256>;
extern const InstructionTable instructions6502;
extern const InstructionTable instructions65C02;
const InstructionTable& instruction_table(CPU cpu_type);

// The entries of the table of `cpu_type` with the mnemonic `str_lower` and,
// unless NOTSET, the mode and the type given; lowest opcode first.
std::vector<Instruction> matching_instructions(std::string_view str_lower, CPU cpu_type,
                                               MODE mode = MODE::NOTSET, TYPE type = TYPE::NOTSET);
// Whether there is such an entry, answered from the index without building
// the sequence.
bool has_matching_instruction(std::string_view str_lower, CPU cpu_type, MODE mode = MODE::NOTSET,
                              TYPE type = TYPE::NOTSET);
// Lowest opcode whose entry equals (mnemonic, mode, type); -1 when none.
int opcode_of(std::string_view mnemonic, CPU cpu_type, MODE mode, TYPE type);

// The lowest opcode of each mode and type of one mnemonic in one processor's
// table. An instruction statement looks its mnemonic up once and asks every
// later question of its modes here, each an array read.
struct MnemonicOpcodes {
  static constexpr int MODES = 15;  // every mode but NOTSET
  // By MODE - 1, then TYPE - 1; -1 where the table has no such entry.
  std::array<std::array<int16_t, 2>, MODES> lowest;

  // Whether the mnemonic has `mode` (never NOTSET) in either type.
  bool has(MODE mode) const {
    const auto& per_type = lowest[static_cast<size_t>(mode) - 1];
    return per_type[0] >= 0 || per_type[1] >= 0;
  }
  // The opcode of `mode`: a documented entry before an undocumented one;
  // -1 when there is neither.
  int opcode(MODE mode) const {
    const auto& per_type = lowest[static_cast<size_t>(mode) - 1];
    return per_type[0] >= 0 ? per_type[0] : per_type[1];
  }
};
// The opcodes of `str_lower` in the table of `cpu_type`; null when it has no
// entry there.
const MnemonicOpcodes* mnemonic_opcodes(std::string_view str_lower, CPU cpu_type);
// A mnemonic of either processor.
bool is_any_mnemonic(std::string_view str_lower);
MODE zp_to_abs(MODE mode);
// Length in bytes of an instruction in this mode (opcode included).
int instruction_length(MODE mode);
// Directive words, mnemonics of both processors and unary/binary operator
// keys: the previous-token words after which the tokeniser sees an operand
// (it reaches this through its TokeniserContext).
bool is_operand_position_word(std::string_view str_lower);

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

// determine_addressing_mode's answer with the expression where it was made:
// `converted` points at the conversion's own list (see
// shunting_yard_in_place), valid until the next conversion; the forms that
// convert nothing hold theirs in `own` (empty, or an anonymous label's run).
// For the statement parser, which looks the list up in the pool or copies it
// once where it stays.
struct OperandShape {
  MODE mode = MODE::NOTSET;
  const RpnList* converted = nullptr;
  RpnList own;
  int step = 0;
  const RpnList& rpn() const { return converted ? *converted : own; }
};
// `ops` is mnemonic_opcodes of the mnemonic for the processor in force,
// looked up once by the caller for this and choose_instruction.
OperandShape operand_shape(const Token& mnem, std::string_view str_lower_mnem,
                           const MnemonicOpcodes* ops, TokenView tokens, Name fname, int line_nr);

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
  // The pass-1 value when the integer walk found it, as its 16-bit word
  // (`val` is then none): the common case costs no big integer.
  std::optional<uint16_t> word;
};
// `ops` is mnemonic_opcodes of `str_lower_mnem` for the processor in force.
InstructionChoice choose_instruction(const Token& mnem, std::string_view str_lower_mnem,
                                     const MnemonicOpcodes* ops, MODE mode, RpnView rpn,
                                     ScopeId dir, Name fname, int line_nr, bool force_absmode);

// ---- Text forms --------------------------------------------------------------

// The listing text of one assembled instruction: mnemonic and operand in
// source notation, with the label recorded at the operand address or branch
// destination where the label maps hold one. `val` is the operand as the
// linear code holds it (0, the operand byte, or the 16-bit operand); `pc` is
// the physical address of the opcode byte.
std::string instruction_to_string(int opcode, int64_t val, int64_t pc, CPU cpu_type);

// The compact debug text of one instruction, with the operand given as its
// expression (followed by the scope it is evaluated in) ...
std::string old_instruction_to_string(int opcode, RpnView val, ScopeId dir, CPU cpu_type,
                                      int column, bool include_opcode = true);
// ... or as a number in decimal (no scope text follows).
std::string old_instruction_to_string(int opcode, int64_t val, ScopeId dir, CPU cpu_type,
                                      int column, bool include_opcode = true);

}  // namespace vorel
