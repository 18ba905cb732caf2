// The pass-1 driver over one source file: loads it, hands each line to the
// statement parser (again for every loop iteration), collects one entry of
// command lines per parse, and checks that the file closed what it opened.
#include "frame/state.h"
#include "parser/parser.h"
#include "passes/pass1_parts.h"
#include "passes/passes.h"

namespace vorel {

CommandLines pass1(const std::string& input_file, ScopeId dir, int inc_depth) {
  std::vector<TokenisedLine> tokenised_lines = load_source_file(input_file);
  const Name fname = intern(input_file);

  // What the file must leave as it found it.
  const ScopeId org_dir = dir;
  const std::vector<IfInfo> org_if_stack = parser_state.if_stack;
  const std::vector<ForInfo> org_for_stack = parser_state.for_stack;

  CommandLines command_lines;
  command_lines.reserve(tokenised_lines.size());
  size_t i = 0;
  int t = 0;
  while (i < tokenised_lines.size()) {
    poll_interrupt();
    const Name line_fname = tokenised_lines[i].fname;
    const int line_nr = tokenised_lines[i].line_nr;
    ParseResult r =
        parse_to_commands(&pass1, tokenised_lines, static_cast<int>(i), t, dir, inc_depth);
    dir = r.dir;
    command_lines.add(line_fname, line_nr, r.commands);
    if (r.next_i == -1) {
      ++i;
      t = 0;
    } else {
      i = static_cast<size_t>(r.next_i);
      t = r.next_t;
    }
  }

  if (parser_state.for_stack != org_for_stack) error("missing next(s) at end of file", fname);
  if (dir != org_dir) error("unmatched curly braces {} at end of file", fname);
  if (parser_state.if_stack != org_if_stack) error("missing endif(s) at end of file", fname);
  if (!parser_state.in_macro_def.empty()) error("missing endmacro at end of file", fname);

  if constexpr (SHOW_DEBUG_INFO) {
    print_message("#################### COMMANDS ####################\n", stdout);
    commands_pretty_print(command_lines);
    print_message("", stdout);
  }
  return command_lines;
}

}  // namespace vorel
