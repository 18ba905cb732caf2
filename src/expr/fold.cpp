// Folding of constant subexpressions in a converted list. Most operands of a
// program hold some (`#0 & &FF`, `&0400+0`, `(0 >> 8) & &FF`), and every list
// that is kept is walked again in pass 2: one literal in their place costs
// less memory per line and less work at every evaluation.
#include <cstdint>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/state.h"

namespace vorel {

namespace {

// A constant on the run: its value and where its tokens begin in the folded
// list.
struct FoldedConstant {
  int64_t value;
  size_t start;
};

// The operator of a token told by its kind alone, and computed by the
// integer walk's own rules: a word (AND, DIV, MOD ...) may name a symbol in
// some scope, and a function may draw a random number or read a text, so
// neither is ever folded.
const Operator* folding_operator(const Token& t) {
  const int op = fixed_kinds[static_cast<size_t>(t.kind)];
  if (op < 0 || operators[op].has(OP_FUNCTION)) return nullptr;
  return &operators[op];
}

// The value of `info` over the topmost of `size` values, which end before
// `top_end`, into `r`, with the number of operands it takes in `arity`;
// false where it takes more than there are or the 64-bit computation
// refuses (an overflow, a division, a shift out of range): that operator
// stays, and so does its message. -2^63 is left to the operators, as the
// integer walk leaves it.
inline bool fold_values(const Operator& info, const int64_t* top_end, size_t size, int64_t& r,
                        size_t& arity) {
  arity = info.has(OP_BINARY) ? 2 : 1;
  if (size < arity) return false;
  const bool ok = arity == 2 ? small_binary(info.op, top_end[-2], top_end[-1], r)
                             : small_unary(info.op, top_end[-1], r);
  return ok && r != INT64_MIN;
}

// The run: the constants on top of the evaluation stack since the last
// token the fold cannot see through. A literal pushes exactly one value and
// an operator told by its kind takes a fixed number, whatever the names
// around them turn out to be, so a fold within the run is the same
// subexpression the calculator would compute. A run longer than its room
// starts over, which only folds less.
struct Run {
  static constexpr size_t ROOM = 32;
  int64_t values[ROOM];
  size_t starts[ROOM];  // where each value's tokens begin in the folded list
  size_t size = 0;

  void push(int64_t value, size_t start) {
    if (size == ROOM) size = 0;
    values[size] = value;
    starts[size++] = start;
  }
  // The value of `info` over the topmost constants, which it takes off, into
  // `result` (see fold_values).
  bool fold(const Operator& info, FoldedConstant& result) {
    int64_t r;
    size_t arity;
    if (!fold_values(info, values + size, size, r, arity)) return false;
    size -= arity;
    result = FoldedConstant{r, starts[size]};
    return true;
  }
};

// What a scan of a list without writing found.
enum class FOLDS : uint8_t { NONE, WHOLE, SOME };

// The list scanned for folds, nothing written: most lists fold whole (an
// operand of literals) or not at all (a name and a literal), and neither
// needs a copy. `whole` gets the value of a list that folds whole. The
// run's values alone are kept here; a run longer than its room is no
// whole fold.
[[gnu::always_inline]] inline FOLDS scan(RpnView rpn, int64_t& whole) {
  int64_t run[Run::ROOM];
  size_t size = 0;
  bool folds = false;
  bool constant = true;  // no token but literals and folded operators
  for (const Token& t : rpn) {
    if (t.kind == TOKEN::INTEGER && !t.big) {
      if (size == Run::ROOM) {
        size = 0;
        constant = false;
      }
      run[size++] = t.v.i;
      continue;
    }
    if (const Operator* info = folding_operator(t)) {
      int64_t r;
      size_t arity;
      if (fold_values(*info, run + size, size, r, arity)) {
        size -= arity - 1;
        run[size - 1] = r;
        folds = true;
        continue;
      }
    }
    size = 0;
    constant = false;
  }
  if (!folds) return FOLDS::NONE;
  if (!constant || size != 1) return FOLDS::SOME;
  whole = run[0];
  return FOLDS::WHOLE;
}

// The list with its folds written out, into `out`.
void fold_into(RpnView rpn, RpnList& out) {
  Run run;
  out.clear();
  for (const Token& t : rpn) {
    if (t.kind == TOKEN::INTEGER && !t.big) {
      run.push(t.v.i, out.size());
    } else if (const Operator* info = folding_operator(t)) {
      FoldedConstant c;
      if (run.fold(*info, c)) {
        // The operands' tokens give way to one literal of their value.
        out.resize(c.start);
        out.push_back(make_integer(static_cast<long long>(c.value)));
        run.push(c.value, c.start);
        continue;
      }
      run.size = 0;
    } else {
      run.size = 0;
    }
    out.push_back(t);
  }
}

}  // namespace

RpnView fold_constants(RpnView rpn) {
  // The debug dumps show each list as it was written.
  if constexpr (SHOW_DEBUG_INFO) return rpn;
  if (rpn.size() < 2) return rpn;
  int64_t whole;
  RpnList& out = expr_state.folded;
  switch (scan(rpn, whole)) {
    case FOLDS::NONE:
      return rpn;
    case FOLDS::WHOLE:
      out.resize(1);
      out[0] = make_integer(static_cast<long long>(whole));
      break;
    case FOLDS::SOME:
      fold_into(rpn, out);
      break;
  }
  return RpnView(out);
}

}  // namespace vorel
