// The passes' interface: pass 1 over a source file and its includes, and
// pass 2 over the command lines that pass 1 made.
#pragma once

#include <string>
#include <vector>

#include "frame/frame.h"
#include "symbols/symbols.h"

namespace vorel {

struct LineCommands;  // parser/parser.h
struct CodeList;      // output/output.h

// Reads, tokenises and parses `input_file` (a normalised path) starting in
// scope `dir` at include depth `inc_depth`.
std::vector<LineCommands> pass1(const std::string& input_file, ScopeId dir, int inc_depth);

}  // namespace vorel
