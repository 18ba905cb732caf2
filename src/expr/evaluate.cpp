// Symbol substitution and expression evaluation: every symbol of an
// expression is replaced through the name table (stored expressions are
// computed in their own scopes first), then the calculator computes the
// result; an undefined symbol leaves the partly substituted expression.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/state.h"

namespace vorel {

namespace {

constexpr int RND_OP = operator_row(CALC_OP::RND);

struct Outcome {
  RPN result;
  bool pure;   // no "rnd(" in the expression or any stored one it used
  int height;  // deepest nesting of stored expressions below this one
};

// The literal token of `v` in a substituted list (as literal_token makes
// it). A text or a big integer is copied into the token: its bytes are
// counted (see Flattener::bytes) before the copy is made, on the branches
// that allocate anyway. The one flattener is the state's. Out of line, as
// literal_token is: the substitution loop keeps its registers.
[[gnu::noinline]] Token substituted_literal(const Value& v) {
  Flattener& f = expr_state.flattener;
  const auto count = [&] {
    f.bytes += static_cast<int64_t>(value_held_bytes(v));
    if (f.bytes > MAX_EXPRESSION_BYTES) [[unlikely]]
      too_many_expression_bytes(f.fname, f.line_nr);
  };
  if (const mpz_class* z = std::get_if<mpz_class>(&v)) {
    if (z->fits_slong_p()) return make_integer(static_cast<long long>(z->get_si()));
    count();
    return make_integer(*z, INT_TYPE::DECIMAL);
  }
  if (const double* d = std::get_if<double>(&v)) return make_float(*d);
  count();
  return make_string(std::get<std::string>(v));
}

// Appends the substitution of tokens[0..n) from scope `dir` at `depth` to
// `out`. On failure `out` ends with the tokens not substituted.
Outcome flatten_into(Flattener& f, const Token* tokens, size_t n, ScopeId dir, int depth,
                     RpnList& out) {
  // Stored expressions that draw random numbers are computed anew at every
  // reference in pass 1, so one evaluation can run for a very long time: the
  // keyboard interrupt must reach it, not wait for the next source line.
  poll_interrupt();
  if (depth >= MAX_EVAL) {
    out.insert(out.end(), tokens, tokens + n);
    return {RPN::FAIL_MAXEVALDEPTH, false, 0};
  }
  bool pure = true;
  int height = 0;
  for (size_t i = 0; i < n; ++i) {
    const Token& token = tokens[i];
    // Literals and operator tokens stay.
    if (token.kind != TOKEN::IDENTIFIER) {
      out.push_back(token);
      continue;
    }
    // The name table is asked first: a symbol named like an operator word is
    // a symbol.
    const Name sym = token.v.name;
    SymbolLookup found = lookup_in_nametable_upstream(sym, dir);
    if (const std::optional<int64_t> number = found.number()) {
      out.push_back(make_integer(static_cast<long long>(*number), INT_TYPE::DECIMAL));
      continue;
    }
    if (found.entry != nullptr) {
      if (const Value* v = std::get_if<Value>(found.entry)) {
        out.push_back(substituted_literal(*v));
        continue;
      }
      if (const ScopedRpn* stored = std::get_if<ScopedRpn>(found.entry)) {
        // Copied out: the pass-2 replacement by its Value may change the entry.
        const StoredRpn list = stored->rpn;
        const ScopeId eval_scope = stored->eval_scope;
        const MemoKey key{list.get(), eval_scope};
        Value v;
        int sub_height;
        auto hit = f.memo.find(key);
        if (hit != f.memo.end() && depth + 1 + hit->second.height < MAX_EVAL) {
          v = hit->second.value;
          sub_height = hit->second.height;
        } else {
          RpnList& sub = f.level(depth + 1);
          Outcome o = flatten_into(f, list->data(), list->size(), eval_scope, depth + 1, sub);
          if (o.result == RPN::FAIL_UNRESOLVED) {
            // The stored expression as far as it was substituted, then the rest.
            out.insert(out.end(), sub.begin(), sub.end());
            out.insert(out.end(), tokens + i + 1, tokens + n);
            return {RPN::FAIL_UNRESOLVED, false, 0};
          }
          if (o.result == RPN::FAIL_MAXEVALDEPTH) {
            out.insert(out.end(), tokens + i, tokens + n);
            return {RPN::FAIL_MAXEVALDEPTH, false, 0};
          }
          v = rpn_calculate(sub, eval_scope, f.fname, f.line_nr, f.bytes);
          sub_height = o.height;
          if (o.pure)
            f.memo.insert_or_assign(key, MemoEntry{v, o.height});
          else
            pure = false;
        }
        // In pass 2 the entry found becomes its Value for good, and is held
        // from now on.
        if (frame_state.current_pass == 2) {
          update_in_nametable_upstream(sym, dir, v);
          check_held_values(f.fname, f.line_nr);
        }
        out.push_back(substituted_literal(v));
        if (sub_height + 1 > height) height = sub_height + 1;
        continue;
      }
    }
    // Word operators and function names, in any letter case, stay.
    if (int op = token_operator_index(token); op >= 0) {
      if (op == RND_OP) pure = false;
      out.push_back(token);
      continue;
    }
    // An undefined symbol: it and everything after it stay as they are.
    out.insert(out.end(), tokens + i, tokens + n);
    return {RPN::FAIL_UNRESOLVED, false, 0};
  }
  return {RPN::SUCCESS, pure, height};
}

EvaluatedOperand evaluate_operand(RpnStep converted, ScopeId dir, Name fname, int line_nr,
                                  std::string_view error_str, bool string_allowed) {
  // With matching required the conversion always yields a list.
  RpnList rpn = std::move(*converted.rpn);
  std::optional<Value> val =
      accepted_value(rpn_evaluate(rpn, dir, fname, line_nr), fname, line_nr, string_allowed);
  if (!val) error(error_str, fname, line_nr);
  return EvaluatedOperand{std::move(rpn), std::move(*val), converted.step};
}

}  // namespace

// The working data of a top-level substitution, kept from call to call so
// that substituting grows no lists: substitutions never nest (the calculator
// they call evaluates nothing), and each starts with an empty memo.
static Flattener& flattener(Name fname, int line_nr) {
  Flattener& f = expr_state.flattener;
  f.fname = fname;
  f.line_nr = line_nr;
  f.bytes = 0;
  // Most substitutions name no stored expression and leave the memo empty;
  // clearing it anyway would wipe every bucket of the table each time.
  if (!f.memo.empty()) f.memo.clear();
  return f;
}

std::pair<RpnList, RPN> rpn_flatten(RpnView rpn, ScopeId dir, int depth, Name fname, int line_nr) {
  RpnList out;
  out.reserve(rpn.size());
  Outcome o = flatten_into(flattener(fname, line_nr), rpn.data(), rpn.size(), dir, depth, out);
  return {std::move(out), o.result};
}

// The value of a one-token expression that needs neither substitution nor
// calculation: a literal, a program counter or a symbol holding a plain
// value (what substituting and calculating it would give); none otherwise.
static std::optional<EvalResult> lone_token_value(const Token& t, ScopeId dir) {
  switch (t.kind) {
    case TOKEN::INTEGER:
      if (t.big) return EvalResult(token_integer(t));
      return EvalResult(std::in_place_index<0>, static_cast<signed long>(t.v.i));
    case TOKEN::FLOAT:
      return EvalResult(t.v.f);
    case TOKEN::STRING:
      return EvalResult(std::in_place_index<2>, token_text(t));
    case TOKEN::IDENTIFIER: {
      SymbolLookup found = lookup_in_nametable_upstream(t.v.name, dir);
      if (const std::optional<int64_t> number = found.number())
        return EvalResult(std::in_place_index<0>, static_cast<signed long>(*number));
      if (found.entry == nullptr) return std::nullopt;
      if (const Value* v = std::get_if<Value>(found.entry)) return to_result(*v);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

EvalResult evaluate_general(RpnView rpn, ScopeId dir, Name fname, int line_nr) {
  if (rpn.empty()) return mpz_class(0);
  // Most operands are one token.
  if (rpn.size() == 1)
    if (std::optional<EvalResult> v = lone_token_value(rpn[0], dir)) return std::move(*v);
  // Without a name there is nothing to substitute: the calculator reads the
  // expression as it is.
  const auto is_name = [](const Token& t) { return t.kind == TOKEN::IDENTIFIER; };
  if (std::none_of(rpn.begin(), rpn.end(), is_name))
    return to_result(rpn_calculate(rpn, dir, fname, line_nr));
  RpnList& flat_rpn = expr_state.flat_rpn;
  flat_rpn.clear();
  const RPN result =
      flatten_into(flattener(fname, line_nr), rpn.data(), rpn.size(), dir, 0, flat_rpn).result;
  if (result == RPN::FAIL_MAXEVALDEPTH)
    error("maximum expression evaluation depth reached (circular symbol reference?)", fname,
          line_nr);
  if (result == RPN::FAIL_UNRESOLVED) return EvalResult(std::in_place_index<3>, flat_rpn);
  return to_result(rpn_calculate(flat_rpn, dir, fname, line_nr, expr_state.flattener.bytes));
}

EvalResult rpn_evaluate(RpnView rpn, ScopeId dir, Name fname, int line_nr) {
  // No expression is the integer 0, without touching the name table.
  if (rpn.empty()) return mpz_class(0);
  // Integers of 64 bits throughout need neither substitution nor the
  // calculator's operand stack of Values.
  if (std::optional<int64_t> v = evaluate_int64(rpn, dir))
    return EvalResult(std::in_place_index<0>, static_cast<signed long>(*v));
  return evaluate_general(rpn, dir, fname, line_nr);
}

EvaluatedOperand fully_evaluated_rpn_or_error(TokenView tokens, ScopeId dir, Name fname,
                                              int line_nr, std::string_view error_str,
                                              bool string_allowed) {
  return evaluate_operand(shunting_yard(tokens, fname, line_nr), dir, fname, line_nr, error_str,
                          string_allowed);
}

EvaluatedOperand fully_evaluated_rpn_or_error(const std::vector<Token>& tokens, ScopeId dir,
                                              Name fname, int line_nr, std::string_view error_str,
                                              bool string_allowed) {
  return evaluate_operand(shunting_yard(tokens, fname, line_nr), dir, fname, line_nr, error_str,
                          string_allowed);
}

}  // namespace vorel
