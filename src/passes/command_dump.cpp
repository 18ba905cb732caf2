// The debug dump of one file's command lines: a numbered line per entry with
// its records, and the source lines without entry as bare numbers.
#include <cstdio>

#include "isa/isa.h"
#include "passes/pass1_parts.h"

namespace vorel {

namespace {

std::string line_number(int n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04d: ", n);
  return buffer;
}

// A scope change: "{ " into a longer path than the last one shown, else "} ".
void show_level(ScopeId dir, uint32_t& depth) {
  const uint32_t n = scope_length(dir);
  print_message(n > depth ? "{ " : "} ", stdout, "");
  depth = n;
}

}  // namespace

void commands_pretty_print(const CommandLines& command_lines) {
  if (command_lines.empty()) {
    print_message("<empty file>\n", stdout);
    return;
  }
  const Name first = command_lines.front().fname;
  print_message("Source file: " + (first ? *first : std::string()) + "\n", stdout);
  int line_nr = 1;
  uint32_t depth = 1;
  for (const LineCommands entry : command_lines) {
    for (; line_nr < entry.line_nr; ++line_nr) print_message(line_number(line_nr), stdout);
    print_message(line_number(line_nr), stdout, "");
    bool show_colon = false;
    for (const Command& cmd : entry.commands) {
      if (cmd.kind() == CMD_TYPE::DIR_LEVEL) {
        // A record that stands for two scope changes shows both.
        const DirLevelCmd& c = *command_shape<DirLevelCmd>(cmd);
        if (c.from_parent) show_level(nametable_level_up(c.dir), depth);
        show_level(c.dir, depth);
        show_colon = false;
        continue;
      }
      if (show_colon) print_message(": ", stdout, "");
      if (cmd.kind() == CMD_TYPE::DIRECTIVE) {
        print_message(std::string(directive_word(cmd)) + " ", stdout, "");
      } else {
        const auto& c = *command_shape<InstructionCmd>(cmd);
        print_message(
            old_instruction_to_string(c.opcode, *c.rpn, c.eval_scope, c.cpu_type, c.column) + " ",
            stdout, "");
      }
      show_colon = true;
    }
    print_message("", stdout);
    ++line_nr;
  }
}

}  // namespace vorel
