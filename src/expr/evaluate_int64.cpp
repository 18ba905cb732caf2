// The integer walk of an evaluation: one pass over the stored expression in
// reverse Polish order on a stack of 64-bit integers, for the common case of
// integer operands and operators. It gives up at the first thing it does not
// cover, and the general road (substitution, then the calculator) takes over.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/state.h"

namespace vorel {

namespace {

// Bounds of the walk; beyond them the general road, with its memo of stored
// expressions, does the work: the deepest operand stack of one expression,
// the deepest nesting of stored expressions, and the tokens one walk may
// visit (a chain like a1 = a0 + a0, a2 = a1 + a1, ... doubles them at every
// level).
constexpr int INT64_STACK = 32;
constexpr int INT64_NESTING = 8;
constexpr int INT64_TOKENS = 256;

// What one token is to the walk: an integer operand, an operator (its index
// in `operators`) or something the walk leaves to the general road.
struct WalkStep {
  enum { OPERAND, OPERATOR, OTHER } kind;
  int64_t value = 0;
  int op = -1;
};

WalkStep operator_step(const Token& t) {
  const int op = token_operator_index(t);
  if (op < 0) return {WalkStep::OTHER};
  return {WalkStep::OPERATOR, 0, op};
}

// An integer below 2^63 in magnitude; the general road takes any other.
WalkStep int64_step(const mpz_class& z) {
  if (const std::optional<int64_t> v = mpz_int64(z)) return {WalkStep::OPERAND, *v};
  return {WalkStep::OTHER};
}

struct Int64Walk {
  int tokens_left = INT64_TOKENS;

  std::optional<int64_t> run(RpnView rpn, ScopeId dir, int depth);
  WalkStep step(const Token& t, ScopeId dir, int depth);
  WalkStep stored(const ScopedRpn& stored, Name sym, ScopeId dir, int depth);
};

// As substitution sees a token: the name table first (a symbol named like an
// operator word is a symbol), then the operator words; a value that is no
// 64-bit integer and an undefined name stop the walk.
WalkStep Int64Walk::step(const Token& t, ScopeId dir, int depth) {
  if (t.kind == TOKEN::INTEGER) {
    if (t.big) return {WalkStep::OTHER};
    return {WalkStep::OPERAND, t.v.i};
  }
  if (t.kind != TOKEN::IDENTIFIER) return operator_step(t);
  SymbolLookup found = lookup_in_nametable_upstream(t.v.name, dir);
  if (found.counter) return {WalkStep::OPERAND, *found.counter};
  if (found.entry == nullptr) return operator_step(t);
  if (const Value* v = std::get_if<Value>(found.entry)) {
    const mpz_class* z = std::get_if<mpz_class>(v);
    if (z == nullptr) return {WalkStep::OTHER};
    return int64_step(*z);
  }
  if (const ScopedRpn* s = std::get_if<ScopedRpn>(found.entry))
    return stored(*s, t.v.name, dir, depth);
  // A macro's name is no operand: an operator word or undefined.
  return operator_step(t);
}

// A stored expression walked in its own scope. In pass 2 the entry becomes
// its Value for good, as substitution would make it: the general road, if it
// must take over, then reads the same value there.
WalkStep Int64Walk::stored(const ScopedRpn& s, Name sym, ScopeId dir, int depth) {
  if (depth + 1 >= INT64_NESTING || !s.rpn) return {WalkStep::OTHER};
  const std::optional<int64_t> v = run(*s.rpn, s.eval_scope, depth + 1);
  if (!v) return {WalkStep::OTHER};
  if (frame_state.current_pass == 2)
    update_in_nametable_upstream(sym, dir, Value(std::in_place_index<0>, static_cast<long>(*v)));
  return {WalkStep::OPERAND, *v};
}

std::optional<int64_t> Int64Walk::run(RpnView rpn, ScopeId dir, int depth) {
  tokens_left -= static_cast<int>(std::min(rpn.size(), size_t{INT64_TOKENS + 1}));
  if (tokens_left < 0) return std::nullopt;
  int64_t stack[INT64_STACK];
  int n = 0;
  for (const Token& t : rpn) {
    const WalkStep step = this->step(t, dir, depth);
    if (step.kind == WalkStep::OTHER) return std::nullopt;
    if (step.kind == WalkStep::OPERAND) {
      if (n == INT64_STACK) return std::nullopt;
      stack[n++] = step.value;
      continue;
    }
    // A missing operand is the calculator's message to give.
    const Operator& info = operators[step.op];
    std::optional<int64_t> r;
    if (info.has(OP_BINARY)) {
      if (n < 2) return std::nullopt;
      r = small_binary(info.op, stack[n - 2], stack[n - 1]);
      --n;
    } else {
      if (n < 1) return std::nullopt;
      r = small_unary(info.op, stack[n - 1]);
    }
    if (!r) return std::nullopt;
    stack[n - 1] = *r;
  }
  // Anything but one result is the calculator's "bad expression".
  if (n != 1) return std::nullopt;
  return stack[0];
}

}  // namespace

std::optional<int64_t> evaluate_int64(RpnView rpn, ScopeId dir) {
  return Int64Walk{}.run(rpn, dir, 0);
}

}  // namespace vorel
