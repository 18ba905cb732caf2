// Range clearing of a code list: the bytes of [start, end) leave the list so
// that the range can be assembled again without an overlap.
#include "output/output.h"

namespace vorel {

// Appends the bytes of a straddling instruction that lie outside the range,
// in address order, as data units of the instruction's own line.
static void keep_outside_bytes(const CodeUnit& u, int len, int64_t start, int64_t end,
                               std::vector<CodeUnit>& newdata) {
  for (int k = 0; k < len; ++k) {
    int64_t a = int64_t{u.pc} + k;
    if (a >= start && a < end) continue;  // inside: dropped without a guard test
    guard_test(a, unit_fname(u), u.line_nr);
    uint8_t byte = k == 0 ? u.byte : u.operand[k - 1];
    newdata.push_back(make_data_unit(a, byte, unit_fname(u), u.line_nr));
  }
}

size_t clear_mem_block_split(CodeUnits& blk, size_t split, int64_t start, int64_t end) {
  // Units move and leave: no walk of the memory image is taken up past this.
  ++output_state.clears;
  std::vector<CodeUnit> new_first, new_second;
  const size_t n = blk.size();
  size_t w = 0, w_split = 0;
  // One compaction pass: kept units slide down over the removed ones.
  for (size_t r = 0; r < n; ++r) {
    if (r == split) w_split = w;
    const CodeUnit u = blk[r];
    if (is_data(u)) {
      int64_t a = data_address(u);
      if (a >= start && a < end) continue;
      blk[w++] = u;
      continue;
    }
    const int len = 1 + operand_count(u);
    if (u.pc + len <= start || u.pc >= end) {
      blk[w++] = u;
      continue;
    }
    // Removed; an instruction that reaches out of the range leaves its
    // outside bytes behind.
    if (u.pc < start || u.pc + len > end)
      keep_outside_bytes(u, len, start, end, r < split ? new_first : new_second);
  }
  if (split >= n) w_split = w;
  blk.resize(w);
  // Each part's new data units follow that part's kept units.
  blk.insert(blk.begin() + static_cast<std::ptrdiff_t>(w_split), new_first.begin(),
             new_first.end());
  blk.insert(blk.end(), new_second.begin(), new_second.end());
  return w_split + new_first.size();
}

void clear_mem_block(CodeUnits& blk, int64_t start, int64_t end) {
  clear_mem_block_split(blk, blk.size(), start, end);
}

}  // namespace vorel
