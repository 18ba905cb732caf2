// The one assembler state: every layer's part in one object, and its reset.
#include <ctime>

#include "expr/expr.h"
#include "frame/state.h"
#include "output/output.h"
#include "parser/parser.h"
#include "passes/passes.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

struct AssemblerState {
  FrameState frame;
  TokeniserState tokeniser;
  SymbolsState symbols;
  ExprState expr;
  OutputState output;
  ParserState parser;
  PassesState passes;
};

// Never destroyed (see frame_state).
AssemblerState& state = *new AssemblerState;

}  // namespace

FrameState& frame_state = state.frame;
TokeniserState& tokeniser_state = state.tokeniser;
SymbolsState& symbols_state = state.symbols;
ExprState& expr_state = state.expr;
OutputState& output_state = state.output;
ParserState& parser_state = state.parser;
PassesState& passes_state = state.passes;

void reset_state() {
  symbols_state.nametable.clear();
  symbols_state.nametable_next_level.assign(MAX_SCOPE + 10, 0);
  parser_state.if_stack.clear();
  parser_state.if_env = ENV_TYPE::TRUE_BLOCK;
  parser_state.for_stack.clear();
  parser_state.loop_iterations = 0;
  parser_state.stored_records = 0;
  parser_state.in_macro_def.clear();
  for (LineBuffers& buffers : parser_state.line_buffers) buffers = LineBuffers{};
  parser_state.macro_args.clear();
  tokeniser_state.early_macro_defs.clear();
  frame_state.current_pass = 1;
  frame_state.PC = 0;
  frame_state.LPC = 0;
  frame_state.datetime_asmstart = std::time(nullptr);
  expr_state.random.seed_from_system();
  output_state.guard_addresses.reset();
  passes_state.save_found = false;
  tokeniser_state.anon_label_counter = 0;
  symbols_state.all_labels_pc.clear();
  symbols_state.all_labels_lpc.clear();
  frame_state.verbose_output = false;
  output_state.canvas_value = 0;
  frame_state.cpu_type = CPU::_6502;
  symbols_state.global_constants.clear();
  symbols_state.global_constants_set.clear();
  frame_state.show_optimisations = false;
  frame_state.warn_state = 1;
  frame_state.prev_warn_state = frame_state.warn_state;
  tokeniser_state.source_files.clear();
  tokeniser_state.source_files_set.clear();
  symbols_state.scopes.clear();
  symbols_state.rpn_pool.clear();
  frame_state.name_index.clear();
  frame_state.name_pool.clear();
  frame_state.value_pool.clear();
  interrupt_pending = 0;
}

}  // namespace vorel
