// The pass-1 driver over one source file: loads it, hands each line to the
// statement parser (again for every loop iteration), collects one entry of
// command lines per parse, and checks that the file closed what it opened.
#include <algorithm>
#include <new>

#include "frame/state.h"
#include "parser/parser.h"
#include "passes/pass1_parts.h"
#include "passes/passes.h"

namespace vorel {

namespace {

// The first line of the file that an open loop can still return to: that of
// its outermost open `for`, else the line the parse goes on with. A file's
// loops are the top of the loop stack, the outermost of them first.
size_t first_line_needed(const SourceLines& lines, size_t next) {
  for (const ForInfo& loop : parser_state.for_stack)
    if (loop.file_id == &lines) return std::min(next, static_cast<size_t>(loop.line_i));
  return next;
}

}  // namespace

CommandLines pass1(const std::string& input_file, ScopeId dir, int inc_depth) {
  SourceLines tokenised_lines = load_source_file(input_file);
  const Name fname = tokenised_lines.fname;

  // What the file must leave as it found it.
  const ScopeId org_dir = dir;
  const std::vector<IfInfo> org_if_stack = parser_state.if_stack;
  // A file can close only loops of its own (see parse_next) and changes no
  // other, so the depth of the loop stack tells whether it left one open,
  // without a copy of the outer loops' values for every nested file.
  const size_t org_for_depth = parser_state.for_stack.size();

  CommandLines command_lines;
  command_lines.reserve(tokenised_lines.size());
  size_t i = 0;
  int t = 0;
  // A shortage is reported at the line under way; one while the file is
  // loaded, at the line that includes it.
  try {
    while (i < tokenised_lines.size()) {
      poll_interrupt();
      ParseResult r =
          parse_to_commands(&pass1, tokenised_lines, static_cast<int>(i), t, dir, inc_depth);
      dir = r.dir;
      command_lines.add(fname, r.line_nr, r.commands);
      if (r.next_i == -1) {
        ++i;
        t = 0;
      } else if (r.rest_counted) {
        // The rest of the `for` line finds nothing: its entry, and on after it.
        i = static_cast<size_t>(r.next_i);
        command_lines.add(fname, r.rest_line_nr, {});
        ++i;
        t = 0;
      } else {
        i = static_cast<size_t>(r.next_i);
        t = r.next_t;
      }
      // A line is never read again once parsed, unless a loop returns to it.
      if (tokenised_lines.can_release_before(i))
        tokenised_lines.release_before(first_line_needed(tokenised_lines, i));
    }
  } catch (const std::bad_alloc&) {
    note_shortage_at(fname, i < tokenised_lines.size() ? tokenised_lines.line_nr(i) : 0);
    throw;
  }

  if (parser_state.for_stack.size() != org_for_depth)
    error("missing next(s) at end of file", fname);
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
