// The compact debug text of an instruction, as the dumps of the command
// lines and of the code list show it.
#include <string>

#include "isa/isa.h"

namespace vorel {

namespace {

// The opcode prefix and head, then the operand in the mode's shape.
std::string debug_text(int opcode, const std::string& operand, const std::string& scope,
                       CPU cpu_type, int column, bool include_opcode) {
  const Instruction& entry = instruction_table(cpu_type)[static_cast<uint8_t>(opcode)];
  std::string text;
  if (include_opcode) {
    text += "(";
    if (entry.type == TYPE::UNDOCUMENTED) text += "*";
    text += hex(static_cast<long long>(opcode), 2) + ")";
  }
  text += std::to_string(column) + ":";
  text += entry.mnemonic;
  // A zero-page mode is marked on the mnemonic; the operand then takes the
  // shape of its absolute twin.
  if (zp_to_abs(entry.mode) != entry.mode) text += ".z";
  switch (entry.mode) {
    case MODE::IMPLIED:
      return text + " " + scope;
    case MODE::IMMEDIATE:
      return text + " #" + operand + scope;
    case MODE::RELATIVE:
    case MODE::ABSOLUTE:
    case MODE::ZEROPAGE:
      return text + " " + operand + scope;
    case MODE::INDIRECT_ZP:
    case MODE::INDIRECT_ABS:
      return text + " ( " + operand + ") " + scope;
    case MODE::INDIRECT_ZP_X:
    case MODE::INDIRECT_ABS_X:
      return text + " ( " + operand + ",x ) " + scope;
    case MODE::INDIRECT_ZP_Y:
      return text + " ( " + operand + ") ,y " + scope;
    case MODE::ABSOLUTE_X:
    case MODE::ZEROPAGE_X:
      return text + " " + operand + ",x " + scope;
    case MODE::ABSOLUTE_Y:
    case MODE::ZEROPAGE_Y:
      return text + " " + operand + ",y " + scope;
    default:
      return text + " a " + scope;
  }
}

}  // namespace

std::string old_instruction_to_string(int opcode, RpnView val, ScopeId dir, CPU cpu_type,
                                      int column, bool include_opcode) {
  return debug_text(opcode, rpn_to_string(RpnList(val.begin(), val.end())),
                    "(eval scope=" + scope_to_string(dir) + ")", cpu_type, column, include_opcode);
}

std::string old_instruction_to_string(int opcode, int64_t val, ScopeId dir, CPU cpu_type,
                                      int column, bool include_opcode) {
  return debug_text(opcode, std::to_string(val) + " ", "", cpu_type, column, include_opcode);
}

}  // namespace vorel
