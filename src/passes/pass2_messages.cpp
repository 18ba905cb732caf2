// The message and check directives in pass 2: print, error, warn,
// randomize, assert and guard. None emits code or moves a counter.
#include "expr/expr.h"
#include "frame/state.h"
#include "output/output.h"
#include "passes/pass2_internal.h"

namespace vorel::pass2_detail {

// PRINT: an operand, or the closing line end, written with nothing after
// it. ERROR: the closing record, which ends the run.
void assemble_print(const PrintCmd& c, const LineContext& ctx) {
  EvalResult val = evaluate(c.rpn, c.eval_scope, ctx);
  // An operand of `error` is stored under PRINT.
  require_resolved(val, Directive::PRINT, ctx);
  if (c.directive == Directive::PRINT)
    print_message(display_text(val), c.stream, "");
  else
    error(display_text(val), ctx.fname, ctx.line_nr);
}

void assemble_warn(const ExprCmd& c, const LineContext& ctx) {
  EvalResult val = evaluate(c.rpn, c.eval_scope, ctx);
  if (!isnumber(val, ctx.fname, ctx.line_nr))
    error("value in 'warn' directive must evaluate to a number", ctx.fname, ctx.line_nr);
  mpz_class n = integer_part(val, "value in 'warn' directive", ctx);
  if (n < -1 || n > 1) error("value in 'warn' directive is out of range", ctx.fname, ctx.line_nr);
  // One level of memory: -1 restores the setting before the latest 0 or 1.
  if (n == -1) {
    frame_state.warn_state = frame_state.prev_warn_state;
  } else {
    frame_state.prev_warn_state = frame_state.warn_state;
    frame_state.warn_state = static_cast<int>(n.get_si());
  }
}

void assemble_randomize(const ExprCmd& c, const LineContext& ctx) {
  EvalResult val = evaluate(c.rpn, c.eval_scope, ctx);
  require_resolved(val, c.directive, ctx);
  expr_state.random.seed_from_value(to_value(std::move(val)));
}

void assemble_assert(const ExprCmd& c, const LineContext& ctx) {
  EvalResult val = evaluate(c.rpn, c.eval_scope, ctx);
  require_resolved(val, c.directive, ctx);
  reject_text(val, c.directive, ctx);
  // Zero of either sign fails; every other number passes, NaN included.
  if (!number_is_true(to_value(val))) error("assertion failed", ctx.fname, ctx.line_nr);
}

void assemble_guard(const ExprCmd& c, const LineContext& ctx) {
  // A guard without operand lifts every guard.
  if (!c.rpn || c.rpn->empty()) {
    output_state.guard_addresses.reset();
    return;
  }
  EvalResult val = evaluate(c.rpn, c.eval_scope, ctx);
  require_resolved(val, c.directive, ctx);
  reject_text(val, c.directive, ctx);
  mpz_class a = integer_part(val, "value in 'guard' directive", ctx);
  if (a < 0 || a > 65535) error("value out of range for directive 'guard'", ctx.fname, ctx.line_nr);
  output_state.guard_addresses.set(a.get_ui());
}

}  // namespace vorel::pass2_detail
