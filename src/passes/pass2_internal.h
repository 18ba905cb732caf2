// Pass 2 internals: the executor's per-line context, the rules that every
// handler shares, and the handlers of the directive words.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/expr.h"
#include "frame/frame.h"
#include "frame/state.h"
#include "output/output.h"
#include "passes/passes.h"
#include "records/records.h"

namespace vorel::pass2_detail {

// What the handlers of one command-line entry see. `code` is the current
// run's whole list: units before `line_start` are the earlier lines' code,
// units from it on are this line's; together they are the code so far.
struct LineContext {
  Pass2Func pass2_func;
  Name fname;
  int line_nr;
  CodeUnits& code;
  size_t line_start;
  ScopeId dir;
  uint32_t code_list = 0;  // the number of the list of `code` (see CodeList)
};

// ---- Shared rules -----------------------------------------------------------

// An expression of a record, evaluated afresh in the record's own scope.
EvalResult evaluate(const SharedRpn& rpn, ScopeId eval_scope, const LineContext& ctx);

// The same evaluation in two steps, for the handlers that run for nearly
// every emitted byte: the value when it is an integer of 64 bits (0 for no
// expression), read without building a result; else none, and
// evaluate_rest gives the result that evaluate would have given.
std::optional<int64_t> evaluate_small(const SharedRpn& rpn, ScopeId eval_scope);
EvalResult evaluate_rest(const SharedRpn& rpn, ScopeId eval_scope, const LineContext& ctx);

// "unable to evaluate expression in '<word>' directive: unresolved symbol(s)"
void require_resolved(const EvalResult& v, Directive d, const LineContext& ctx);
// "strings are not allowed for directive '<word>'"
void reject_text(const EvalResult& v, Directive d, const LineContext& ctx);

// The integer part of a number, truncated toward zero; `what` names the
// value in the error for an infinite or not-a-number double.
mpz_class integer_part(const EvalResult& number, std::string_view what, const LineContext& ctx);

// An address operand of the directive `d`: a number, truncated toward zero
// and accepted when it lies in one of the `accepted` ranges, tested before
// any narrowing. The messages call it "<what> address in '<word>'
// directive".
struct AddressRange {
  int64_t low, high;
};
int64_t read_address(const SharedRpn& rpn, ScopeId eval_scope, std::string_view what, Directive d,
                     std::initializer_list<AddressRange> accepted, const LineContext& ctx);

// The block [start, end) of save, copyblock and clear: start 0..&ffff, end
// 0..&10000, start no greater than end.
struct AddressBlock {
  int64_t start, end;
};
AddressBlock read_block(const SharedRpn& start, const SharedRpn& end, ScopeId eval_scope,
                        Directive d, const LineContext& ctx);

// The forms of comparison with a value that pass 1 recorded. A number test
// of an integer too large for a double ends the run at the line's location.
// Integer form: a number whose integer part equals `recorded`.
bool integer_form_matches(const EvalResult& v, int64_t recorded, std::string_view what,
                          const LineContext& ctx);
// Numeric form: a number equal to `recorded` as it is (1 equals 1.0).
bool numeric_form_matches(const EvalResult& v, const Value& recorded, const LineContext& ctx);
// Path form: a text that normalises to `recorded`.
bool path_form_matches(const EvalResult& v, Name recorded);

// A data byte at PC: guard test, data unit, PC + 1, LPC + 1 through set_LPC.
inline void emit_data_byte(uint8_t byte, const LineContext& ctx);
// PC + n, and LPC + n through set_LPC.
inline void advance_counters(int64_t n, const LineContext& ctx);

// The text `print` and `error` write for a value.
std::string display_text(const EvalResult& v);

// ---- Handlers ------------------------------------------------------------------

void assemble_instruction(const InstructionCmd& c, const LineContext& ctx);
void assemble_int_directive(const IntCmd& c, const LineContext& ctx);  // cpu canvas skip align
void assemble_org(const OrgCmd& c, const LineContext& ctx);
inline void assemble_byte_data(const ByteDataCmd& c, const LineContext& ctx);  // equb equs
void assemble_word_data(const ExprCmd& c, const LineContext& ctx);             // equw equd
void assemble_save(const SaveCmd& c, const LineContext& ctx);
void assemble_include(const IncludeCmd& c, LineContext& ctx);
void assemble_incbin(const IncbinCmd& c, const LineContext& ctx);
void assemble_condition(const CondCmd& c, const LineContext& ctx);  // if elif
void assemble_for(const ForCmd& c, const LineContext& ctx);
void assemble_copyblock(const CopyblockCmd& c, const LineContext& ctx);
void assemble_clear(const ClearCmd& c, LineContext& ctx);
void assemble_export(const ExportCmd& c, const LineContext& ctx);
void assemble_print(const PrintCmd& c, const LineContext& ctx);  // print error
void assemble_warn(const ExprCmd& c, const LineContext& ctx);
void assemble_randomize(const ExprCmd& c, const LineContext& ctx);
void assemble_assert(const ExprCmd& c, const LineContext& ctx);
void assemble_guard(const ExprCmd& c, const LineContext& ctx);

// ---- The inline parts: pass 2 runs them for nearly every byte it emits ----------

// Out of line, so that the common case below costs no stack frame: room
// made where the list is full, twice what it holds, as the list itself would
// make it.
[[gnu::noinline]] void make_room(CodeUnits& code);

inline void advance_counters(int64_t n, const LineContext& ctx) {
  frame_state.PC += n;
  set_LPC(frame_state.LPC + n, ctx.fname, ctx.line_nr);
}

inline void emit_data_byte(uint8_t byte, const LineContext& ctx) {
  guard_test(frame_state.PC, ctx.fname, ctx.line_nr);
  // The unit is made in place, in room made beforehand.
  if (ctx.code.size() == ctx.code.capacity()) make_room(ctx.code);
  ctx.code.push_back(make_data_unit(frame_state.PC, byte, ctx.fname, ctx.line_nr));
  advance_counters(1, ctx);
}

// equb and equs: a byte read as an integer of 64 bits, the common case, is
// compared with pass 1's value and emitted here, inline in the record loop;
// any other value (a text, a double, a wider integer, an unresolved
// operand) out of line.
[[noreturn, gnu::noinline]] void byte_value_changed(const ByteDataCmd& c, const LineContext& ctx);
[[gnu::noinline]] void emit_general_byte(const ByteDataCmd& c, const LineContext& ctx);

inline void emit_small_byte(const ByteDataCmd& c, int64_t v, const LineContext& ctx) {
  if (c.pass1_val) {
    // A recorded integer is compared in GMP's own form, without a call into
    // GMP; one wider than 64 bits never equals a 64-bit value.
    const mpz_class* recorded = std::get_if<mpz_class>(&*c.pass1_val);
    if (recorded == nullptr || !mpz_equals_int64(*recorded, v)) byte_value_changed(c, ctx);
  }
  // The cast keeps the low 8 bits of two's complement.
  emit_data_byte(static_cast<uint8_t>(v), ctx);
}

inline void assemble_byte_data(const ByteDataCmd& c, const LineContext& ctx) {
  if (std::optional<int64_t> v = evaluate_small(c.rpn, c.eval_scope))
    return emit_small_byte(c, *v, ctx);
  emit_general_byte(c, ctx);
}

// The same for a data byte kept in its entry: its small pass-1 value is
// compared as it is; a value that differs or is no integer of 64 bits takes
// the record's path, once evaluated (the expression is not evaluated twice).
// Such a byte always has an expression.
[[gnu::noinline]] void assemble_other_byte(const InlineDataByte& data, std::optional<int64_t> v,
                                           const LineContext& ctx);

inline void assemble_inline_byte(const InlineDataByte& data, const LineContext& ctx) {
  const std::optional<int64_t> v = evaluate_int64(data.rpn, data.eval_scope);
  if (v && *v == data.pass1_val) return emit_data_byte(static_cast<uint8_t>(*v), ctx);
  assemble_other_byte(data, v, ctx);
}

}  // namespace vorel::pass2_detail
