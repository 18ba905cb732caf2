// Pass 2: the driver over a file's command lines, the executor of one
// command-line entry, and the rules its handlers share.
#include <algorithm>
#include <cmath>
#include <new>

#include "frame/state.h"
#include "passes/pass2_internal.h"

namespace vorel {

using namespace pass2_detail;

// ---- Driver ------------------------------------------------------------------------

static void run_records(std::span<const Command> commands, LineContext& ctx);

CodeList pass2(const CommandLines& command_lines, ScopeId dir) {
  if (frame_state.verbose_output && !command_lines.empty()) {
    const Name first = command_lines.front().fname;
    print_message("Assembling \"" + text_for_message(first ? *first : std::string()) + "\"",
                  stdout);
  }
  CodeList code;
  number_code_list(code);
  // Every entry names the one file: only the line, and where its units
  // start, change from one entry to the next.
  LineContext ctx{pass2, command_lines.fname(), 0, code.units, 0, dir, code.number};
  // The code's room counts toward the bound on bytes held: a growth that
  // would pass it is reported at the line under way.
  try {
    command_lines.for_each_entry(
        [&](int line_nr, CommandSpan records) {
          ctx.line_nr = line_nr;
          ctx.line_start = code.units.size();
          run_records(records, ctx);
        },
        // A data byte kept in its entry (most bytes of a loop).
        [&](int line_nr, const InlineDataByte& data) {
          ctx.line_nr = line_nr;
          ctx.line_start = code.units.size();
          poll_interrupt();
          assemble_inline_byte(data, ctx);
        },
        // A lone scope change (the `next` of every loop iteration) is read
        // from the entry itself.
        [&](ScopeId scope) { ctx.dir = scope; });
  } catch (const HeldBytesExceeded&) {
    too_many_held_value_bytes(ctx.fname, ctx.line_nr);
  } catch (const std::bad_alloc&) {
    note_shortage_at(ctx.fname, ctx.line_nr);
    throw;
  }
  return code;
}

// ---- Executor ----------------------------------------------------------------------

// Runs the handler of one DIRECTIVE record. Every directive belongs to
// exactly one record shape, so the shape and then the directive pick the
// handler. The shapes run_records reads in place never come here.
static void assemble_directive(const Command& cmd, LineContext& ctx) {
  struct Dispatch {
    LineContext& ctx;
    void operator()(const InstructionCmd&) const {}
    void operator()(const DirLevelCmd&) const {}
    void operator()(const ByteDataCmd&) const {}
    void operator()(const IntCmd& c) const { assemble_int_directive(c, ctx); }
    void operator()(const OrgCmd& c) const { assemble_org(c, ctx); }
    void operator()(const ExprCmd& c) const {
      switch (c.directive) {
        case Directive::WARN:
          return assemble_warn(c, ctx);
        case Directive::EQUW:
        case Directive::EQUD:
          return assemble_word_data(c, ctx);
        case Directive::RANDOMIZE:
          return assemble_randomize(c, ctx);
        case Directive::ASSERT:
          return assemble_assert(c, ctx);
        case Directive::GUARD:
          return assemble_guard(c, ctx);
        // Every other directive's records take another shape, or none: no
        // default, so that a directive added later is named here by the
        // compiler until its place is decided.
        case Directive::PRINT:
        case Directive::ORG:
        case Directive::INCLUDE:
        case Directive::INCBIN:
        case Directive::EQUB:
        case Directive::EQUS:
        case Directive::IF:
        case Directive::ELIF:
        case Directive::ELSE:
        case Directive::ENDIF:
        case Directive::FOR:
        case Directive::NEXT:
        case Directive::SKIP:
        case Directive::ALIGN:
        case Directive::SAVE:
        case Directive::ERROR:
        case Directive::MACRO:
        case Directive::ENDMACRO:
        case Directive::CANVAS:
        case Directive::CPU:
        case Directive::COPYBLOCK:
        case Directive::CLEAR:
        case Directive::EXPORT:
          return;
      }
    }
    void operator()(const PrintCmd& c) const { assemble_print(c, ctx); }
    void operator()(const CondCmd& c) const { assemble_condition(c, ctx); }
    void operator()(const ForCmd& c) const { assemble_for(c, ctx); }
    void operator()(const IncludeCmd& c) const { assemble_include(c, ctx); }
    void operator()(const IncbinCmd& c) const { assemble_incbin(c, ctx); }
    void operator()(const ExportCmd& c) const { assemble_export(c, ctx); }
    void operator()(const SaveCmd& c) const { assemble_save(c, ctx); }
    void operator()(const CopyblockCmd& c) const { assemble_copyblock(c, ctx); }
    void operator()(const ClearCmd& c) const { assemble_clear(c, ctx); }
  };
  visit_command(Dispatch{ctx}, cmd);
}

// The records of one entry, in order: the common ones read in place from
// their shape, the other directives through their handlers. Inline in the
// driver's loop, which runs it for every entry.
[[gnu::always_inline]] static inline void run_records(std::span<const Command> commands,
                                                      LineContext& ctx) {
  for (const Command& cmd : commands) {
    poll_interrupt();
    if (const ByteDataCmd* data = command_shape<ByteDataCmd>(cmd)) {
      assemble_byte_data(*data, ctx);
    } else if (const InstructionCmd* instruction = command_shape<InstructionCmd>(cmd)) {
      assemble_instruction(*instruction, ctx);
    } else if (const DirLevelCmd* level = command_shape<DirLevelCmd>(cmd)) {
      ctx.dir = level->dir;
    } else {
      assemble_directive(cmd, ctx);
    }
  }
}

ScopeId assemble_commands(Pass2Func pass2_func, std::span<const Command> commands, ScopeId dir,
                          Name fname, int line_nr, CodeList& code) {
  LineContext ctx{pass2_func, fname, line_nr, code.units, code.units.size(), dir, code.number};
  try {
    run_records(commands, ctx);
  } catch (const HeldBytesExceeded&) {
    too_many_held_value_bytes(fname, line_nr);
  } catch (const std::bad_alloc&) {
    note_shortage_at(fname, line_nr);
    throw;
  }
  return ctx.dir;
}

// ---- Shared rules ------------------------------------------------------------------

namespace pass2_detail {

EvalResult evaluate(const SharedRpn& rpn, ScopeId eval_scope, const LineContext& ctx) {
  static const RpnList empty;
  return rpn_evaluate(rpn ? *rpn : empty, eval_scope, ctx.fname, ctx.line_nr);
}

std::optional<int64_t> evaluate_small(const SharedRpn& rpn, ScopeId eval_scope) {
  // No expression is the integer 0, as for rpn_evaluate.
  if (!rpn || rpn->empty()) return 0;
  return evaluate_int64(rpn, eval_scope);
}

EvalResult evaluate_rest(const SharedRpn& rpn, ScopeId eval_scope, const LineContext& ctx) {
  // The walk has already failed, and it changed nothing that the general
  // path reads differently: it need not be tried twice.
  return evaluate_general(*rpn, eval_scope, ctx.fname, ctx.line_nr);
}

void require_resolved(const EvalResult& v, Directive d, const LineContext& ctx) {
  if (is_unresolved(v))
    error("unable to evaluate expression in '" + std::string(directive_word(d)) +
              "' directive: unresolved symbol(s)",
          ctx.fname, ctx.line_nr);
}

void reject_text(const EvalResult& v, Directive d, const LineContext& ctx) {
  if (is_text(v))
    error("strings are not allowed for directive '" + std::string(directive_word(d)) + "'",
          ctx.fname, ctx.line_nr);
}

mpz_class integer_part(const EvalResult& number, std::string_view what, const LineContext& ctx) {
  if (is_int(number)) return std::get<mpz_class>(number);
  // An infinity or a NaN has no integer part to compare or emit.
  std::optional<mpz_class> n = finite_integer_part(std::get<double>(number));
  if (!n) error(std::string(what) + " is infinite or not a number", ctx.fname, ctx.line_nr);
  return std::move(*n);
}

int64_t read_address(const SharedRpn& rpn, ScopeId eval_scope, std::string_view what, Directive d,
                     std::initializer_list<AddressRange> accepted, const LineContext& ctx) {
  EvalResult val = evaluate(rpn, eval_scope, ctx);
  const std::string name =
      std::string(what) + " address in '" + std::string(directive_word(d)) + "' directive";
  if (!isnumber(val, ctx.fname, ctx.line_nr))
    error(name + " must evaluate to a number", ctx.fname, ctx.line_nr);
  mpz_class a = integer_part(val, name, ctx);
  for (const AddressRange& r : accepted)
    if (a >= r.low && a <= r.high) return a.get_si();
  error(name + " is out of range", ctx.fname, ctx.line_nr);
}

AddressBlock read_block(const SharedRpn& start, const SharedRpn& end, ScopeId eval_scope,
                        Directive d, const LineContext& ctx) {
  AddressBlock b;
  b.start = read_address(start, eval_scope, "start", d, {{0, 65535}}, ctx);
  b.end = read_address(end, eval_scope, "end", d, {{0, MEMORY_SIZE}}, ctx);
  if (b.start > b.end)
    error("start address in '" + std::string(directive_word(d)) +
              "' directive must be less than or equal to end address",
          ctx.fname, ctx.line_nr);
  return b;
}

bool integer_form_matches(const EvalResult& v, int64_t recorded, std::string_view what,
                          const LineContext& ctx) {
  if (!isnumber(v, ctx.fname, ctx.line_nr)) return false;
  mpz_class part = integer_part(v, what, ctx);
  return mpz_cmp_si(part.get_mpz_t(), recorded) == 0;
}

// An integer against a double compares the exact values; a NaN equals
// nothing.
static bool int_equals_double(const mpz_class& z, double d) {
  return !std::isnan(d) && mpz_cmp_d(z.get_mpz_t(), d) == 0;
}

bool numeric_form_matches(const EvalResult& v, const Value& recorded, const LineContext& ctx) {
  if (!isnumber(v, ctx.fname, ctx.line_nr) || is_text(recorded)) return false;
  if (is_int(v)) {
    const mpz_class& z = std::get<mpz_class>(v);
    return is_int(recorded) ? z == std::get<mpz_class>(recorded)
                            : int_equals_double(z, std::get<double>(recorded));
  }
  double d = std::get<double>(v);
  return is_int(recorded) ? int_equals_double(std::get<mpz_class>(recorded), d)
                          : d == std::get<double>(recorded);
}

bool path_form_matches(const EvalResult& v, Name recorded) {
  if (!is_text(v)) return false;
  return recorded && opened_path(std::get<std::string>(v)) == *recorded;
}

void make_room(CodeUnits& code) { code.reserve(std::max<size_t>(16, 2 * code.size())); }

std::string display_text(const EvalResult& v) {
  if (is_int(v)) return std::get<mpz_class>(v).get_str();
  if (is_float(v)) return format_double(std::get<double>(v));
  if (is_text(v)) return std::get<std::string>(v);
  return {};
}

}  // namespace pass2_detail
}  // namespace vorel
