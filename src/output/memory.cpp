// The code list's units and the memory image built from them.
#include <algorithm>
#include <array>
#include <memory>

#include "frame/state.h"
#include "isa/isa.h"
#include "output/output.h"

namespace vorel {

uint32_t add_unit_file(Name fname) {
  OutputState& s = output_state;
  const auto [it, added] =
      s.unit_file_index.try_emplace(fname, static_cast<uint32_t>(s.unit_files.size()));
  if (added) s.unit_files.push_back(fname);
  s.last_unit_name = fname;
  s.last_unit_file = it->second;
  return it->second;
}

Name unit_fname(const CodeUnit& u) { return output_state.unit_files[u.file]; }

int operand_count(const CodeUnit& u) {
  return instruction_length(instruction_table(u.cpu_type)[u.byte].mode) - 1;
}

uint32_t operand_value(const CodeUnit& u) {
  const int n = operand_count(u);
  return n == 2 ? u.operand[0] + 256u * u.operand[1] : n == 1 ? u.operand[0] : 0;
}

// Kept out of line: guard_test runs for every byte that pass 2 emits.
[[noreturn, gnu::noinline]] void guard_hit(int64_t address, Name fname, int line_nr) {
  error("guard at &" + hex(address, 4) + " hit", fname, line_nr);
}

// The one image buffer, allocated on first use and reused by every build:
// pass 2 builds an image per save and copyblock, and it may do so deep
// inside nested includes, so the 64 KB never live on the stack.
static uint8_t* image_buffer() {
  std::unique_ptr<uint8_t[]>& buffer = output_state.image;
  if (!buffer) buffer.reset(new uint8_t[MEMORY_SIZE]);
  return buffer.get();
}

// Places one byte; the first failing test in list order ends the run. The
// taken cells are told by their own bits, so that a build needs no marker
// value in every cell and a walk that wants only the tests (`cells` null)
// touches no image at all.
template <bool Build>
static inline void place(uint8_t* cells, int64_t address, uint8_t value, const CodeUnit& u) {
  if (address > MEMORY_SIZE - 1) error("PC out of bounds (>&ffff)", unit_fname(u), u.line_nr);
  std::bitset<MEMORY_SIZE>& taken = output_state.image_taken;
  const size_t cell = static_cast<size_t>(address);
  if (taken[cell]) error("overwriting code/data at &" + hex(address, 4), unit_fname(u), u.line_nr);
  taken[cell] = true;
  if constexpr (Build) cells[address] = value;
}

// The operand bytes of each opcode of both processors, worked out on the
// first unit of that opcode: a program has thousands of instructions and few
// opcodes, and the count needs two lookups in the tables of the processor.
class OperandCounts {
 public:
  OperandCounts() { counts_.fill(-1); }
  int of(const CodeUnit& u) {
    int8_t& n = counts_[(u.cpu_type == CPU::_6502 ? 0 : 256) + u.byte];
    if (n < 0) n = static_cast<int8_t>(operand_count(u));
    return n;
  }

 private:
  std::array<int8_t, 512> counts_;
};

// Places every byte of `code` in list order, into `cells` when building,
// and adds them to the counts of `image`.
template <bool Build>
static MemoryImage place_code(std::span<const CodeUnit> code, uint8_t* cells, MemoryImage image) {
  OperandCounts operand_counts;
  int64_t total_bytes = 0;
  int64_t data_bytes = 0;
  for (const CodeUnit& u : code) {
    if (is_data(u)) {
      place<Build>(cells, data_address(u), u.byte, u);
      ++data_bytes;
      continue;
    }
    place<Build>(cells, u.pc, u.byte, u);
    const int n = operand_counts.of(u);
    for (int k = 0; k < n; ++k) place<Build>(cells, int64_t{u.pc} + 1 + k, u.operand[k], u);
    total_bytes += 1 + n;
  }
  image.memmap = cells;
  image.total_bytes += total_bytes + data_bytes;
  image.data_bytes += data_bytes;
  return image;
}

void number_code_list(CodeList& code) { code.number = ++output_state.code_lists; }

// A walk over the code list numbered `list`, building the image or not.
static MemoryImage walk(std::span<const CodeUnit> code, uint32_t list, bool build) {
  OutputState& s = output_state;
  OutputState::LastWalk& last = s.last_walk;
  // Units are only ever appended to a list, but a clear removes and moves
  // them; an image is taken up only on the canvas it was laid on.
  const bool resume = list != 0 && last.list == list && last.clears == s.clears &&
                      last.units <= code.size() && (!build || last.canvas == s.canvas_value);
  uint8_t* cells = build ? image_buffer() : nullptr;
  MemoryImage image;
  size_t from = 0;
  if (resume) {
    from = last.units;
    image.total_bytes = last.total_bytes;
    image.data_bytes = last.data_bytes;
  } else {
    s.image_taken.reset();
    // Unwritten cells hold the canvas value: nothing that placing does can
    // change it, so it is laid down first and the placed bytes cover it.
    if (cells) std::fill(cells, cells + MEMORY_SIZE, static_cast<uint8_t>(s.canvas_value));
  }
  // A walk that fails leaves nothing to take up.
  last.list = 0;
  image = build ? place_code<true>(code.subspan(from), cells, image)
                : place_code<false>(code.subspan(from), cells, image);
  last = {list,
          s.clears,
          code.size(),
          image.total_bytes,
          image.data_bytes,
          build ? s.canvas_value : -1};
  return image;
}

MemoryImage code_to_memory_map(std::span<const CodeUnit> code) { return walk(code, 0, true); }

MemoryImage check_memory_map(std::span<const CodeUnit> code) { return walk(code, 0, false); }

MemoryImage list_to_memory_map(std::span<const CodeUnit> code, uint32_t list) {
  return walk(code, list, true);
}

MemoryImage check_list_memory_map(std::span<const CodeUnit> code, uint32_t list) {
  return walk(code, list, false);
}

}  // namespace vorel
