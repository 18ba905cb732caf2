// Helpers of the output tests: code units and linear-code records made by
// hand, a fixture with two source files, and the text that a writer puts into
// a stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "frame/state.h"
#include "output/output.h"

namespace vorel::test {

// An instruction unit with its operand bytes, low byte first.
inline CodeUnit instruction_unit(int64_t pc, uint8_t opcode, CPU cpu,
                                 std::initializer_list<uint8_t> operand, Name fname, int line,
                                 int column) {
  CodeUnit u = make_instruction_unit(pc, opcode, cpu, fname, line, column);
  int k = 0;
  for (uint8_t x : operand) u.operand[k++] = x;
  return u;
}

// A fresh state in pass 2 with two source files, `a` and `b`, interned.
class TwoFiles : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    frame_state.current_pass = 2;
    a = intern("a.asm");
    b = intern("b.asm");
  }
  Name a = nullptr, b = nullptr;
};

// Appends a label record at `pc` with `names`, the first defined in `fname`.
inline void add_labels(LinearCode& code, int64_t pc, Name fname,
                       std::initializer_list<const char*> names) {
  LinearRecord r;
  r.pc = pc;
  r.fname = fname;
  r.kind = LinearKind::LABELS;
  r.val = static_cast<uint32_t>(code.label_names.size());
  r.count = static_cast<uint32_t>(names.size());
  for (const char* n : names) code.label_names.push_back(intern(n));
  code.records.push_back(r);
}

// What `write` puts into a stream, as text.
inline std::string written(const std::function<void(std::FILE*)>& write) {
  char* buf = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buf, &size);
  write(f);
  std::fclose(f);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

}  // namespace vorel::test
