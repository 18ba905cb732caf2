// The statement parser's interface: the pass-1 statement parser with
// conditional assembly and macro expansion. The records it leaves for pass 2
// are declared in records/records.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "frame/frame.h"
#include "records/records.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// ---------------------------------------------------------------------------
// The pass-1 statement parser.

// The pass-1 driver of one source file (normalised path, scope of its first
// line, include depth), which `include` calls for the included file.
using Pass1Func = CommandLines (*)(const std::string& input_file, ScopeId dir, int inc_depth);

struct ParseResult {
  // The parse's records, in the statement loop's list for its include depth:
  // valid until the next parse at that depth, which reuses the list.
  CommandSpan commands;
  ScopeId dir = ROOT_SCOPE;  // the scope current where the parse stopped
  int next_i = -1;           // -1: the line was parsed to its end; else the line of the `for`
  int next_t = 0;            // after a looping `next`: token index where the `for` ended
  int line_nr = 0;           // the line number of the line parsed
  // After a looping `next` whose `for` ends its line: the parse of the rest
  // of that line, which finds nothing, is counted already (see
  // parse_to_commands), so pass 1 only adds its entry, with the line number
  // `rest_line_nr`, and goes on after it.
  bool rest_counted = false;
  int rest_line_nr = 0;
};

// Parses line `current_i` of `tokenised_lines` (a file's lines that have
// tokens) from token index `i` (0 for a whole line; after a looping `next`,
// the `next_t` it returned: the token that ended the `for` statement) in
// scope `dir`, statement by statement, up to the end of the line or a `next`
// that loops. Messages name the line's file and number. A macro call is
// replaced within the stored line by its expansion, so a later parse of the
// line sees the expansion. `inc_depth` is the include depth of the file.
ParseResult parse_to_commands(Pass1Func pass1_func, SourceLines& tokenised_lines, int current_i,
                              int i, ScopeId dir, int inc_depth);

// ---------------------------------------------------------------------------
// Conditional assembly and macro expansion (used by the statement loop).

struct IfResult {
  std::optional<Command> cmd;  // an `if` or `elif` whose condition was evaluated
  int step = 0;                // tokens consumed; 0 when the first is no conditional word
};

// Acts on `if`, `elif`, `else` or `endif` (any case) at the start of
// `tokens` according to if_env and if_stack; any other first token gives
// (none, 0) at once and changes nothing.
IfResult handle_if(TokenView tokens, ScopeId dir, Name fname, int line_nr);

struct MacroExpansion {
  std::vector<Token> tokens;  // "{", the parameter bindings, the body, "}"
  int step = 0;               // tokens of the call, the macro name included
};

// Expands the call of the macro named by the identifier at the start of
// `tokens` (the macro must exist). The arguments are copied, not evaluated.
MacroExpansion expand_macro(TokenView tokens, Name fname, int line_nr);

// One open conditional block.
struct IfInfo {
  BLK_TYPE kind;
  ENV_TYPE saved_env;  // the if_env in force before the block's `if`
  bool branch_taken;
  bool operator==(const IfInfo&) const = default;
};

// What a file's open loops keep of their body (parser/line_templates.h).
struct ConversionCache;

// One open for loop. Its end and step count toward the bound on values held
// while it is open.
struct ForInfo {
  int line_i;   // index of the line holding the `for` in its file's lines
  int token_t;  // position in that line of the token that ends the `for`
  Name for_var;
  Value for_end;
  Value for_step;
  const void* file_id;     // identity of the file whose lines `line_i` indexes
  int64_t iterations = 1;  // iterations begun so far
  // Where the body's conversions are kept (none: nothing is kept).
  std::shared_ptr<ConversionCache> conversions = nullptr;
  // The end and step again when both are integers of 64 bits, so that an
  // iteration whose value is one too advances without big integers (they
  // repeat for_end and for_step).
  bool small = false;
  int64_t small_end = 0;
  int64_t small_step = 0;
  // Whether the `for` line ends with the `for` statement, as found while
  // the file's lines had `rest_rewrites` rewrites (any rewrite asks again).
  uint64_t rest_rewrites = UINT64_MAX;
  bool rest_empty = false;
  int line_nr = 0;  // the line number of the `for` line
};

// The working buffers of one parse of a line (see WorkingLine in
// parser_internal.h): the tokens of a line that macro calls change and the
// expansions open in it.
struct LineBuffers {
  std::vector<Token> tokens;
  std::vector<size_t> open;
};

// The parser's part of the assembler state: the open conditionals and loops
// and the macro being defined.
struct ParserState {
  std::vector<IfInfo> if_stack;
  ENV_TYPE if_env = ENV_TYPE::TRUE_BLOCK;
  std::vector<ForInfo> for_stack;
  // Run-wide counts behind the bounds on the work of pass 1: the iterations
  // begun by all loops, and the command-line entries, records and stored
  // expansion tokens made so far.
  int64_t loop_iterations = 0;
  int64_t stored_records = 0;
  std::string in_macro_def;
  // The statement loop's record lists, one per include depth, kept from
  // parse to parse (see parse_to_commands).
  std::array<std::vector<Command>, MAX_INCLUDE + 1> scratch;
  // The working lines' buffers, one per include depth like `scratch`, and
  // the converted arguments of the macro call under way.
  std::array<LineBuffers, MAX_INCLUDE + 1> line_buffers;
  std::vector<RpnList> macro_args;
  // Test hook: the statements of this directive leave their mark out of a
  // line template, as those of a kind that forgot it would (none: every
  // kind marks as it should; see parser/line_templates.h).
  std::optional<Directive> unmarked_directive;

  // Back to the state of a new run. The record lists stay: each parse
  // empties the one it takes, and their room serves the next run.
  void reset() {
    ParserState fresh;
    fresh.scratch.swap(scratch);
    *this = std::move(fresh);
  }
};
extern ParserState& parser_state;

}  // namespace vorel
