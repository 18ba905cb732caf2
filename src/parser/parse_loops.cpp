// for and next: pass 1 unrolls every loop. `for` opens the first
// iteration's scope and pushes the loop on for_stack; a `next` that loops
// sends pass 1 back to the token that ended the `for` statement, in a fresh
// scope for the next iteration.
#include "expr/expr.h"
#include "frame/state.h"
#include "parser/line_templates.h"
#include "parser/parser.h"
#include "parser/parser_internal.h"

namespace vorel {

namespace {

// Loop values are integers, or doubles when any of start, end and step is.
bool both_int(const Value& a, const Value& b) { return is_int(a) && is_int(b); }
int sign_of(const Value& v) {
  if (is_int(v)) return sgn(std::get<mpz_class>(v));
  double d = std::get<double>(v);
  return d > 0 ? 1 : d < 0 ? -1 : 0;  // NaN counts as neither
}
bool less(const Value& a, const Value& b) {
  return both_int(a, b) ? std::get<mpz_class>(a) < std::get<mpz_class>(b)
                        : number_to_double(a) < number_to_double(b);
}
bool less_equal(const Value& a, const Value& b) {
  return both_int(a, b) ? std::get<mpz_class>(a) <= std::get<mpz_class>(b)
                        : number_to_double(a) <= number_to_double(b);
}
bool equal(const Value& a, const Value& b) {
  return both_int(a, b) ? std::get<mpz_class>(a) == std::get<mpz_class>(b)
                        : number_to_double(a) == number_to_double(b);
}
Value add(const Value& a, const Value& b) {
  if (both_int(a, b)) return mpz_class(std::get<mpz_class>(a) + std::get<mpz_class>(b));
  return number_to_double(a) + number_to_double(b);
}
bool is_zero(const Value& v) { return !number_is_true(v); }

// The integer as 64 bits when it is one that fits, else none.
std::optional<int64_t> small_integer(const Value& v) {
  const mpz_class* z = std::get_if<mpz_class>(&v);
  return z ? mpz_int64(*z) : std::nullopt;
}

// The value after `v` in a loop of 64-bit end and step, when the sum is an
// integer of 64 bits too; else none, and the general path advances it.
std::optional<int64_t> small_next(const ForInfo& loop, int64_t v) {
  int64_t next;
  if (!loop.small || __builtin_add_overflow(v, loop.small_step, &next)) return std::nullopt;
  return next;
}
// The same for a variable held as a Value.
std::optional<int64_t> small_next(const ForInfo& loop, const Value& value) {
  const std::optional<int64_t> v = loop.small ? small_integer(value) : std::nullopt;
  return v ? small_next(loop, *v) : std::nullopt;
}

// The fewest iterations a loop that passed the start and end checks runs.
// Integers give the exact count. Doubles advance by rounded addition, which
// moves the value by at most twice the step (or not at all, which `next`
// reports), so half the quotient bounds their count from below; a NaN bound
// gives NaN, which no limit test takes as over.
double least_iterations(const Value& start, const Value& end, const Value& step) {
  if (is_int(step)) {
    const mpz_class span = std::get<mpz_class>(end) - std::get<mpz_class>(start);
    return mpz_class(span / std::get<mpz_class>(step) + 1).get_d();
  }
  const double quotient =
      (std::get<double>(end) - std::get<double>(start)) / std::get<double>(step);
  return quotient / 2 + 1;
}

[[noreturn]] void too_many_iterations(const LineParse& p) {
  p.fail("for/next loop runs more than " + std::to_string(MAX_FOR_ITERATIONS) + " iterations");
}
[[noreturn]] void too_many_iterations_in_total(const LineParse& p) {
  p.fail("for/next loops run more than " + std::to_string(MAX_TOTAL_ITERATIONS) +
         " iterations in total");
}

// A bound of a `for` as read: its expression and its value, a number; an
// integer of 64 bits is kept as such (`val` unset) until a Value is needed.
struct Bound {
  SharedRpn rpn;
  std::optional<int64_t> small;
  Value val;
  // The value as a Value, made from the small integer where there is one.
  void make_value() {
    if (small) val = Value(std::in_place_index<0>, static_cast<long>(*small));
  }
};

// The bound at the position, read past: the common integer of 64 bits
// without a big integer, anything else by the general path and its checks.
Bound read_bound(LineParse& p, ScopeId outer) {
  ConvertedRpn c = convert_expression(p, p.i);
  Bound b{std::move(c.rpn), std::nullopt, Value()};
  if (!b.rpn->empty()) b.small = evaluate_int64(b.rpn, outer);
  if (!b.small) {
    std::optional<Value> v = accepted_value(evaluate_general(*b.rpn, outer, p.fname, p.line_nr),
                                            p.fname, p.line_nr, false);
    if (!v) p.fail("unable to evaluate expression in 'for' directive");
    b.val = std::move(*v);
  }
  p.i += static_cast<size_t>(c.step);
  return b;
}

// The fewest iterations of a loop of 64-bit integers whose bounds passed the
// direction checks, as least_iterations counts them; none where the span
// does not fit in 64 bits (the general path counts it).
std::optional<double> small_least_iterations(int64_t start, int64_t end, int64_t step) {
  if (step == 0) return 0;  // refused before the count matters
  int64_t span;
  if (__builtin_sub_overflow(end, start, &span) || (span == INT64_MIN && step == -1))
    return std::nullopt;
  return static_cast<double>(span / step) + 1;
}

// The checks of a loop's bounds before its first iteration; `least` is its
// fewest iterations.
void check_bounds(const LineParse& p, bool zero_step, bool end_before_start, bool start_before_end,
                  double least) {
  if (zero_step) p.fail("step in a for/next loop can't be zero");
  if (end_before_start)
    p.fail("start value of for/next loop should be less than or equal to end value");
  if (start_before_end)
    p.fail("start value of for/next loop should be greater than or equal to end value");
  // A loop known to run too long is refused before its first iteration.
  if (least > static_cast<double>(MAX_FOR_ITERATIONS)) too_many_iterations(p);
  if (static_cast<double>(parser_state.loop_iterations) + least >
      static_cast<double>(MAX_TOTAL_ITERATIONS))
    too_many_iterations_in_total(p);
}

}  // namespace

// for <name>, <start>, <end> [, <step>]
void parse_for(LineParse& p) {
  const ScopeId outer = p.dir;
  ++p.i;
  const Token& var = p.cur();
  // The program-counter pseudo-symbols cannot hold a loop value.
  if (var.kind != TOKEN::IDENTIFIER || *var.v.name == "$PC" || *var.v.name == "$LPC")
    p.fail("directive 'for' needs a loop variable");
  const Name for_var = var.v.name;
  ++p.i;
  if (p.cur().kind != TOKEN::COMMA) p.fail("directive 'for' needs a start value");
  ++p.i;
  Bound start = read_bound(p, outer);
  if (p.cur().kind != TOKEN::COMMA) p.fail("directive 'for' needs an end value");
  ++p.i;
  Bound end = read_bound(p, outer);
  Bound step;
  const bool step_given = p.cur().kind == TOKEN::COMMA;
  if (step_given) {
    ++p.i;
    step = read_bound(p, outer);
  } else if (start.small && end.small) {
    step.small = 1;
  }
  // Most loops count in integers of 64 bits, checked without big integers.
  std::optional<double> small_least;
  if (start.small && end.small && step.small)
    small_least = small_least_iterations(*start.small, *end.small, *step.small);
  start.make_value();
  end.make_value();
  step.make_value();
  // A step left out is 1, a double where a bound is one.
  if (!step_given) {
    if (!step.small) step.val = both_int(start.val, end.val) ? Value(mpz_class(1)) : Value(1.0);
    step.rpn = share_rpn(literal_to_rpn(step.val));
  }
  if (small_least) {
    const int64_t s = *start.small, e = *end.small, st = *step.small;
    check_bounds(p, st == 0, st > 0 && e < s, st < 0 && s < e, *small_least);
  } else {
    // The start may become a double below: it is entered as its Value.
    start.small.reset();
    if (!is_int(start.val) || !is_int(end.val) || !is_int(step.val)) {
      start.val = number_to_double(start.val);
      end.val = number_to_double(end.val);
      step.val = number_to_double(step.val);
    }
    const int direction = sign_of(step.val);
    const bool zero = is_zero(step.val);
    check_bounds(p, zero, !zero && direction > 0 && less(end.val, start.val),
                 !zero && direction < 0 && less(start.val, end.val),
                 zero ? 0 : least_iterations(start.val, end.val, step.val));
  }
  ++parser_state.loop_iterations;

  ForCmd cmd;
  cmd.rpn_for_start = std::move(start.rpn);
  // A small start is entered below without its Value.
  cmd.for_start = start.small ? std::move(start.val) : start.val;
  cmd.rpn_for_end = std::move(end.rpn);
  cmd.for_end = end.val;
  cmd.rpn_for_step = std::move(step.rpn);
  cmd.for_step = step.val;
  cmd.eval_scope = outer;
  // The record keeps its values for the rest of the run.
  for (const Value* v : {&cmd.for_start, &cmd.for_end, &cmd.for_step}) note_value_kept(*v);
  p.emit(std::move(cmd));

  p.enter_scope();  // inside `outer`, the scope of the `for`
  if (start.small)
    add_integer_to_nametable(for_var, p.dir, *start.small);
  else
    add_to_nametable(for_var, p.dir, p.dir, start.val);
  // A loop reads its body lines again, this one from the token after the
  // `for` statement on.
  p.line.keep_parsed();
  std::vector<ForInfo>& loops = parser_state.for_stack;
  // The file's loops share one place for the conversions of their bodies,
  // which lives as long as the outermost of them.
  std::shared_ptr<ConversionCache> conversions =
      !loops.empty() && loops.back().file_id == &p.tokenised_lines
          ? loops.back().conversions
          : std::make_shared<ConversionCache>();
  const std::optional<int64_t> small_end = small_integer(end.val);
  const std::optional<int64_t> small_step = small_integer(step.val);
  ForInfo& loop = loops.emplace_back(ForInfo{
      p.current_i, static_cast<int>(p.line.stored_position(p.i)), for_var, std::move(end.val),
      std::move(step.val), &p.tokenised_lines, 1, std::move(conversions)});
  loop.line_nr = p.line_nr;
  if (small_end && small_step) {
    loop.small = true;
    loop.small_end = *small_end;
    loop.small_step = *small_step;
  }
  // The open loop holds its end and step until its last `next`.
  note_value_kept(loop.for_end);
  note_value_kept(loop.for_step);
  check_held_values(p.fname, p.line_nr);
}

namespace {

// The end of a loop at its `next`: pass 1 goes on after the statement.
LoopBack leave_loop(LineParse& p) {
  const ForInfo& loop = parser_state.for_stack.back();
  note_value_dropped(loop.for_end);
  note_value_dropped(loop.for_step);
  // What the loop kept of its body may go with it, the template this parse
  // records included: the recording ends here.
  p.recording = nullptr;
  parser_state.for_stack.pop_back();
  ++p.i;
  return LoopBack{};
}

// The bounds on iterations, then the scope of the next iteration, entered.
// Inline: every looping `next` runs it, and a call of its own would cost
// about as much as its checks.
[[gnu::always_inline]] inline void begin_iteration(LineParse& p, ForInfo& loop) {
  if (++loop.iterations > MAX_FOR_ITERATIONS) too_many_iterations(p);
  if (++parser_state.loop_iterations > MAX_TOTAL_ITERATIONS) too_many_iterations_in_total(p);
  p.enter_scope();
}

}  // namespace

// next: advances the innermost loop of this file; while it goes on, the
// parse returns and pass 1 resumes at the end of the `for` statement.
LoopBack parse_next(LineParse& p) {
  // A loop opened in another file cannot be resumed here: its line index
  // means nothing among this file's lines.
  if (parser_state.for_stack.empty() || parser_state.for_stack.back().file_id != &p.tokenised_lines)
    p.fail("no matching 'for' was found for 'next' directive");
  ForInfo& loop = parser_state.for_stack.back();
  // What the iteration's scope holds under the name now: the integer this
  // loop bound, or an entry (whatever the body left in it).
  const SymbolLookup found = lookup_in_nametable(loop.for_var, p.dir);
  const Value* current = found.entry ? std::get_if<Value>(found.entry) : nullptr;
  // Only a number can be advanced; a stored expression of that name in a
  // brace block is as wrong as no entry at all.
  if (!found.integer && (current == nullptr || is_text(*current)))
    p.fail("can't find 'for' loop variable '" + text_for_message(*loop.for_var) +
           "' (unmatched curly braces in for/next?)");

  p.leave_scope();
  // Most loops count in integers of 64 bits: no big integer is made.
  // A step never 0 always changes such a value.
  const std::optional<int64_t> small =
      found.integer ? small_next(loop, *found.integer) : small_next(loop, *current);
  if (small) {
    const bool goes_on = loop.small_step > 0 ? *small <= loop.small_end : loop.small_end <= *small;
    if (!goes_on) return leave_loop(p);
    begin_iteration(p, loop);
    add_integer_to_nametable(loop.for_var, p.dir, *small);
    return LoopBack{true, loop.line_i, loop.token_t};
  }
  // Entries never move, and none is stored before the value's last use.
  Value bound;
  const Value& value =
      found.integer ? (bound = Value(std::in_place_index<0>, static_cast<long>(*found.integer)))
                    : *current;
  Value next = add(value, loop.for_step);
  const int direction = sign_of(loop.for_step);
  const bool goes_on = (direction > 0 && less_equal(next, loop.for_end)) ||
                       (direction < 0 && less_equal(loop.for_end, next));
  if (!goes_on) return leave_loop(p);
  // Bounds that keep every loop finite.
  if (equal(next, value))
    p.fail("for/next loop variable no longer changes (step too small for its value)");
  begin_iteration(p, loop);
  add_to_nametable(loop.for_var, p.dir, p.dir, std::move(next));
  check_held_values(p.fname, p.line_nr);
  return LoopBack{true, loop.line_i, loop.token_t};
}

}  // namespace vorel
