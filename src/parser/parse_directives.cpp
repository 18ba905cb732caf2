// The directive statements of pass 1, except for/next, include and incbin:
// each parses its operands, applies what pass 1 needs at once, and appends
// the records that pass 2 executes.
#include <unordered_set>

#include "expr/expr.h"
#include "frame/state.h"
#include "output/output.h"
#include "parser/parser_internal.h"

namespace vorel {

namespace {

// Operands follow the current token, a directive word or a comma; reading
// one moves the position past it.

// The next operand, unevaluated.
SharedRpn next_operand(LineParse& p) {
  RpnStep rs = shunting_yard(p.from(p.i + 1), p.fname, p.line_nr);
  p.i += 1 + static_cast<size_t>(rs.step);
  return intern_rpn(std::move(*rs.rpn));
}

// <operand> {, <operand>}: `record` gets each operand in turn, before the
// next one is read.
template <class Record>
void operand_list(LineParse& p, Record record) {
  do record(next_operand(p));
  while (p.cur().kind == TOKEN::COMMA);
}

// The token after an operand must be the comma before the next one; else
// the run ends with `message`.
void expect_comma(const LineParse& p, std::string_view message) {
  if (p.cur().kind != TOKEN::COMMA) p.fail(message);
}

// The next operand that pass 1 needs as an integer now; `word` names the
// directive in its messages.
struct IntOperand {
  SharedRpn rpn;
  mpz_class val;
};
IntOperand next_int_operand(LineParse& p, std::string_view word) {
  const std::string quoted = "value for '" + std::string(word) + "' directive";
  EvaluatedOperand e = fully_evaluated_rpn_or_error(p.from(p.i + 1), p.dir, p.fname, p.line_nr,
                                                    quoted + " must be a number");
  mpz_class v = integer_part(e.val, quoted, p);
  p.i += 1 + static_cast<size_t>(e.step);
  return IntOperand{intern_rpn(std::move(e.rpn)), std::move(v)};
}
[[noreturn]] void out_of_range(const LineParse& p, std::string_view word) {
  p.fail("value out of range for '" + std::string(word) + "' directive");
}
// Checks an integer operand against the inclusive bounds.
void check_range(const LineParse& p, const mpz_class& v, long lo, long hi, std::string_view word) {
  if (v < lo || v > hi) out_of_range(p, word);
}

bool at_operand_end(const LineParse& p, size_t k) { return is_eoi_or_comma(p.tok(k).kind); }

// cpu <0|1>: the processor whose mnemonics and opcode table are in force.
void parse_cpu(LineParse& p) {
  IntOperand o = next_int_operand(p, "cpu");
  check_range(p, o.val, 0, 1, "cpu");
  const long v = o.val.get_si();
  frame_state.cpu_type = v == 0 ? CPU::_6502 : CPU::_65C02;
  p.emit(IntCmd{"cpu", o.rpn, v, p.dir});
}

// canvas <0..255>: the fill byte of unwritten memory.
void parse_canvas(LineParse& p) {
  IntOperand o = next_int_operand(p, "canvas");
  check_range(p, o.val, 0, 255, "canvas");
  output_state.canvas_value = static_cast<int>(o.val.get_si());
  p.emit(IntCmd{"canvas", o.rpn, o.val.get_si(), p.dir});
}

// org <pc> [, <lpc>]: both counters, set only after both operands passed.
void parse_org(LineParse& p) {
  IntOperand pc = next_int_operand(p, "org");
  check_range(p, pc.val, 0, 65535, "org");
  OrgCmd cmd;
  cmd.rpn_pc = pc.rpn;
  cmd.val_pc = pc.val.get_si();
  cmd.rpn_lpc = pc.rpn;
  cmd.val_lpc = cmd.val_pc;
  if (p.cur().kind == TOKEN::COMMA) {
    IntOperand lpc = next_int_operand(p, "org");
    check_range(p, lpc.val, 0, 65535, "org");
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
void parse_skip(LineParse& p) {
  IntOperand o = next_int_operand(p, "skip");
  if (o.val < 0 || frame_state.PC + o.val > COUNTER_TOP) out_of_range(p, "skip");
  const long v = o.val.get_si();
  frame_state.PC += v;
  set_LPC(frame_state.LPC + v, p.fname, p.line_nr);
  p.emit(IntCmd{"skip", o.rpn, v, p.dir});
}

// align <n>: pads PC up to the next multiple of n, at most just past the last
// cell (no record when nothing moved).
void parse_align(LineParse& p) {
  IntOperand o = next_int_operand(p, "align");
  if (o.val < 0) out_of_range(p, "align");
  const mpz_class pc = static_cast<long>(frame_state.PC);
  if (o.val > 0 && pc % o.val != 0) {
    mpz_class next_pc = (pc / o.val + 1) * o.val;
    if (next_pc > COUNTER_TOP) out_of_range(p, "align");
    const long delta = next_pc.get_si() - frame_state.PC;
    frame_state.PC = next_pc.get_si();
    set_LPC(frame_state.LPC + delta, p.fname, p.line_nr);
    p.emit(IntCmd{"align", o.rpn, o.val.get_si(), p.dir});
  }
}

// equb/equs/equw/equd <operand> {, <operand>}: one record per operand and
// its bytes reserved now.
void parse_data(LineParse& p, std::string_view symlow) {
  const std::string_view word = symlow == "equb"   ? "equb"
                                : symlow == "equs" ? "equs"
                                : symlow == "equw" ? "equw"
                                                   : "equd";
  if (at_operand_end(p, p.i + 1))
    p.fail("directive '" + std::string(word) + "' needs 1 or more arguments");
  const bool bytes = word == "equb" || word == "equs";
  const long width = word == "equw" ? 2 : 4;
  operand_list(p, [&](SharedRpn rpn) {
    if (bytes) {
      EvalResult r = rpn_evaluate(*rpn, p.dir, p.fname, p.line_nr);
      std::optional<Value> val;
      long size = 1;
      if (is_text(r)) {
        size = static_cast<long>(text_length(std::get<std::string>(r)));
        val = Value(std::move(std::get<std::string>(r)));
      } else if (is_int(r)) {
        val = Value(std::move(std::get<mpz_class>(r)));  // its own integer part
      } else if (!is_unresolved(r)) {
        val = Value(integer_part(to_value(std::move(r)),
                                 "value for '" + std::string(word) + "' directive", p));
      }
      frame_state.PC += size;
      set_LPC(frame_state.LPC + size, p.fname, p.line_nr);
      p.emit(ByteDataCmd{word, std::move(rpn), std::move(val), p.dir});
    } else {
      p.emit(ExprCmd{word, std::move(rpn), p.dir});
      frame_state.PC += width;
      set_LPC(frame_state.LPC + width, p.fname, p.line_nr);
    }
  });
}

SharedRpn string_rpn(std::string text) { return share_rpn(RpnList{make_string(std::move(text))}); }

// print|error [<operand> {, <operand>}]: records for pass 2 to write, then a
// line end, and for `error` the error itself.
void parse_print(LineParse& p, std::string_view symlow) {
  const bool is_error = symlow == "error";
  std::FILE* out = is_error ? stderr : stdout;
  if (at_operand_end(p, p.i + 1))
    ++p.i;
  else
    operand_list(p, [&](SharedRpn rpn) { p.emit(PrintCmd{"print", std::move(rpn), out, p.dir}); });
  p.emit(PrintCmd{"print", string_rpn("\n"), out, p.dir});
  if (is_error) p.emit(PrintCmd{"error", string_rpn("user generated error"), out, p.dir});
}

// randomize <seed>
void parse_randomize(LineParse& p) { p.emit(ExprCmd{"randomize", next_operand(p), p.dir}); }

// assert <condition> {, <condition>}
void parse_assert(LineParse& p) {
  if (at_operand_end(p, p.i + 1)) p.fail("directive 'assert' needs 1 or more arguments");
  operand_list(p, [&](SharedRpn rpn) { p.emit(ExprCmd{"assert", std::move(rpn), p.dir}); });
}

// guard [<address> {, <address>}]; without operands it clears every guard.
void parse_guard(LineParse& p) {
  if (at_operand_end(p, p.i + 1)) {
    ++p.i;
    p.emit(ExprCmd{"guard", share_rpn({}), p.dir});
    return;
  }
  operand_list(p, [&](SharedRpn rpn) { p.emit(ExprCmd{"guard", std::move(rpn), p.dir}); });
}

// export <file name> {, <name> | , @<macro name>}
void parse_export(LineParse& p) {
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
void parse_save(LineParse& p) {
  SaveCmd cmd;
  cmd.save_fname = next_operand(p);
  expect_comma(p, "'save' directive needs start address");
  cmd.start_addr = next_operand(p);
  expect_comma(p, "'save' directive needs end address");
  cmd.end_addr = next_operand(p);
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
void parse_copyblock(LineParse& p) {
  CopyblockCmd cmd;
  cmd.copyblock_start = next_operand(p);
  expect_comma(p, "'copyblock' directive needs end address");
  cmd.copyblock_end = next_operand(p);
  expect_comma(p, "'copyblock' directive needs destination address");
  cmd.copyblock_dest = next_operand(p);
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

// clear <start>, <end>
void parse_clear(LineParse& p) {
  ClearCmd cmd;
  cmd.clear_start = next_operand(p);
  expect_comma(p, "'clear' directive needs end address");
  cmd.clear_end = next_operand(p);
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

// warn [<switch>]: 1 on, 0 off, -1 back to the state before the last switch.
void parse_warn(LineParse& p) {
  SharedRpn rpn;
  if (at_operand_end(p, p.i + 1)) {
    ++p.i;
    rpn = share_rpn(literal_to_rpn(Value(mpz_class(-1))));
  } else {
    rpn = next_operand(p);
  }
  p.emit(ExprCmd{"warn", std::move(rpn), p.dir});
}

}  // namespace

void parse_directive(LineParse& p, std::string_view symlow, LoopBack& loop_back) {
  if (symlow == "cpu")
    parse_cpu(p);
  else if (symlow == "canvas")
    parse_canvas(p);
  else if (symlow == "org")
    parse_org(p);
  else if (symlow == "skip")
    parse_skip(p);
  else if (symlow == "align")
    parse_align(p);
  else if (symlow == "equb" || symlow == "equs" || symlow == "equw" || symlow == "equd")
    parse_data(p, symlow);
  else if (symlow == "print" || symlow == "error")
    parse_print(p, symlow);
  else if (symlow == "randomize")
    parse_randomize(p);
  else if (symlow == "assert")
    parse_assert(p);
  else if (symlow == "guard")
    parse_guard(p);
  else if (symlow == "for")
    parse_for(p);
  else if (symlow == "next")
    loop_back = parse_next(p);
  else if (symlow == "include")
    parse_include(p);
  else if (symlow == "incbin")
    parse_incbin(p);
  else if (symlow == "export")
    parse_export(p);
  else if (symlow == "save")
    parse_save(p);
  else if (symlow == "copyblock")
    parse_copyblock(p);
  else if (symlow == "clear")
    parse_clear(p);
  else if (symlow == "warn")
    parse_warn(p);
  else if (symlow == "macro")
    parse_macro_directive(p);
  else
    p.fail("unexpected 'endmacro' directive");
}

}  // namespace vorel
