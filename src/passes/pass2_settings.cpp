// The setting and counter directives in pass 2: cpu, canvas, skip, align and
// org confirm their pass-1 value and then apply it as pass 1 did.
#include "frame/state.h"
#include "output/output.h"
#include "passes/pass2_internal.h"

namespace vorel::pass2_detail {

// The integer-form check shared by the five directives; only the recorded
// value is used afterwards.
static void check_recorded(const SharedRpn& rpn, int64_t recorded, ScopeId eval_scope, Directive d,
                           const LineContext& ctx) {
  EvalResult val = evaluate(rpn, eval_scope, ctx);
  const std::string w(directive_word(d));
  if (!integer_form_matches(val, recorded, "value in '" + w + "' directive", ctx))
    error("value for '" + w + "' directive has changed between passes", ctx.fname, ctx.line_nr);
}

void assemble_int_directive(const IntCmd& c, const LineContext& ctx) {
  check_recorded(c.rpn, c.pass1_val, c.eval_scope, c.directive, ctx);
  const int64_t n = c.pass1_val;
  switch (c.directive) {
    case Directive::CPU:
      frame_state.cpu_type = n == 0 ? CPU::_6502 : CPU::_65C02;
      break;
    case Directive::CANVAS:
      output_state.canvas_value = static_cast<int>(n);
      break;
    case Directive::SKIP:
      advance_counters(n, ctx);
      break;
    case Directive::ALIGN:
      // PC stands where pass 1 made the record, so it is not a multiple of n.
      advance_counters((frame_state.PC / n + 1) * n - frame_state.PC, ctx);
      break;
    // Every other directive's records take another shape, or none: no
    // default, so that a directive added later is named here by the
    // compiler until its place is decided.
    case Directive::PRINT:
    case Directive::ORG:
    case Directive::INCLUDE:
    case Directive::INCBIN:
    case Directive::EQUB:
    case Directive::EQUW:
    case Directive::EQUD:
    case Directive::EQUS:
    case Directive::IF:
    case Directive::ELIF:
    case Directive::ELSE:
    case Directive::ENDIF:
    case Directive::FOR:
    case Directive::NEXT:
    case Directive::SAVE:
    case Directive::ERROR:
    case Directive::MACRO:
    case Directive::ENDMACRO:
    case Directive::RANDOMIZE:
    case Directive::ASSERT:
    case Directive::GUARD:
    case Directive::COPYBLOCK:
    case Directive::CLEAR:
    case Directive::EXPORT:
    case Directive::WARN:
      break;
  }
}

void assemble_org(const OrgCmd& c, const LineContext& ctx) {
  // Both operands see the counters as they stood before the directive.
  check_recorded(c.rpn_pc, c.val_pc, c.eval_scope, OrgCmd::directive, ctx);
  check_recorded(c.rpn_lpc, c.val_lpc, c.eval_scope, OrgCmd::directive, ctx);
  frame_state.PC = c.val_pc;
  frame_state.LPC = c.val_lpc;
}

}  // namespace vorel::pass2_detail
