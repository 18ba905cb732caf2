// The linear code: labels, instructions and data bytes of the whole program
// in address order, the common input of the listing, the sourcemap and the
// optimisation report.
#include <algorithm>

#include "frame/state.h"
#include "output/output.h"
#include "symbols/symbols.h"

namespace vorel {

LinearCode create_linear_code(std::span<const CodeUnit> code) {
  LinearCode lc;
  const auto& labels_at_pc = labels_by_pc();
  lc.records.reserve(labels_at_pc.size() + code.size());

  // Label records first, so that the stable sort leaves each one before the
  // code at its own address. The map's order does not matter: every address
  // has one key.
  for (const auto& [pc, entries] : labels_at_pc) {
    if (entries.empty()) continue;
    LinearRecord r;
    r.pc = pc;
    r.fname = entries.front().fname;
    r.kind = LinearKind::LABELS;
    r.val = static_cast<uint32_t>(lc.label_names.size());
    r.count = static_cast<uint32_t>(entries.size());
    for (const LabelAtPC& e : entries) lc.label_names.push_back(e.name);
    lc.records.push_back(r);
  }

  // The code walk: a unit's operand bytes follow from its own processor's
  // table, whatever processor is in force at the end of the run.
  for (const CodeUnit& u : code) {
    LinearRecord r;
    r.fname = unit_fname(u);
    r.line_nr = u.line_nr;
    r.opcode = u.byte;
    if (is_data(u)) {
      r.pc = data_address(u);
      r.kind = LinearKind::DATA;
    } else {
      r.pc = u.pc;
      r.column = u.column;
      r.kind = LinearKind::INSTRUCTION;
      r.cpu_type = u.cpu_type;
      r.val = operand_value(u);
    }
    lc.records.push_back(r);
  }

  std::stable_sort(lc.records.begin(), lc.records.end(),
                   [](const LinearRecord& a, const LinearRecord& b) {
                     return linear_code_sort_key(a) < linear_code_sort_key(b);
                   });
  return lc;
}

}  // namespace vorel
