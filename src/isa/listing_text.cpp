// The listing text of an assembled instruction: mnemonic and operand in
// source notation, a label name in place of the number where one is recorded
// at the address, and the physical address where that label was assembled
// elsewhere.
#include <string>

#include "frame/state.h"
#include "isa/isa.h"
#include "symbols/symbols.h"

namespace vorel {

namespace {

// Hexadecimal in a field of at least `width` characters, the sign counted:
// -16 in four is "-010". Wider values keep all their digits.
std::string hex_field(int64_t value, int width) {
  return hex(static_cast<long long>(value), value < 0 ? width - 1 : width);
}

// A label found for an operand: the logical-address key it was found under
// and how far below the operand that key lies.
struct OperandLabel {
  const std::vector<LabelAtLPC>* labels = nullptr;
  int64_t key = 0;
  int offset = 0;
};

// Looks up the operand address, and for plain operands also the one or two
// addresses below it, so "table+1" can name a label one byte below.
OperandLabel find_operand_label(int64_t val, int max_offset) {
  for (int offset = 0; offset <= max_offset && val - offset >= 0; ++offset) {
    const auto& labels_at_lpc = labels_by_lpc();
    auto it = labels_at_lpc.find(val - offset);
    if (it != labels_at_lpc.end()) return {&it->second, val - offset, offset};
  }
  return {};
}

// Builds the text of an operand-address form: `before` + the hex operand +
// `after` without a label; otherwise `before` + name + `after`, the offset,
// " ; " + the hex operand and the tail.
std::string operand_text(std::string_view mnemonic, std::string_view before, std::string_view after,
                         const std::string& val_hexstr, int64_t val, int max_offset) {
  OperandLabel found = find_operand_label(val, max_offset);
  std::string text(mnemonic);
  text += before;
  text += found.labels ? *found.labels->back().name : val_hexstr;
  text += after;
  if (!found.labels) return text;
  if (found.offset > 0) text += "+" + std::to_string(found.offset);
  text += " ; ";
  text += val_hexstr;
  // The name is the label defined last at that address, the tail the
  // physical address of the one defined first there.
  int64_t first_pc = found.labels->front().pc;
  if (first_pc != found.key) text += ", but assembled at &" + hex_field(first_pc + found.offset, 4);
  return text;
}

}  // namespace

std::string instruction_to_string(int opcode, int64_t val, int64_t pc, CPU cpu_type) {
  const Instruction& entry = instruction_table(cpu_type)[static_cast<uint8_t>(opcode)];
  std::string_view mnemonic = entry.mnemonic;
  MODE mode = entry.mode;
  // The three-byte modes show their operand with four digits even below 256.
  const bool word_operand = instruction_length(mode) == 3;
  std::string val_hexstr = "&" + hex_field(val, val < 256 && !word_operand ? 2 : 4);

  switch (mode) {
    case MODE::IMPLIED:
      return std::string(mnemonic);
    case MODE::IMMEDIATE:
      return std::string(mnemonic) + " #" + val_hexstr + " ; " + std::to_string(val);
    case MODE::RELATIVE: {
      // The displacement byte counts from the address after the branch;
      // 128..255 count backward.
      int64_t dest = val <= 127 ? pc + 2 + val : pc + 2 - (256 - val);
      std::string dest_hex = "&" + hex_field(dest, 4);
      const auto& labels_at_pc = labels_by_pc();
      auto it = labels_at_pc.find(dest);
      if (it == labels_at_pc.end()) return std::string(mnemonic) + " " + dest_hex;
      return std::string(mnemonic) + " " + *it->second.back().name + " ; " + dest_hex;
    }
    case MODE::ABSOLUTE:
    case MODE::ZEROPAGE:
      return operand_text(mnemonic, " ", "", val_hexstr, val, 2);
    case MODE::INDIRECT_ZP:
    case MODE::INDIRECT_ABS:
      return operand_text(mnemonic, " (", ")", val_hexstr, val, 0);
    case MODE::INDIRECT_ZP_X:
    case MODE::INDIRECT_ABS_X:
      return operand_text(mnemonic, " (", ",x)", val_hexstr, val, 0);
    case MODE::INDIRECT_ZP_Y:
      return operand_text(mnemonic, " (", "),y", val_hexstr, val, 0);
    case MODE::ABSOLUTE_X:
    case MODE::ZEROPAGE_X:
      return operand_text(mnemonic, " ", ",x", val_hexstr, val, 0);
    case MODE::ABSOLUTE_Y:
    case MODE::ZEROPAGE_Y:
      return operand_text(mnemonic, " ", ",y", val_hexstr, val, 0);
    default:
      return std::string(mnemonic) + " a";
  }
}

}  // namespace vorel
