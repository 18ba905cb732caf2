// The integer walk of an evaluation: one pass over the stored expression in
// reverse Polish order on a stack of 64-bit integers, for the common case of
// integer operands and operators. It gives up at the first thing it does not
// cover, and the general path (substitution, then the calculator) takes over.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/state.h"

namespace vorel {

namespace {

// Bounds of the walk; beyond them the general path, with its memo of stored
// expressions, does the work: the deepest nesting of stored expressions, and
// the tokens one walk may visit (a chain like a1 = a0 + a0, a2 = a1 + a1, ...
// doubles them at every level). No expression of more tokens is walked, and
// a token pushes one operand at most, so the operand stack of one
// expression never holds more: pushing needs no test.
constexpr int INT64_NESTING = 8;
constexpr int INT64_TOKENS = 256;
constexpr int INT64_STACK = INT64_TOKENS;

// What the walk knows of a pooled list's form, kept in its head. Learning
// the form costs a little on top of a walk, which a list evaluated once never
// repays: a list of two tokens or more is learnt at its second evaluation,
// by a walk with every test that computes it; a list the walk gives up on (a
// name still undefined, say) is learnt at a later one.
enum WALK_FORM : uint8_t {
  FORM_UNKNOWN = 0,  // not evaluated yet
  FORM_SEEN,         // evaluated once
  // Every token an integer literal of 64 bits, a name that is no operator
  // word or an operator token told by its kind, every operator with its
  // operands and one result left: walked without testing for a literal's
  // size, a stack bound or a name as an operator word.
  FORM_PLAIN,
  // The same but for names that are operator words, each an operator: each
  // name's value is tested for a symbol in the word's place.
  FORM_PLAIN_WORDS,
  FORM_CHECKED,  // anything else: walked with every test
  // The plain form shaped as one operand and then pairs of a literal and a
  // binary operator told by its kind (`i 7 * 3 + 255 &`, `label 1 +`), as
  // most operands are: each operator applies to the result so far and the
  // literal before it, so the walk keeps one value instead of a stack.
  // Learnt where an evaluation starts (see learning_path).
  FORM_LINEAR,
};

// What a name is to the walk: an integer operand, an operator (its index in
// `operators`) or something the walk leaves to the general path.
struct NameStep {
  enum Kind : uint8_t { OPERAND, OPERATOR, OTHER } kind;
  int op = -1;
  int64_t value = 0;
};

struct Int64Walk {
  int tokens_left = INT64_TOKENS;
  // The form that the last LEARN walk to compute its list found there.
  WALK_FORM learnt = FORM_UNKNOWN;

  // Takes `tokens` from the walk's allowance: false once it is spent.
  bool spend(size_t tokens);
  // A list with every test (and with LEARN, the form it has), or one of a
  // plain form (with or without WORDS).
  template <bool CHECKED, bool LEARN = false, bool WORDS = true>
  bool walk(RpnView rpn, ScopeId dir, int depth, int64_t& value);
  bool linear(RpnView rpn, ScopeId dir, int depth, int64_t& value);
  bool run(RpnView rpn, ScopeId dir, int depth, int64_t& value);
  bool pooled(StoredRpn rpn, ScopeId dir, int depth, int64_t& value);
  bool learn(StoredRpn rpn, ScopeId dir, int depth, int64_t& value);
  // Inline in the walks' loops, which read most names.
  [[gnu::always_inline]] NameStep name(const Token& t, ScopeId dir, int depth);
  NameStep stored(const ScopedRpn& stored, Name sym, ScopeId dir, int depth);
};

// Whether an expression is one integer literal of 64 bits, as most operands
// and stored expressions are: its value needs no walk.
inline bool lone_literal(RpnView rpn) {
  return rpn.size() == 1 && rpn[0].kind == TOKEN::INTEGER && !rpn[0].big;
}

// A word that names no operand: an operator word, else the end of the walk.
NameStep word_step(const Token& t) {
  const int op = name_operator_index(t.v.name);
  if (op < 0) return {NameStep::OTHER};
  return {NameStep::OPERATOR, op};
}

// As substitution sees a name: the name table first (a symbol named like an
// operator word is a symbol), then the operator words; a value that is no
// 64-bit integer and an undefined name stop the walk.
inline NameStep Int64Walk::name(const Token& t, ScopeId dir, int depth) {
  const SymbolLookup found = lookup_in_nametable_upstream(t.v.name, dir);
  // A bound integer reads as an entry holding it: -2^63 goes the general path.
  if (found.integer)
    return *found.integer == INT64_MIN ? NameStep{NameStep::OTHER}
                                       : NameStep{NameStep::OPERAND, -1, *found.integer};
  if (found.entry == nullptr) {
    if (found.counter) return {NameStep::OPERAND, -1, *found.counter};
    return word_step(t);
  }
  if (const Value* value = std::get_if<Value>(found.entry)) {
    // Below 2^63 in magnitude; the general path takes any other value.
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
// its Value for good, as substitution would make it: the general path, if it
// must take over, then reads the same value there.
NameStep Int64Walk::stored(const ScopedRpn& s, Name sym, ScopeId dir, int depth) {
  if (depth + 1 >= INT64_NESTING || !s.rpn) return {NameStep::OTHER};
  // Most stored expressions are one literal, which needs no walk.
  const RpnView list = *s.rpn;
  int64_t v;
  if (lone_literal(list))
    v = list[0].v.i;
  else if (!pooled(s.rpn, s.eval_scope, depth + 1, v))
    return {NameStep::OTHER};
  if (frame_state.current_pass == 2)
    update_in_nametable_upstream(sym, dir, Value(std::in_place_index<0>, static_cast<long>(v)));
  return {NameStep::OPERAND, -1, v};
}

// One operator on the top of the stack, which ends before `top`; false where
// the general path must take over (a missing operand is the calculator's
// message to give). The plain form has the operands there already.
template <bool CHECKED>
inline bool apply(int op, const int64_t* stack, int64_t*& top) {
  const Operator& info = operators[op];
  if (info.has(OP_BINARY)) {
    if (CHECKED && top - stack < 2) return false;
    --top;
    return small_binary(info.op, top[-1], top[0], top[-1]);
  }
  if (CHECKED && top == stack) return false;
  return small_unary(info.op, top[-1], top[-1]);
}

// The operation of an operator token told by its kind alone.
constexpr CALC_OP kind_operation(TOKEN kind) {
  return static_cast<CALC_OP>(fixed_kind_operator(kind) + 1);  // the row of CALC_OP(i + 1) is i
}

// The commonest operators, each computed with its operation known where it
// is called, so that it costs no look-up in the table and no dispatch on the
// operation. An operator of the other class gives no value, and the general
// path takes over as for any operator outside the walk.
template <TOKEN KIND, bool CHECKED>
inline bool apply_binary(const int64_t* stack, int64_t*& top) {
  static_assert(fixed_kind_operator(KIND) >= 0, "a kind that spells an operator");
  if (CHECKED && top - stack < 2) return false;
  --top;
  return small_binary(kind_operation(KIND), top[-1], top[0], top[-1]);
}
template <TOKEN KIND, bool CHECKED>
inline bool apply_unary(const int64_t* stack, int64_t* top) {
  static_assert(fixed_kind_operator(KIND) >= 0, "a kind that spells an operator");
  if (CHECKED && top == stack) return false;
  return small_unary(kind_operation(KIND), top[-1], top[-1]);
}

template <bool CHECKED, bool LEARN, bool WORDS>
bool Int64Walk::walk(RpnView rpn, ScopeId dir, int depth, int64_t& value) {
  static_assert(CHECKED || !LEARN, "only a walk with every test learns a form");
  int64_t stack[INT64_STACK];
  int64_t* top = stack;  // just past the topmost operand
  // Cleared by a token that the plain forms have no room for; set by a name
  // that is an operator word.
  bool plain = true;
  bool words = false;
  for (const Token& t : rpn) {
    switch (t.kind) {
      case TOKEN::INTEGER:
        if (CHECKED && t.big) return false;
        *top++ = t.v.i;
        continue;
      case TOKEN::IDENTIFIER: {
        const NameStep s = name(t, dir, depth);
        if (s.kind == NameStep::OPERAND) {
          // A symbol named like an operator word is an operand only where
          // the symbol is seen: the plain form has the word an operator.
          if ((LEARN || (!CHECKED && WORDS)) && name_operator_index(t.v.name) >= 0) {
            if (!CHECKED) return false;
            plain = false;
          }
          *top++ = s.value;
          continue;
        }
        if (s.kind != NameStep::OPERATOR || !apply<CHECKED>(s.op, stack, top)) return false;
        words = true;
        continue;
      }
      // The commonest operators, each with its operation known here.
      case TOKEN::PLUS:
        if (!apply_binary<TOKEN::PLUS, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::MINUS:
        if (!apply_binary<TOKEN::MINUS, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::ASTERISK:
        if (!apply_binary<TOKEN::ASTERISK, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::AMPERSAND:
        if (!apply_binary<TOKEN::AMPERSAND, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::PIPE:
        if (!apply_binary<TOKEN::PIPE, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::CARET:
        if (!apply_binary<TOKEN::CARET, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::SHIFT_LEFT:
        if (!apply_binary<TOKEN::SHIFT_LEFT, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::SHIFT_RIGHT:
        if (!apply_binary<TOKEN::SHIFT_RIGHT, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::LOBYTE:
        if (!apply_unary<TOKEN::LOBYTE, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::HIBYTE:
        if (!apply_unary<TOKEN::HIBYTE, CHECKED>(stack, top)) return false;
        continue;
      case TOKEN::NEG:
        if (!apply_unary<TOKEN::NEG, CHECKED>(stack, top)) return false;
        continue;
      default: {
        // The other operator tokens: by their kind where it tells them,
        // else (an "=" inside an expression) by the token.
        int op = fixed_kinds[static_cast<size_t>(t.kind)];
        if (CHECKED && op < 0) {
          op = token_operator_index(t);
          plain = false;
        }
        if (op < 0 || !apply<CHECKED>(op, stack, top)) return false;
        continue;
      }
    }
  }
  // Anything but one result is the calculator's "bad expression".
  if (CHECKED && top != stack + 1) return false;
  value = stack[0];
  // The walk was within its allowance, so the list is within INT64_TOKENS.
  if (LEARN) learnt = !plain ? FORM_CHECKED : words ? FORM_PLAIN_WORDS : FORM_PLAIN;
  return true;
}

// The binary operators of the linear form: those the walk tells by kind.
constexpr bool linear_operator(TOKEN kind) {
  return kind == TOKEN::PLUS || kind == TOKEN::MINUS || kind == TOKEN::ASTERISK ||
         kind == TOKEN::AMPERSAND || kind == TOKEN::PIPE || kind == TOKEN::CARET ||
         kind == TOKEN::SHIFT_LEFT || kind == TOKEN::SHIFT_RIGHT;
}

// Whether a list of the plain form has the linear form: its literals and
// operators where that form has them (a plain list's first token, an
// operand, is a literal or a name).
bool linear_shape(RpnView rpn) {
  if (rpn.size() < 3 || rpn.size() % 2 == 0) return false;
  for (size_t k = 2; k < rpn.size(); k += 2)
    if (rpn[k - 1].kind != TOKEN::INTEGER || !linear_operator(rpn[k].kind)) return false;
  return rpn[0].kind == TOKEN::INTEGER || rpn[0].kind == TOKEN::IDENTIFIER;
}

// The operator `kind` of the linear form applied to `a` and `b` into `a`,
// each with its operation known where it is computed, as in the walk.
inline bool linear_step(TOKEN kind, int64_t& a, int64_t b) {
  switch (kind) {
    case TOKEN::PLUS:
      return small_binary(kind_operation(TOKEN::PLUS), a, b, a);
    case TOKEN::MINUS:
      return small_binary(kind_operation(TOKEN::MINUS), a, b, a);
    case TOKEN::ASTERISK:
      return small_binary(kind_operation(TOKEN::ASTERISK), a, b, a);
    case TOKEN::AMPERSAND:
      return small_binary(kind_operation(TOKEN::AMPERSAND), a, b, a);
    case TOKEN::PIPE:
      return small_binary(kind_operation(TOKEN::PIPE), a, b, a);
    case TOKEN::CARET:
      return small_binary(kind_operation(TOKEN::CARET), a, b, a);
    case TOKEN::SHIFT_LEFT:
      return small_binary(kind_operation(TOKEN::SHIFT_LEFT), a, b, a);
    case TOKEN::SHIFT_RIGHT:
      return small_binary(kind_operation(TOKEN::SHIFT_RIGHT), a, b, a);
    default:
      return false;
  }
}

// A list of the linear form: its first operand read, then the operators
// applied in the order the stack walk applies them, so it stops where that
// walk would.
bool Int64Walk::linear(RpnView rpn, ScopeId dir, int depth, int64_t& value) {
  int64_t a = rpn[0].v.i;
  if (rpn[0].kind == TOKEN::IDENTIFIER) {
    const NameStep s = name(rpn[0], dir, depth);
    if (s.kind != NameStep::OPERAND) return false;
    a = s.value;
  }
  for (size_t k = 1; k < rpn.size(); k += 2)
    if (!linear_step(rpn[k + 1].kind, a, rpn[k].v.i)) return false;
  value = a;
  return true;
}

bool Int64Walk::spend(size_t tokens) {
  tokens_left -= static_cast<int>(std::min(tokens, size_t{INT64_TOKENS + 1}));
  return tokens_left >= 0;
}

bool Int64Walk::run(RpnView rpn, ScopeId dir, int depth, int64_t& value) {
  return spend(rpn.size()) && walk<true>(rpn, dir, depth, value);
}

// A stored expression's list of more than one token (see stored), walked by
// what is known of its form.
bool Int64Walk::pooled(StoredRpn rpn, ScopeId dir, int depth, int64_t& value) {
  const RpnView list = *rpn;
  switch (rpn.get()->walk_form) {
    case FORM_PLAIN:
      return spend(list.size()) && walk<false, false, false>(list, dir, depth, value);
    case FORM_PLAIN_WORDS:
      return spend(list.size()) && walk<false>(list, dir, depth, value);
    case FORM_SEEN:
      return learn(rpn, dir, depth, value);
    case FORM_UNKNOWN:
      if (list.size() > 1) rpn.get()->walk_form = FORM_SEEN;
      [[fallthrough]];
    default:
      // A linear list is a plain one too, walked so to keep this path small.
      if (rpn.get()->walk_form == FORM_LINEAR)
        return spend(list.size()) && walk<false, false, false>(list, dir, depth, value);
      return run(list, dir, depth, value);
  }
}

// The walk that learns a list's form, kept once it computes the list.
bool Int64Walk::learn(StoredRpn rpn, ScopeId dir, int depth, int64_t& value) {
  const RpnView list = *rpn;
  if (!spend(list.size()) || !walk<true, true>(list, dir, depth, value)) return false;
  rpn.get()->walk_form = learnt;
  return true;
}

}  // namespace

// Out of line, so that a pooled list's path ends here in a jump.
[[gnu::noinline]] std::optional<int64_t> evaluate_int64(RpnView rpn, ScopeId dir) {
  // Most operands are one token: a literal, or a name whose value is read
  // without setting up a walk's stack (an operator word alone is no value).
  if (lone_literal(rpn)) return rpn[0].v.i;
  Int64Walk walk;
  if (rpn.size() == 1 && rpn[0].kind == TOKEN::IDENTIFIER) {
    const NameStep s = walk.name(rpn[0], dir, 0);
    if (s.kind != NameStep::OPERAND) return std::nullopt;
    return s.value;
  }
  int64_t v;
  if (!walk.run(rpn, dir, 0, v)) return std::nullopt;
  return v;
}

// The paths of a pooled list, each out of line so that evaluate_int64 ends
// in a jump. A list of the plain form has at most INT64_TOKENS tokens, so it
// is within a new walk's allowance.
template <bool WORDS>
[[gnu::noinline]] static std::optional<int64_t> plain_path(RpnView rpn, ScopeId dir) {
  Int64Walk walk;
  walk.tokens_left -= static_cast<int>(rpn.size());
  int64_t v;
  if (!walk.walk<false, false, WORDS>(rpn, dir, 0, v)) return std::nullopt;
  return v;
}

[[gnu::noinline]] static std::optional<int64_t> linear_path(RpnView rpn, ScopeId dir) {
  Int64Walk walk;
  walk.tokens_left -= static_cast<int>(rpn.size());
  int64_t v;
  if (!walk.linear(rpn, dir, 0, v)) return std::nullopt;
  return v;
}

[[gnu::noinline]] static std::optional<int64_t> learning_path(StoredRpn rpn, ScopeId dir) {
  Int64Walk walk;
  int64_t v;
  if (!walk.learn(rpn, dir, 0, v)) return std::nullopt;
  // Only here, where an evaluation starts: stored expressions within one
  // are walked plain, as the linear form is a plain one too.
  if (rpn.get()->walk_form == FORM_PLAIN && linear_shape(*rpn)) rpn.get()->walk_form = FORM_LINEAR;
  return v;
}

std::optional<int64_t> evaluate_int64(StoredRpn rpn, ScopeId dir) {
  const RpnHead& head = *rpn.get();
  if (head.walk_form == FORM_PLAIN) return plain_path<false>(*rpn, dir);
  // A lone token is read without a walk: nothing to learn.
  if (head.size > 1) {
    if (head.walk_form == FORM_LINEAR) return linear_path(*rpn, dir);
    if (head.walk_form == FORM_PLAIN_WORDS) return plain_path<true>(*rpn, dir);
    if (head.walk_form == FORM_SEEN) return learning_path(rpn, dir);
    if (head.walk_form == FORM_UNKNOWN) head.walk_form = FORM_SEEN;
  }
  return evaluate_int64(*rpn, dir);
}

}  // namespace vorel
