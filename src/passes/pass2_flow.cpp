// include, incbin, if, elif and for in pass 2: pass 1 did the structural
// work, so these check the values again, run the included file's records and
// emit the recorded bytes.
#include "frame/state.h"
#include "passes/pass2_internal.h"

namespace vorel::pass2_detail {

void assemble_include(const IncludeCmd& c, LineContext& ctx) {
  EvalResult name = evaluate(c.rpn, c.eval_scope, ctx);
  if (!path_form_matches(name, c.inc_path))
    error("filename for 'include' directive has changed between passes", ctx.fname, ctx.line_nr);
  if (!c.inc_commands) return;
  // The nested run has a code list of its own, which takes the place of the
  // statement among this line's units.
  CodeList inc_code = ctx.pass2_func(*c.inc_commands, ctx.dir);
  ctx.code.insert(ctx.code.end(), inc_code.units.begin(), inc_code.units.end());
}

void assemble_incbin(const IncbinCmd& c, const LineContext& ctx) {
  EvalResult name = evaluate(c.rpn, c.eval_scope, ctx);
  if (!path_form_matches(name, c.binfile))
    error("filename for 'incbin' directive has changed between passes", ctx.fname, ctx.line_nr);
  EvalResult start = evaluate(c.rpn_incbin_start, c.eval_scope, ctx);
  if (!integer_form_matches(start, c.val_incbin_start, "start offset for 'incbin' directive", ctx))
    error("start offset for 'incbin' directive has changed between passes", ctx.fname, ctx.line_nr);
  EvalResult length = evaluate(c.rpn_incbin_length, c.eval_scope, ctx);
  if (!integer_form_matches(length, c.val_incbin_length, "length value for 'incbin' directive",
                            ctx))
    error("length value for 'incbin' directive has changed between passes", ctx.fname, ctx.line_nr);
  // The bytes that pass 1 read; the file is not opened again.
  if (!c.data) return;
  for (uint8_t byte : *c.data) emit_data_byte(byte, ctx);
}

void assemble_condition(const CondCmd& c, const LineContext& ctx) {
  EvalResult val = evaluate(c.rpn, c.eval_scope, ctx);
  // Only a warning: the branch that pass 1 chose stays chosen.
  if (!numeric_form_matches(val, *c.pass1_val, ctx))
    warning("value for '" + std::string(directive_word(c.directive)) +
                "' directive has changed between passes",
            ctx.fname, ctx.line_nr);
}

void assemble_for(const ForCmd& c, const LineContext& ctx) {
  struct Bound {
    const SharedRpn& rpn;
    const Value& recorded;
    const char* message;
  };
  const Bound bounds[] = {
      {c.rpn_for_start, c.for_start, "start value of 'for' directive has changed between passes"},
      {c.rpn_for_end, c.for_end, "end value of 'for' directive has changed between passes"},
      {c.rpn_for_step, c.for_step, "step value of 'for' directive has changed between passes"},
  };
  for (const Bound& b : bounds) {
    EvalResult val = evaluate(b.rpn, c.eval_scope, ctx);
    if (!numeric_form_matches(val, b.recorded, ctx)) error(b.message, ctx.fname, ctx.line_nr);
  }
}

}  // namespace vorel::pass2_detail
