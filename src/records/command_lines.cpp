// The command lines' joining of scope changes, and the command lines of the
// program's files compiled once for every user of them.
#include "records/command_lines.h"

#include "symbols/symbols.h"

namespace vorel {

namespace command_lines_detail {

bool enters_child(const Command& a, const Command& b) {
  if (a.kind() != CMD_TYPE::DIR_LEVEL || b.kind() != CMD_TYPE::DIR_LEVEL) return false;
  const DirLevelCmd& first = *command_shape<DirLevelCmd>(a);
  const DirLevelCmd& second = *command_shape<DirLevelCmd>(b);
  return !first.from_parent && !second.from_parent && nametable_level_up(second.dir) == first.dir;
}

size_t stored_count(CommandSpan records) {
  size_t count = records.size();
  for (size_t k = 0; k + 1 < records.size(); ++k)
    if (enters_child(records[k], records[k + 1])) --count, ++k;
  return count;
}

}  // namespace command_lines_detail

template class BasicCommandLines<CommandLineSizes>;

}  // namespace vorel
