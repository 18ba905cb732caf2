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
// expressions, does the work: the deepest nesting of stored expressions, and
// the tokens one walk may visit (a chain like a1 = a0 + a0, a2 = a1 + a1, ...
// doubles them at every level). No expression of more tokens is walked, and
// a token pushes one operand at most, so the operand stack of one
// expression never holds more: pushing needs no test.
constexpr int INT64_NESTING = 8;
constexpr int INT64_TOKENS = 256;
constexpr int INT64_STACK = INT64_TOKENS;

// What a name is to the walk: an integer operand, an operator (its index in
// `operators`) or something the walk leaves to the general road.
struct NameStep {
  enum Kind : uint8_t { OPERAND, OPERATOR, OTHER } kind;
  int op = -1;
  int64_t value = 0;
};

struct Int64Walk {
  int tokens_left = INT64_TOKENS;

  std::optional<int64_t> run(RpnView rpn, ScopeId dir, int depth);
  // Inline in the walk's loop, which reads most names.
  [[gnu::always_inline]] NameStep name(const Token& t, ScopeId dir, int depth);
  NameStep stored(const ScopedRpn& stored, Name sym, ScopeId dir, int depth);
};

// The value of an expression that is one integer literal of 64 bits, as
// most operands and stored expressions are: it needs no walk.
inline std::optional<int64_t> lone_literal(RpnView rpn) {
  if (rpn.size() != 1 || rpn[0].kind != TOKEN::INTEGER || rpn[0].big) return std::nullopt;
  return rpn[0].v.i;
}

// A word that names no operand: an operator word, else the end of the walk.
NameStep word_step(const Token& t) {
  const int op = token_operator_index(t);
  if (op < 0) return {NameStep::OTHER};
  return {NameStep::OPERATOR, op};
}

// As substitution sees a name: the name table first (a symbol named like an
// operator word is a symbol), then the operator words; a value that is no
// 64-bit integer and an undefined name stop the walk.
inline NameStep Int64Walk::name(const Token& t, ScopeId dir, int depth) {
  const SymbolLookup found = lookup_in_nametable_upstream(t.v.name, dir);
  // A bound integer reads as an entry holding it: -2^63 goes the general road.
  if (found.integer)
    return *found.integer == INT64_MIN ? NameStep{NameStep::OTHER}
                                       : NameStep{NameStep::OPERAND, -1, *found.integer};
  if (found.entry == nullptr) {
    if (found.counter) return {NameStep::OPERAND, -1, *found.counter};
    return word_step(t);
  }
  if (const Value* value = std::get_if<Value>(found.entry)) {
    // Below 2^63 in magnitude; the general road takes any other value.
    const mpz_class* z = std::get_if<mpz_class>(value);
    const std::optional<int64_t> v = z ? mpz_int64(*z) : std::nullopt;
    if (!v) return {NameStep::OTHER};
    return {NameStep::OPERAND, -1, *v};
  }
  if (const ScopedRpn* s = std::get_if<ScopedRpn>(found.entry))
    return stored(*s, t.v.name, dir, depth);
  // A macro's name is no operand: an operator word or undefined.
  return word_step(t);
}

// A stored expression walked in its own scope. In pass 2 the entry becomes
// its Value for good, as substitution would make it: the general road, if it
// must take over, then reads the same value there.
NameStep Int64Walk::stored(const ScopedRpn& s, Name sym, ScopeId dir, int depth) {
  if (depth + 1 >= INT64_NESTING || !s.rpn) return {NameStep::OTHER};
  std::optional<int64_t> v = lone_literal(*s.rpn);
  if (!v) v = run(*s.rpn, s.eval_scope, depth + 1);
  if (!v) return {NameStep::OTHER};
  if (frame_state.current_pass == 2)
    update_in_nametable_upstream(sym, dir, Value(std::in_place_index<0>, static_cast<long>(*v)));
  return {NameStep::OPERAND, -1, *v};
}

// One operator on the top of the stack of `n` operands; false where the
// general road must take over (a missing operand is the calculator's message
// to give).
inline bool apply(int op, int64_t* stack, int& n) {
  const Operator& info = operators[op];
  std::optional<int64_t> r;
  if (info.has(OP_BINARY)) {
    if (n < 2) return false;
    r = small_binary(info.op, stack[n - 2], stack[n - 1]);
    --n;
  } else {
    if (n < 1) return false;
    r = small_unary(info.op, stack[n - 1]);
  }
  if (!r) return false;
  stack[n - 1] = *r;
  return true;
}

// The operation of an operator token told by its kind alone.
constexpr CALC_OP kind_operation(TOKEN kind) {
  return static_cast<CALC_OP>(fixed_kind_operator(kind) + 1);  // the row of CALC_OP(i + 1) is i
}

// The commonest operators, each computed with its operation known where it
// is called, so that it costs no look-up in the table and no dispatch on the
// operation. An operator of the other class gives no value, and the general
// road takes over as for any operator outside the walk.
template <TOKEN KIND>
inline bool apply_binary(int64_t* stack, int& n) {
  static_assert(fixed_kind_operator(KIND) >= 0, "a kind that spells an operator");
  if (n < 2) return false;
  const std::optional<int64_t> r = small_binary(kind_operation(KIND), stack[n - 2], stack[n - 1]);
  if (!r) return false;
  stack[n - 2] = *r;
  --n;
  return true;
}
template <TOKEN KIND>
inline bool apply_unary(int64_t* stack, int n) {
  static_assert(fixed_kind_operator(KIND) >= 0, "a kind that spells an operator");
  if (n < 1) return false;
  const std::optional<int64_t> r = small_unary(kind_operation(KIND), stack[n - 1]);
  if (!r) return false;
  stack[n - 1] = *r;
  return true;
}

std::optional<int64_t> Int64Walk::run(RpnView rpn, ScopeId dir, int depth) {
  tokens_left -= static_cast<int>(std::min(rpn.size(), size_t{INT64_TOKENS + 1}));
  if (tokens_left < 0) return std::nullopt;
  int64_t stack[INT64_STACK];
  int n = 0;
  for (const Token& t : rpn) {
    switch (t.kind) {
      case TOKEN::INTEGER:
        if (t.big) return std::nullopt;
        stack[n++] = t.v.i;
        continue;
      case TOKEN::IDENTIFIER: {
        const NameStep s = name(t, dir, depth);
        if (s.kind == NameStep::OPERAND) {
          stack[n++] = s.value;
          continue;
        }
        if (s.kind != NameStep::OPERATOR || !apply(s.op, stack, n)) return std::nullopt;
        continue;
      }
      // The commonest operators, each with its operation known here.
      case TOKEN::PLUS:
        if (!apply_binary<TOKEN::PLUS>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::MINUS:
        if (!apply_binary<TOKEN::MINUS>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::ASTERISK:
        if (!apply_binary<TOKEN::ASTERISK>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::AMPERSAND:
        if (!apply_binary<TOKEN::AMPERSAND>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::PIPE:
        if (!apply_binary<TOKEN::PIPE>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::CARET:
        if (!apply_binary<TOKEN::CARET>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::SHIFT_LEFT:
        if (!apply_binary<TOKEN::SHIFT_LEFT>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::SHIFT_RIGHT:
        if (!apply_binary<TOKEN::SHIFT_RIGHT>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::LOBYTE:
        if (!apply_unary<TOKEN::LOBYTE>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::HIBYTE:
        if (!apply_unary<TOKEN::HIBYTE>(stack, n)) return std::nullopt;
        continue;
      case TOKEN::NEG:
        if (!apply_unary<TOKEN::NEG>(stack, n)) return std::nullopt;
        continue;
      default: {
        // The other operator tokens: by their kind where it tells them,
        // else (an "=" inside an expression) by the token.
        int op = fixed_kinds[static_cast<size_t>(t.kind)];
        if (op < 0) op = token_operator_index(t);
        if (op < 0 || !apply(op, stack, n)) return std::nullopt;
        continue;
      }
    }
  }
  // Anything but one result is the calculator's "bad expression".
  if (n != 1) return std::nullopt;
  return stack[0];
}

}  // namespace

std::optional<int64_t> evaluate_int64(RpnView rpn, ScopeId dir) {
  // Most operands are one token: a literal, or a name whose value is read
  // without setting up a walk's stack (an operator word alone is no value).
  if (std::optional<int64_t> v = lone_literal(rpn)) return v;
  Int64Walk walk;
  if (rpn.size() == 1 && rpn[0].kind == TOKEN::IDENTIFIER) {
    const NameStep s = walk.name(rpn[0], dir, 0);
    if (s.kind != NameStep::OPERAND) return std::nullopt;
    return s.value;
  }
  return walk.run(rpn, dir, 0);
}

}  // namespace vorel
