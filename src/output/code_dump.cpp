// The debug dump of a code list: one line per instruction or data byte, for
// inspecting what pass 2 emitted.
#include "isa/isa.h"
#include "output/output.h"

namespace vorel {

namespace {

void put(std::string_view piece) { print_message(piece, stdout, ""); }
void put_line(std::string_view piece) { print_message(piece, stdout); }

// An operand byte and its blank, or three blanks where the mode has none.
std::string operand_field(int k, int count, const CodeUnit& u) {
  return k < count ? hex(u.operand[k], 2) + " " : "   ";
}

// A branch shows its destination: the address after the two-byte branch
// plus the offset byte read as signed. Measured from the logical address,
// it can fall outside memory: a sign counts toward the four characters.
std::string branch_text(const CodeUnit& u, std::string_view mnemonic) {
  const int64_t val = u.operand[0];
  const int64_t dest = val <= 127 ? u.pc + 2 + val : u.pc + 2 - (256 - val);
  return std::string(mnemonic) + " $" + hex(dest, dest < 0 ? 3 : 4);
}

void dump_instruction(const CodeUnit& u) {
  const Instruction& entry = instruction_table(u.cpu_type)[u.byte];
  const int count = operand_count(u);
  const std::string instr = entry.mode == MODE::RELATIVE
                                ? branch_text(u, entry.mnemonic)
                                : old_instruction_to_string(u.byte, operand_value(u), ROOT_SCOPE,
                                                            u.cpu_type, u.column, false);
  put(hex(u.pc, 4) + ": ");
  put(entry.type == TYPE::UNDOCUMENTED ? "*" : " ");
  put(hex(u.byte, 2) + " ");
  put(operand_field(0, count, u));
  put(operand_field(1, count, u));
  put_line(instr);
}

}  // namespace

void assemble_pretty_print(std::span<const CodeUnit> code) {
  for (const CodeUnit& u : code) {
    if (is_data(u))
      put_line(hex(data_address(u), 4) + ":  " + hex(u.byte, 2));
    else
      dump_instruction(u);
  }
}

}  // namespace vorel
