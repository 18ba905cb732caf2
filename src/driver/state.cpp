// The one assembler state: every layer's part in one object, and its reset.
#include "frame/state.h"
#include "driver/driver.h"
#include "expr/expr.h"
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
  // From the top layer down: a part refers to the names, scopes, expressions
  // and values of the parts below it (the last run's results to all of
  // them), so it goes before them, and the frame's pools of names and values
  // go last.
  state.driver.reset();
  state.passes.reset();
  state.parser.reset();
  state.records.reset();
  state.output.reset();
  state.expr.reset();
  state.symbols.reset();
  state.tokeniser.reset();
  state.frame.reset();
}

}  // namespace vorel
