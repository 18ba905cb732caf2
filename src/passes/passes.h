// The passes' interface: pass 1 over a source file and its includes, and
// pass 2 over the command lines that pass 1 made.
#pragma once

#include <span>
#include <string>

#include "frame/frame.h"
#include "records/records.h"
#include "symbols/symbols.h"

namespace vorel {

struct CodeList;  // output/output.h

// Reads, tokenises and parses `input_file` (a normalised path) starting in
// scope `dir` at include depth `inc_depth`.
CommandLines pass1(const std::string& input_file, ScopeId dir, int inc_depth);

// Pass 2 over the command lines of one file, starting in scope `dir`: the
// file's code, and that of every file it includes, in emission order.
CodeList pass2(const CommandLines& command_lines, ScopeId dir);
using Pass2Func = CodeList (*)(const CommandLines& command_lines, ScopeId dir);

// Executes the records of one command-line entry in pass 2, appending the
// entry's units to `code` in place: the units already in `code` are the code
// of the earlier entries of this run, which only a `clear` changes. Returns
// the scope current after the last record. `include` runs `pass2_func`.
ScopeId assemble_commands(Pass2Func pass2_func, std::span<const Command> commands, ScopeId dir,
                          Name fname, int line_nr, CodeList& code);

// The passes' part of the assembler state.
struct PassesState {
  bool save_found = false;  // some `save` was assembled

  // Back to the state of a new run.
  void reset() { *this = PassesState{}; }
};
extern PassesState& passes_state;

}  // namespace vorel
