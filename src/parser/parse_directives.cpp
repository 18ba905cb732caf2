// The directive statements of pass 1, except for/next, include and incbin:
// each parses its operands, applies what pass 1 needs at once, and appends
// the records that pass 2 executes.
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "expr/expr.h"
#include "frame/state.h"
#include "output/output.h"
#include "parser/line_templates.h"
#include "parser/parser_internal.h"

namespace vorel {

namespace {

// Operands follow the current token, a directive word or a comma; reading
// one moves the position past it.

// The next operand, unevaluated.
SharedRpn next_operand(LineParse& p) {
  ConvertedRpn c = convert_expression(p, p.i + 1);
  p.i += 1 + static_cast<size_t>(c.step);
  return std::move(c.rpn);
}

// <operand> {, <operand>}: `record` gets each operand in turn, before the
// next one is read.
template <class Record>
void operand_list(LineParse& p, Record record) {
  do record(next_operand(p));
  while (p.cur().kind == TOKEN::COMMA);
}

// ", <what> address": an address operand after the comma that must end the
// operand before; without it the run ends with "'<word>' directive needs
// <what> address". The block and address operands of save, copyblock and
// clear.
SharedRpn next_address(LineParse& p, Directive d, std::string_view what) {
  if (p.cur().kind != TOKEN::COMMA)
    p.fail("'" + std::string(directive_word(d)) + "' directive needs " + std::string(what) +
           " address");
  return next_operand(p);
}

// The next operand that pass 1 needs as an integer now, for directive `d`.
struct IntOperand {
  SharedRpn rpn;
  mpz_class val;
};
IntOperand next_int_operand(LineParse& p, Directive d) {
  // The message's subject is only spelt out when it is needed.
  auto quoted = [d] { return "value for '" + std::string(directive_word(d)) + "' directive"; };
  EvaluatedRpn e = evaluate_expression(p, p.i + 1, p.dir);
  if (!e.val) p.fail(quoted() + " must be a number");
  mpz_class v = is_int(*e.val) ? std::get<mpz_class>(*e.val) : integer_part(*e.val, quoted(), p);
  p.i += 1 + static_cast<size_t>(e.step);
  return IntOperand{std::move(e.rpn), std::move(v)};
}
[[noreturn]] void out_of_range(const LineParse& p, Directive d) {
  p.fail("value out of range for '" + std::string(directive_word(d)) + "' directive");
}
// Checks an integer operand against the inclusive bounds.
void check_range(const LineParse& p, const mpz_class& v, long lo, long hi, Directive d) {
  if (v < lo || v > hi) out_of_range(p, d);
}

bool at_operand_end(const LineParse& p, size_t k) { return is_eoi_or_comma(p.tok(k).kind); }

// Each handler below starts on the directive word and leaves the position on
// the token after the statement's last operand; `d` is the directive, which
// the handlers of several directives tell apart.

// cpu <0|1>: the processor whose mnemonics and opcode table are in force.
void parse_cpu(LineParse& p, Directive d) {
  IntOperand o = next_int_operand(p, d);
  check_range(p, o.val, 0, 1, d);
  const long v = o.val.get_si();
  frame_state.cpu_type = v == 0 ? CPU::_6502 : CPU::_65C02;
  p.emit(IntCmd{d, o.rpn, v, p.dir});
}

// canvas <0..255>: the fill byte of unwritten memory.
void parse_canvas(LineParse& p, Directive d) {
  IntOperand o = next_int_operand(p, d);
  check_range(p, o.val, 0, 255, d);
  output_state.canvas_value = static_cast<int>(o.val.get_si());
  p.emit(IntCmd{d, o.rpn, o.val.get_si(), p.dir});
}

// org <pc> [, <lpc>]: both counters, set only after both operands passed.
void parse_org(LineParse& p, Directive d) {
  IntOperand pc = next_int_operand(p, d);
  check_range(p, pc.val, 0, 65535, d);
  OrgCmd cmd;
  cmd.rpn_pc = pc.rpn;
  cmd.val_pc = pc.val.get_si();
  cmd.rpn_lpc = pc.rpn;
  cmd.val_lpc = cmd.val_pc;
  if (p.cur().kind == TOKEN::COMMA) {
    IntOperand lpc = next_int_operand(p, d);
    check_range(p, lpc.val, 0, 65535, d);
    cmd.rpn_lpc = lpc.rpn;
    cmd.val_lpc = lpc.val.get_si();
  }
  frame_state.PC = cmd.val_pc;
  frame_state.LPC = cmd.val_lpc;
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

// skip <count>: reserves bytes by moving both counters, which may end just
// past the last cell.
void parse_skip(LineParse& p, Directive d) {
  IntOperand o = next_int_operand(p, d);
  if (o.val < 0 || frame_state.PC + o.val > COUNTER_TOP) out_of_range(p, d);
  const long v = o.val.get_si();
  frame_state.PC += v;
  set_LPC(frame_state.LPC + v, p.fname, p.line_nr);
  p.emit(IntCmd{d, o.rpn, v, p.dir});
}

// align <n>: pads PC up to the next multiple of n, at most just past the last
// cell (no record when nothing moved).
void parse_align(LineParse& p, Directive d) {
  IntOperand o = next_int_operand(p, d);
  if (o.val < 0) out_of_range(p, d);
  const mpz_class pc = static_cast<long>(frame_state.PC);
  if (o.val > 0 && pc % o.val != 0) {
    mpz_class next_pc = (pc / o.val + 1) * o.val;
    if (next_pc > COUNTER_TOP) out_of_range(p, d);
    const long delta = next_pc.get_si() - frame_state.PC;
    frame_state.PC = next_pc.get_si();
    set_LPC(frame_state.LPC + delta, p.fname, p.line_nr);
    p.emit(IntCmd{d, o.rpn, o.val.get_si(), p.dir});
  }
}

// equb/equs/equw/equd <operand> {, <operand>}: one record per operand and
// its bytes reserved now.
void parse_data(LineParse& p, Directive d) {
  // The word is spelt out only for a message.
  if (at_operand_end(p, p.i + 1))
    p.fail("directive '" + std::string(directive_word(d)) + "' needs 1 or more arguments");
  const bool bytes = d == Directive::EQUB || d == Directive::EQUS;
  const long width = d == Directive::EQUW ? 2 : 4;
  operand_list(p, [&](SharedRpn rpn) {
    if (bytes) {
      // Most bytes are integers of 64 bits: recorded through the value
      // pool's index of small integers, without a big integer made and freed.
      const std::optional<int64_t> n = rpn->empty() ? std::nullopt : evaluate_int64(rpn, p.dir);
      RecordedValue val;  // made in place: a value moved costs GMP calls
      long size = 1;
      if (n) {
        val = RecordedValue::integer(*n);
      } else {
        EvalResult r = evaluate_general(*rpn, p.dir, p.fname, p.line_nr);
        if (is_text(r)) {
          size = static_cast<long>(text_length(std::get<std::string>(r)));
          val = Value(std::move(std::get<std::string>(r)));
        } else if (is_int(r)) {
          val = Value(std::move(std::get<mpz_class>(r)));  // its own integer part
        } else if (!is_unresolved(r)) {
          val = Value(integer_part(to_value(std::move(r)),
                                   "value for '" + std::string(directive_word(d)) + "' directive",
                                   p));
        }
        // The record's value is pooled for the rest of the run.
        check_held_values(p.fname, p.line_nr);
      }
      frame_state.PC += size;
      set_LPC(frame_state.LPC + size, p.fname, p.line_nr);
      p.emit(ByteDataCmd{d, std::move(rpn), val, p.dir});
    } else {
      p.emit(ExprCmd{d, std::move(rpn), p.dir});
      frame_state.PC += width;
      set_LPC(frame_state.LPC + width, p.fname, p.line_nr);
    }
  });
}

SharedRpn string_rpn(std::string text) { return share_rpn(RpnList{make_string(std::move(text))}); }

// print|error [<operand> {, <operand>}]: records for pass 2 to write, then a
// line end, and for `error` the error itself.
void parse_print(LineParse& p, Directive d) {
  const bool is_error = d == Directive::ERROR;
  std::FILE* out = is_error ? stderr : stdout;
  auto print = [&](SharedRpn rpn) {
    p.emit(PrintCmd{Directive::PRINT, std::move(rpn), out, p.dir});
  };
  if (at_operand_end(p, p.i + 1))
    ++p.i;
  else
    operand_list(p, print);
  print(string_rpn("\n"));
  if (is_error) p.emit(PrintCmd{d, string_rpn("user generated error"), out, p.dir});
}

// randomize <seed>
void parse_randomize(LineParse& p, Directive d) { p.emit(ExprCmd{d, next_operand(p), p.dir}); }

// assert <condition> {, <condition>}
void parse_assert(LineParse& p, Directive d) {
  if (at_operand_end(p, p.i + 1)) p.fail("directive 'assert' needs 1 or more arguments");
  operand_list(p, [&](SharedRpn rpn) { p.emit(ExprCmd{d, std::move(rpn), p.dir}); });
}

// guard [<address> {, <address>}]; without operands it clears every guard.
void parse_guard(LineParse& p, Directive d) {
  if (at_operand_end(p, p.i + 1)) {
    ++p.i;
    p.emit(ExprCmd{d, share_rpn({}), p.dir});
    return;
  }
  operand_list(p, [&](SharedRpn rpn) { p.emit(ExprCmd{d, std::move(rpn), p.dir}); });
}

// export <file name> {, <name> | , @<macro name>}
void parse_export(LineParse& p, Directive) {
  SharedRpn fname = next_operand(p);
  std::vector<Name> names;
  std::unordered_set<Name> seen;
  auto add = [&](Name n) {
    if (seen.insert(n).second) names.push_back(n);
  };
  while (p.cur().kind == TOKEN::COMMA) {
    ++p.i;
    const Token& t = p.cur();
    if (t.kind == TOKEN::IDENTIFIER && *t.v.name == "$LPC") {
      const Token& macro_name = p.tok(p.i + 1);
      if (macro_name.kind != TOKEN::IDENTIFIER) p.fail("symbol expected in 'export' directive");
      add(intern("@" + *macro_name.v.name));
      p.i += 2;
    } else if (t.kind == TOKEN::IDENTIFIER) {
      add(t.v.name);
      ++p.i;
    } else {
      p.fail("symbol expected in 'export' directive");
    }
  }
  p.emit(ExportCmd{std::move(fname), std::make_shared<const std::vector<Name>>(std::move(names)),
                   p.dir});
}

// save <file name>, <start>, <end> [, <exec> [, <reload>]]
void parse_save(LineParse& p, Directive d) {
  SaveCmd cmd;
  cmd.save_fname = next_operand(p);
  cmd.start_addr = next_address(p, d, "start");
  cmd.end_addr = next_address(p, d, "end");
  if (p.cur().kind == TOKEN::COMMA) {
    cmd.exec_addr = next_operand(p);
    if (p.cur().kind == TOKEN::COMMA) cmd.reload_addr = next_operand(p);
  }
  // Omitted addresses are copies of the start, each its own list.
  if (!cmd.exec_addr) cmd.exec_addr = share_rpn(*cmd.start_addr);
  if (!cmd.reload_addr) cmd.reload_addr = share_rpn(*cmd.start_addr);
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

// copyblock <start>, <end>, <destination>
void parse_copyblock(LineParse& p, Directive d) {
  CopyblockCmd cmd;
  cmd.copyblock_start = next_operand(p);
  cmd.copyblock_end = next_address(p, d, "end");
  cmd.copyblock_dest = next_address(p, d, "destination");
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

// clear <start>, <end>
void parse_clear(LineParse& p, Directive d) {
  ClearCmd cmd;
  cmd.clear_start = next_operand(p);
  cmd.clear_end = next_address(p, d, "end");
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

// warn [<switch>]: 1 on, 0 off, -1 back to the state before the last switch.
void parse_warn(LineParse& p, Directive d) {
  SharedRpn rpn;
  if (at_operand_end(p, p.i + 1)) {
    ++p.i;
    rpn = share_rpn(literal_to_rpn(Value(mpz_class(-1))));
  } else {
    rpn = next_operand(p);
  }
  p.emit(ExprCmd{d, std::move(rpn), p.dir});
}

// endmacro without a macro definition open.
void parse_endmacro(LineParse& p, Directive) { p.fail("unexpected 'endmacro' directive"); }

// The pass-1 handler of every directive, one row each in the order of
// Directive. The four conditional words have none: handle_if takes them
// before the statement loop dispatches a directive.
using Pass1Handler = void (*)(LineParse& p, Directive d);
struct DirectiveRow {
  Directive directive;
  Pass1Handler handler;
};
// clang-format off
constexpr DirectiveRow DIRECTIVE_ROWS[] = {
    {Directive::PRINT,     parse_print},
    {Directive::ORG,       parse_org},
    {Directive::INCLUDE,   [](LineParse& p, Directive) { parse_include(p); }},
    {Directive::INCBIN,    [](LineParse& p, Directive) { parse_incbin(p); }},
    {Directive::EQUB,      parse_data},
    {Directive::EQUW,      parse_data},
    {Directive::EQUD,      parse_data},
    {Directive::EQUS,      parse_data},
    {Directive::IF,        nullptr},
    {Directive::ELIF,      nullptr},
    {Directive::ELSE,      nullptr},
    {Directive::ENDIF,     nullptr},
    {Directive::FOR,       [](LineParse& p, Directive) { parse_for(p); }},
    {Directive::NEXT,      [](LineParse& p, Directive) { p.loop_back = parse_next(p); }},
    {Directive::SKIP,      parse_skip},
    {Directive::ALIGN,     parse_align},
    {Directive::SAVE,      parse_save},
    {Directive::ERROR,     parse_print},
    {Directive::MACRO,     [](LineParse& p, Directive) { parse_macro_directive(p); }},
    {Directive::ENDMACRO,  parse_endmacro},
    {Directive::RANDOMIZE, parse_randomize},
    {Directive::ASSERT,    parse_assert},
    {Directive::GUARD,     parse_guard},
    {Directive::CANVAS,    parse_canvas},
    {Directive::CPU,       parse_cpu},
    {Directive::COPYBLOCK, parse_copyblock},
    {Directive::CLEAR,     parse_clear},
    {Directive::EXPORT,    parse_export},
    {Directive::WARN,      parse_warn},
};
// clang-format on

constexpr bool rows_in_directive_order() {
  if (std::size(DIRECTIVE_ROWS) != DIRECTIVE_COUNT) return false;
  for (size_t i = 0; i < std::size(DIRECTIVE_ROWS); ++i)
    if (static_cast<size_t>(DIRECTIVE_ROWS[i].directive) != i + 1) return false;
  return true;
}
static_assert(rows_in_directive_order(),
              "one handler row per directive, in the order of Directive");

// The handlers that the directives a line template may hold run
// (PLAIN_DIRECTIVES, see line_templates.h): each reads its operands,
// advances the counters and emits its records, and changes nothing that
// decides how a line's statements read. A directive enters the list only
// with a handler of this kind, and a handler enters here only when it is of
// that kind; the parser's unit tests run every listed directive.
constexpr Pass1Handler PLAIN_HANDLERS[] = {parse_data};
constexpr bool plain_directives_run_plain_handlers() {
  for (Directive d : PLAIN_DIRECTIVES) {
    const Pass1Handler h = DIRECTIVE_ROWS[static_cast<size_t>(d) - 1].handler;
    if (std::find(std::begin(PLAIN_HANDLERS), std::end(PLAIN_HANDLERS), h) ==
        std::end(PLAIN_HANDLERS))
      return false;
  }
  return true;
}
static_assert(plain_directives_run_plain_handlers(),
              "a directive a line template may hold runs a handler of PLAIN_HANDLERS");

}  // namespace

void parse_directive(LineParse& p, Directive d) {
  DIRECTIVE_ROWS[static_cast<size_t>(d) - 1].handler(p, d);
}

}  // namespace vorel
