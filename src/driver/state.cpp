// The one assembler state: every layer's part in one object, and its reset.
#include <ctime>

#include "driver/driver.h"
#include "expr/expr.h"
#include "frame/state.h"
#include "isa/isa.h"
#include "output/output.h"
#include "parser/parser.h"
#include "passes/passes.h"
#include "records/records.h"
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
  RecordsState records;
  ParserState parser;
  PassesState passes;
  DriverState driver;

  // The tokeniser learns the words of the tables above it here, where every
  // layer is in view; they are fixed for the process, so reset_state keeps
  // them.
  AssemblerState() { tokeniser.context = {is_operand_position_word, token_is_function}; }
};

// Never destroyed (see frame_state). A static object, so that the
// references below are bound before it is made: the frame's part is made
// first, and the parts after it already take bulk memory through it.
union StateHolder {
  AssemblerState made;
  StateHolder() : made() {}
  ~StateHolder() {}
};
StateHolder holder;
AssemblerState& state = holder.made;

}  // namespace

FrameState& frame_state = state.frame;
TokeniserState& tokeniser_state = state.tokeniser;
SymbolsState& symbols_state = state.symbols;
ExprState& expr_state = state.expr;
OutputState& output_state = state.output;
RecordsState& records_state = state.records;
ParserState& parser_state = state.parser;
PassesState& passes_state = state.passes;
DriverState& driver_state = state.driver;

void reset_state() {
  // The last run's results go first: they refer to the names and scopes
  // cleared below.
  driver_state = DriverState{};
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
  // Seeded from the system at its first draw, unless `randomize` comes first.
  expr_state.random.gen.reset();
  output_state.guard_addresses.reset();
  passes_state.save_found = false;
  tokeniser_state.anon_label_counter = 0;
  symbols_state.labels.clear();
  symbols_state.labels_indexed = 0;
  symbols_state.all_labels_pc.clear();
  symbols_state.all_labels_lpc.clear();
  frame_state.verbose_output = false;
  output_state.canvas_value = 0;
  output_state.unit_files.clear();
  output_state.unit_file_index.clear();
  output_state.last_unit_name = nullptr;
  output_state.last_unit_file = 0;
  output_state.code_lists = 0;
  output_state.clears = 0;
  output_state.last_walk = {};
  frame_state.cpu_type = CPU::_6502;
  symbols_state.global_constants.clear();
  symbols_state.global_constants_set.clear();
  frame_state.show_optimisations = false;
  frame_state.warn_state = 1;
  frame_state.prev_warn_state = frame_state.warn_state;
  tokeniser_state.source_files.clear();
  tokeniser_state.source_files_set.clear();
  tokeniser_state.source_ids.clear();
  symbols_state.scopes.clear();
  symbols_state.rpn_pool.clear();
  records_state.boxes.clear();
  frame_state.name_index.clear();
  frame_state.name_pool.clear();
  frame_state.value_pool.clear();
  frame_state.held_value_bytes = 0;
  // A fresh run starts at a line's start, with no failed write and no
  // signal noted.
  frame_state.stdout_line_open = false;
  frame_state.stderr_line_open = false;
  frame_state.stdout_error = 0;
  frame_state.stdout_held = false;
  frame_state.ending_signal = 0;
  pending_signal = 0;
  termination_signal = 0;
}

}  // namespace vorel
