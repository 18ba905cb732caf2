// Helpers of the report tests: linear-code records made by hand, and the
// text that a writer puts into a stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "frame/frame.h"
#include "output/output.h"

namespace vorel::test {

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
