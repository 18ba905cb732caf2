// The calculator: runs a fully substituted expression in reverse Polish order
// on an operand stack. Each operator token goes the same path: operand count,
// operand checks, then exactly one operation, so the first fault decides the
// message.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/frame.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

// The operator a token stands for; null when the token is no operator.
const Operator* operator_of(const Token& t) {
  const int index = token_operator_index(t);
  return index < 0 ? nullptr : &operators[index];
}

// Operand checks of a binary operator. "*", "<<" and ">>" sort out their
// operands themselves and pass untouched.
void check_binary_operands(const Operator& info, Value& operand1, Value& operand2,
                           const CalcSite& site) {
  if (info.op == CALC_OP::TIMES || info.op == CALC_OP::SHIFT_LEFT ||
      info.op == CALC_OP::SHIFT_RIGHT)
    return;
  // Same kind: two numbers (int and double mix) or two texts.
  if (!(calc_isnumber(operand1, site) && calc_isnumber(operand2, site)) &&
      !(is_text(operand1) && is_text(operand2))) {
    calc_error(site, "operands for operator '" + std::string(info.key) +
                         "' must be numbers or strings, and have the same type");
  }
  if (is_text(operand1)) {
    if (!info.has(OP_TEXTS))
      calc_error(site, "operator '" + std::string(info.key) + "' doesn't work on strings");
    return;
  }
  // Integer-only operators see both numbers truncated toward zero.
  if (info.has(OP_INTEGERS)) {
    if (!is_int(operand1)) operand1 = integer_value(operand1, site);
    if (!is_int(operand2)) operand2 = integer_value(operand2, site);
  }
}

// Operand checks of a unary operator or function, after the pop.
void check_unary_operand(const Operator& info, Value& operand1, const CalcSite& site) {
  if (is_text(operand1)) {
    if (!info.has(OP_TEXTS))
      calc_error(site,
                 "operator '" + std::string(shown_name(info.key)) + "' doesn't work on strings");
    return;
  }
  if (calc_isnumber(operand1, site)) {
    if (!info.has(OP_NUMBERS))
      calc_error(site,
                 "operator '" + std::string(shown_name(info.key)) + "' doesn't work on numbers");
    if (info.has(OP_INTEGERS) && !is_int(operand1)) operand1 = integer_value(operand1, site);
  }
}

// The text functions and "defined(", VAL to DEFINED, close the table; every
// other unary operator or function is numeric.
bool is_text_op(CALC_OP op) { return op >= CALC_OP::VAL; }

// The operand's Value; `bytes` gives back what a pushed Value held.
Value take(Operand& o, int64_t& bytes) {
  if (o.value) {
    bytes -= o.small;
    return std::move(*o.value);
  }
  return Value(std::in_place_index<0>, static_cast<signed long>(o.small));
}

}  // namespace

std::string_view shown_name(std::string_view op_name) {
  if (op_name.size() > 1 && op_name.front() == '`') op_name.remove_prefix(1);
  return op_name;
}

void calc_error(const CalcSite& site, std::string_view message) {
  error(message, site.fname, site.line_nr);
}

bool calc_isnumber(const Value& v, const CalcSite& site) {
  return isnumber(v, site.fname, site.line_nr);
}

void too_many_expression_bytes(Name fname, int line_nr) {
  error("expression values exceed " + std::to_string(MAX_EXPRESSION_BYTES) + " bytes", fname,
        line_nr);
}

Value rpn_calculate(RpnView flat_rpn, ScopeId eval_scope, Name fname, int line_nr,
                    int64_t list_bytes) {
  // The operand stack is kept from call to call (the calculator never nests).
  std::vector<Operand>& stack = expr_state.stack;
  stack.clear();
  // What the list and the Values on the stack hold: counted as a Value is
  // pushed and taken, on the general path only (a plain integer holds
  // nothing).
  int64_t bytes = list_bytes;
  // Pushes a Value made on the general path, with the bytes it holds.
  const auto push = [&](Value&& v) {
    const auto held = static_cast<int64_t>(value_held_bytes(v));
    bytes += held;
    if (bytes > MAX_EXPRESSION_BYTES) [[unlikely]]
      too_many_expression_bytes(fname, line_nr);
    stack.push_back(Operand{held, std::move(v)});
  };
  for (const Token& t : flat_rpn) {
    // Literals push their value.
    if (t.kind == TOKEN::INTEGER) {
      // A plain integer, the commonest push, is made in place: so the
      // compiler keeps this push inline (about 3 % of the calculator).
      if (t.big)
        push(Value(token_integer(t)));
      else
        stack.emplace_back(t.v.i);
      continue;
    }
    if (t.kind == TOKEN::FLOAT) {
      stack.push_back(Operand{0, Value(t.v.f)});
      continue;
    }
    if (t.kind == TOKEN::STRING) {
      push(Value(token_text(t)));
      continue;
    }
    // Anything else must be an operator key.
    const Operator* info = operator_of(t);
    if (!info) error("bad expression, found '" + token_text_for_message(t) + "'", fname, line_nr);
    if (info->has(OP_BINARY)) {
      if (stack.size() < 2)
        error("operator '" + std::string(info->key) + "' needs 2 operands", fname, line_nr);
      Operand& a = stack[stack.size() - 2];
      const Operand& b = stack.back();
      if (!a.value && !b.value) {
        if (int64_t r; small_binary(info->op, a.small, b.small, r)) {
          a.small = r;
          stack.pop_back();
          continue;
        }
      }
      const CalcSite site{info->key, fname, line_nr, eval_scope};
      Value operand2 = take(stack.back(), bytes);
      stack.pop_back();
      Value operand1 = take(stack.back(), bytes);
      stack.pop_back();
      check_binary_operands(*info, operand1, operand2, site);
      push(calc_binary(info->op, std::move(operand1), std::move(operand2), site));
    } else {
      if (stack.empty())
        error("operator '" + std::string(shown_name(info->key)) + "' needs 1 operand", fname,
              line_nr);
      Operand& a = stack.back();
      if (!a.value) {
        if (int64_t r; small_unary(info->op, a.small, r)) {
          a.small = r;
          continue;
        }
      }
      const CalcSite site{info->key, fname, line_nr, eval_scope};
      Value operand1 = take(stack.back(), bytes);
      stack.pop_back();
      check_unary_operand(*info, operand1, site);
      push(is_text_op(info->op) ? calc_text(info->op, std::move(operand1), site)
                                : calc_numeric(info->op, std::move(operand1), site));
    }
  }
  if (stack.size() != 1) error("bad expression", fname, line_nr);
  return take(stack.back(), bytes);
}

}  // namespace vorel
